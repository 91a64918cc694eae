// Running LilyPond on a score.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morvel::cli {

/// The full path of `program` found on PATH, or nothing.
std::optional<std::string> FindProgramOnPath(const std::string& program);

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
