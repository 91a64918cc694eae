// Running LilyPond on a score and waiting for it; the command line and the
// reading of its log are the shared ones of run/engraving.h.
#pragma once

#include <string>
#include <vector>

#include "run/engraving.h"

namespace morvel::cli {

/// Runs `arguments` (the program's full path first) with standard output
/// discarded; returns the exit status (-1 when it did not end normally) and
/// puts standard error into `errors`.
int RunCapturingErrors(const std::vector<std::string>& arguments,
                       std::string& errors);

struct EngraveOutcome {
  bool Succeeded = false;
  std::vector<std::string>
      Errors;  ///< LilyPond's error lines, or why it did not run
};

/// Runs `lilypond` on `score`, writing `outputBase`.pdf and `outputBase`.midi
/// (MIDI alone when `midiOnly`). Succeeds when LilyPond exits with 0 and
/// reports no error.
EngraveOutcome Engrave(const std::string& lilypond, const std::string& score,
                       const std::string& outputBase, bool midiOnly);

}  // namespace morvel::cli
