// Running LilyPond on a score and waiting for it, within a time limit; the
// names it works under and the reading of its log are core/engraving.h's.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/atomic_file.h"

namespace morvel {

struct EngraveOutcome {
  bool Succeeded = false;
  std::vector<std::string>
      Errors;  ///< LilyPond's error lines, or why it did not run
};

/// Runs `lilypond` on `score`, writing the score's name with .pdf and .midi
/// (MIDI alone when `midiOnly`) beside it. Succeeds when LilyPond exits with
/// 0, reports no error and wrote what it had to. `timeLimit` replaces the
/// limit that grows with the score's size; `links` says what becomes of a
/// symbolic link at the PDF's or MIDI file's name.
EngraveOutcome Engrave(const std::string& lilypond, const std::string& score,
                       bool midiOnly,
                       std::optional<std::chrono::seconds> timeLimit,
                       LinkPolicy links = LinkPolicy::Replace);

}  // namespace morvel
