// The report of each song for a reader at a terminal.
#pragma once

#include <ostream>

#include "cli/song_report.h"

namespace morvel::cli {

/// Writes what became of one song: the score written and its counters,
/// LilyPond's and the check's findings to `report`; the reason a song has no
/// score, LilyPond's errors and the check's differences to `errors`.
void WriteSongText(const SongReport& song, std::ostream& report,
                   std::ostream& errors);

}  // namespace morvel::cli
