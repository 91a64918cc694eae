// Real LilyPond and the real song corpus, for end-to-end tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace morvel::test {

/// Whether a `lilypond` program can be run.
bool LilyPondAvailable();

struct EngraveResult {
  int ExitCode = -1;
  std::string Log;  ///< LilyPond's standard error
};

/// Engraves `score` with LilyPond, output beside it in `outputDirectory`.
EngraveResult Engrave(const std::filesystem::path& score,
                      const std::filesystem::path& outputDirectory);

/// Lines of a LilyPond log that report errors ("error:" anywhere).
std::vector<std::string> EngraveErrors(const std::string& log);

/// The .xrns files of the shared song corpus, sorted; empty when absent.
std::vector<std::filesystem::path> CorpusSongs();

/// Whether a missing corpus is a failure rather than a skip: under CI
/// (environment variable CI=true) a skip would let the suite pass untested.
bool CorpusRequired();

/// Runs a shell command, returning its exit status and standard output.
struct CommandResult {
  int ExitCode = -1;
  std::string Output;
};
CommandResult RunCommand(const std::string& command);

/// `text` quoted for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace morvel::test
