// morvel-convert: converts Renoise songs into LilyPond scores, straight from
// their archives or, with --workdir, exactly as the window's run does.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "cli/batch.h"
#include "cli/options.h"
#include "cli/terminal_observer.h"
#include "core/temporary_files.h"
#include "core/text.h"
#include "run/conversion_run.h"

namespace {

// The window's run with the window's choices: the readable score, and
// MusicXML beside the LilyPond score as "Also write MusicXML" puts it.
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
      settings, options.Tracks, observer, morvel::LocalScoreDate(),
      options.Readable, options.Format == morvel::ScoreFormat::MusicXml);
  return outcome == morvel::RunOutcome::ScoreWritten ? 0 : 1;
}

int Run(const morvel::cli::CliOptions& options) {
  try {
    if (!options.WorkDirectory.empty()) return RunInWorkDirectory(options);
    return morvel::cli::RunBatch(
        options, {std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1,
                  ::isatty(STDOUT_FILENO) == 1});
  } catch (const std::exception& error) {
    std::cerr << "morvel-convert: " << morvel::ShownText(error.what()) << '\n';
    return 3;
  }
}

}  // namespace

int main(int argc, char** argv) {
  morvel::InstallTemporaryFileCleanup();
  std::setlocale(LC_TIME, "");
  const auto parsed =
      morvel::cli::ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (!parsed.Options) return parsed.ExitCode;
  const int status = Run(*parsed.Options);
  // A score or report that did not reach standard output (a full disk, a
  // closed pipe) is a failed run, whatever the conversion gave.
  errno = 0;
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "morvel-convert: cannot write to standard output"
              << (errno != 0 ? std::string(": ") + std::strerror(errno) : "")
              << '\n';
    return 3;
  }
  return status;
}
