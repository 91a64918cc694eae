// Direct mode: many songs in one call, each converted from its archive in
// memory, optionally engraved and verified, each reported on its own.
#pragma once

#include <ostream>

#include "cli/options.h"
#include "cli/song_report.h"

namespace morvel::cli {

struct BatchStreams {
  std::ostream& Out;  ///< scores for "-o -", JSON, else the report
  std::ostream&
      Errors;  ///< songs that failed; progress; the report when Out is taken
  bool Progress = false;       ///< show "song i of n" (Errors is a terminal)
  bool OutIsTerminal = false;  ///< Out is a terminal: no binary score there
};

/// Converts every song of `options`; returns the exit status.
int RunBatch(const CliOptions& options, const BatchStreams& streams);

/// Converts, writes and (as asked) engraves and verifies one song; never
/// throws: an unexpected error becomes the report's Error status.
SongReport ProcessSong(const CliOptions& options, const std::string& song,
                       const std::string& program, std::ostream& scoreOut);

}  // namespace morvel::cli
