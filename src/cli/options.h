// Command-line options of morvel-convert, parsed with CLI11 into the same
// settings records the window fills.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"

namespace morvel::cli {

struct CliOptions {
  ConversionSettings Settings;  ///< the song-wide choices, window defaults
  TrackSettings Tracks;         ///< per-track choices, window defaults
  std::string WorkDirectory;    ///< --workdir: unpack here, as the window does
  std::vector<std::string> Songs;
};

/// Outcome of parsing: options to run with, or an exit code to leave with
/// (0 after --help, 2 after a usage error) once CLI11 has printed its text.
struct ParseResult {
  std::optional<CliOptions> Options;
  int ExitCode = 0;
};

ParseResult ParseCommandLine(int argc, char** argv);

}  // namespace morvel::cli
