// morvel-convert: converts Renoise songs into LilyPond scores, straight from
// their archives or, with --workdir, exactly as the window's run does.
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <iostream>

#include "cli/batch.h"
#include "cli/options.h"
#include "cli/terminal_observer.h"
#include "run/conversion_run.h"

namespace {

// Exit status: 0 score written, 1 no score, 2 usage error, 3 unexpected error.
int RunInWorkDirectory(const morvel::cli::CliOptions& options) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(options.WorkDirectory, error);
  if (error) {
    std::cerr << "morvel-convert: cannot create " << options.WorkDirectory
              << ": " << error.message() << '\n';
    return 3;
  }
  morvel::ConversionSettings settings = options.Settings;
  settings.SongFilePath = options.Songs.front();
  settings.ApplicationDirectory =
      (fs::absolute(options.WorkDirectory) / "").string();
  morvel::cli::TerminalObserver observer(options.Settings, std::cout,
                                         std::cerr);
  const morvel::RunOutcome outcome = morvel::RunConversion(
      settings, options.Tracks, observer, morvel::LocalScoreDate());
  return outcome == morvel::RunOutcome::ScoreWritten ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_TIME, "");
  const auto parsed =
      morvel::cli::ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (!parsed.Options) return parsed.ExitCode;
  try {
    if (!parsed.Options->WorkDirectory.empty())
      return RunInWorkDirectory(*parsed.Options);
    return morvel::cli::RunBatch(
        *parsed.Options, {std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1});
  } catch (const std::exception& error) {
    std::cerr << "morvel-convert: " << error.what() << '\n';
    return 3;
  }
}
