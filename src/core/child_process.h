// Running another program (LilyPond, MuseScore) and waiting for it, within a
// time limit and with a bounded share of its error output: a program that
// hangs or floods must not take this one with it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace morvel {

/// What a run may take.
struct ProgramLimits {
  /// Killed after this long; zero for no limit.
  std::chrono::milliseconds TimeLimit{0};
  /// The last this many bytes of standard error are kept, cut at a line.
  size_t KeptErrorBytes = 256 * 1024;
  /// Where the program runs; empty for our own working directory.
  std::string WorkingDirectory;
  /// Variables set for the program ("NAME=value"), in place of ours of the
  /// same name; it inherits the rest of our environment.
  std::vector<std::string> Environment;
};

/// How a run ended.
struct ProgramOutcome {
  bool Started = false;
  int ExitStatus = -1;  ///< when it exited by itself
  int Signal = 0;       ///< the signal that ended it, 0 when it exited
  bool TimedOut = false;
  std::string Errors;      ///< the end of its standard error
  bool ErrorsCut = false;  ///< earlier error output was dropped
  std::string StartError;  ///< why it did not start
};

/// Runs `arguments` (the program's full path first) in a process group of
/// its own, with standard input and output on /dev/null and no other file of
/// ours open. A SIGINT or SIGTERM of ours kills the group (see
/// StartChildProcess), and so does our end by any other cause, SIGKILL too.
ProgramOutcome RunProgram(const std::vector<std::string>& arguments,
                          const ProgramLimits& limits);

/// Why `program` failed, in words ("was stopped after 90 s: ..."), or empty
/// when it exited with status 0.
std::string ProgramFailure(const std::string& program,
                           const ProgramOutcome& outcome,
                           const ProgramLimits& limits);

/// The time a program is given for a score of `scoreBytes` bytes when the
/// user set no limit: two minutes, and a second more for each kilobyte.
std::chrono::milliseconds DefaultTimeLimit(uintmax_t scoreBytes);

}  // namespace morvel
