// The one place a score's writer is chosen: the default LilyPond score
// streamed from the walker, or a score rendered from the music model by
// its format's row.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/statistics.h"
#include "music/score_plan.h"
#include "notation/score_document.h"
#include "run/run_choices.h"
#include "song/song_reading.h"

namespace morvel {

/// Whether `choices` ask for a score rendered from the music model: every
/// one but the default LilyPond score, which streams on its own path.
bool ModelRendered(const RunChoices& choices);

/// Writes the score `choices` ask for of `model` to `out`, in their form and
/// format: the one place a writer is chosen, for a run's score and for any
/// score written again of the same conversion. `settings` and `plan` are the
/// conversion's (the song's meter applied in a readable score); `date` heads
/// a default LilyPond score. Returns its counters; adds a note to `notes` for
/// each voice moved into MusicXML's octaves.
ConversionStatistics WriteChosenScore(const SongReading& model,
                                      const RunChoices& choices,
                                      const ConversionSettings& settings,
                                      const ReadablePlan& plan,
                                      const ScoreDate& date, std::ostream& out,
                                      const std::string& outName,
                                      std::vector<std::string>& notes);

}  // namespace morvel
