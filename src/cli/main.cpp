// morvel-convert: the window's conversion run from the command line.
// Exit status: 0 score written, 1 no score, 2 usage error, 3 unexpected error.
#include <clocale>
#include <filesystem>
#include <iostream>

#include "cli/options.h"
#include "cli/terminal_observer.h"
#include "core/run.h"

namespace {

int RunInWorkDirectory(const morvel::cli::CliOptions& options) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(options.WorkDirectory, error);
  if (error) {
    std::cerr << "morvel-convert: cannot create " << options.WorkDirectory
              << ": " << error.message() << '\n';
    return 3;
  }
  morvel::ConversionState state;
  state.Settings = options.Settings;
  state.Tracks = options.Tracks;
  state.Settings.SongFilePath = options.Songs.front();
  state.Settings.ApplicationDirectory =
      (fs::absolute(options.WorkDirectory) / "").string();
  morvel::cli::TerminalObserver observer(options.Settings, std::cout,
                                         std::cerr);
  morvel::RunConversion(state, observer);
  return observer.ReachedScoreWriting() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_TIME, "");
  const auto parsed = morvel::cli::ParseCommandLine(argc, argv);
  if (!parsed.Options) return parsed.ExitCode;
  try {
    return RunInWorkDirectory(*parsed.Options);
  } catch (const std::exception& error) {
    std::cerr << "morvel-convert: " << error.what() << '\n';
    return 3;
  }
}
