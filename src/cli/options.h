// Command-line options of morvel-convert, parsed with CLI11 into the same
// settings records the window fills.
#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/readable_request.h"
#include "core/settings.h"
#include "run/pipeline.h"

namespace morvel::cli {

/// Songs converted at once unless --jobs says: one per core, at least one.
unsigned DefaultJobCount();

/// The most songs --jobs converts at once.
inline constexpr unsigned kMaxJobs = 256;

struct CliOptions {
  ConversionSettings Settings;  ///< the song-wide choices, window defaults
  TrackSettings Tracks;         ///< per-track choices, window defaults
  std::string WorkDirectory;    ///< --workdir: unpack here, as the window does
  std::vector<std::string> Songs;
  std::string OutputFile;       ///< -o: the score of the one song; "-" stdout
  std::string OutputDirectory;  ///< --output-dir: scores of many songs
  bool Json = false;            ///< --json: a machine-readable report
  bool Render = false;          ///< --render: PDF and MIDI beside each score
  bool Verify = false;  ///< --verify: compare LilyPond's MIDI with the song
  /// --parts: a readable LilyPond score of each player's part beside the
  /// score, rendered and verified with it when asked.
  bool Parts = false;
  /// --write-arrangement: write the first guess at the song's parts to
  /// this file (empty: the one beside the song) in place of a score.
  std::optional<std::string> WriteArrangement;
  /// --readable and its switches; which choices the user made explicitly.
  ReadableRequest Readable;
  /// --format, or the -o name's ending: LilyPond unless either says MusicXML
  /// or its compressed container.
  ScoreFormat Format = ScoreFormat::LilyPond;
  /// --jobs: songs converted at once, each on its own thread.
  unsigned Jobs = DefaultJobCount();
  /// --timeout: how long LilyPond or MuseScore may run on one score (0: no
  /// limit); unset, the limit grows with the score's size.
  std::optional<std::chrono::seconds> Timeout;

  bool operator==(const CliOptions&) const = default;
};

/// Outcome of parsing: options to run with, or an exit code to leave with
/// (0 after --help, 2 after a usage error) once the text has been printed.
struct ParseResult {
  std::optional<CliOptions> Options;
  int ExitCode = 0;
};

/// Help goes to `out`, usage errors to `errors`; nothing else is printed.
/// --format and the -o name's ending choose among `formats`.
ParseResult ParseCommandLine(int argc, const char* const* argv,
                             std::ostream& out, std::ostream& errors,
                             FormatTable formats = kScoreFormats);

}  // namespace morvel::cli
