#include "cli/options.h"

#include <CLI/CLI.hpp>

#include <map>

namespace morvel::cli {
namespace {

const std::map<std::string, int> kClefs = {
    {"treble", 1}, {"alto", 2}, {"tenor", 3}, {"bass", 4}};

// "N=VALUE" with N a track number 1..16.
std::pair<int, std::string> SplitTrackValue(const std::string& text) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos)
    throw CLI::ValidationError("expected TRACK=VALUE, got \"" + text + "\"");
  int track = 0;
  try {
    size_t used = 0;
    track = std::stoi(text.substr(0, equals), &used);
    if (used != equals) throw std::invalid_argument(text);
  } catch (const std::exception&) {
    throw CLI::ValidationError("\"" + text + "\" does not start with a track number");
  }
  if (track < 1 || track > kMaxTracks)
    throw CLI::ValidationError("track " + std::to_string(track) +
                               " is outside 1 to 16");
  return {track, text.substr(equals + 1)};
}

void ApplyTrackOptions(CliOptions& options, const std::vector<int>& skipped,
                       const std::vector<std::string>& clefs,
                       const std::vector<std::string>& octaves) {
  for (const int track : skipped) options.Tracks[track].Used = false;
  for (const std::string& text : clefs) {
    const auto [track, name] = SplitTrackValue(text);
    const auto clef = kClefs.find(name);
    if (clef == kClefs.end())
      throw CLI::ValidationError("--clef", "unknown clef \"" + name +
                                 "\" (treble, alto, tenor or bass)");
    options.Tracks[track].Clef = clef->second;
  }
  for (const std::string& text : octaves) {
    const auto [track, value] = SplitTrackValue(text);
    int shift = 0;
    try {
      size_t used = 0;
      shift = std::stoi(value, &used);
      if (used != value.size()) throw std::invalid_argument(value);
    } catch (const std::exception&) {
      throw CLI::ValidationError("--octave", "\"" + value + "\" is not a number");
    }
    if (shift < -3 || shift > 3)
      throw CLI::ValidationError("--octave", "shift " + value +
                                 " is outside -3 to 3");
    options.Tracks[track].OctaveShift = shift;
  }
}

}  // namespace

ParseResult ParseCommandLine(int argc, char** argv) {
  CliOptions options;
  ConversionSettings& s = options.Settings;
  CLI::App app{
      "Converts Renoise songs (.xrns) into LilyPond scores.\n"
      "With --workdir the song is unpacked into DIR and the score written to\n"
      "DIR/morvel_converted_song.ly, exactly as the window does."};
  app.option_defaults()->always_capture_default();

  app.add_option("--workdir", options.WorkDirectory,
                 "Unpack into DIR and write DIR/morvel_converted_song.ly")
      ->type_name("DIR")
      ->required();
  app.add_option("songs", options.Songs, "The song archive")
      ->type_name("SONG.xrns")
      ->required()
      ->expected(1);
  app.add_option("--numerator", s.TimeSignatureNumerator,
                 "Upper number of the time signature")
      ->check(CLI::Range(2, 16));
  app.add_option("--denominator", s.TimeSignatureDenominator,
                 "Lower number of the time signature")
      ->check(CLI::IsMember({2, 4, 8, 16}));
  app.add_option("--line-value", s.LineNoteValue,
                 "Note value of one pattern line (1/N of a whole note)")
      ->check(CLI::IsMember({2, 4, 8, 16, 32, 64, 128}));
  std::vector<std::string> keys(kKeyNames.begin(), kKeyNames.end());
  app.add_option("--key", s.KeyName, "Key of the song")
      ->check(CLI::IsMember(keys));
  bool minor = false, flats = false, noDots = false, noTies = false,
       noIndent = false;
  app.add_flag("--minor", minor, "Minor mode (default major)");
  app.add_flag("--flats", flats, "Write black keys as flats (default sharps)");
  app.add_flag("--no-dots", noDots, "No dotted durations");
  app.add_flag("--no-ties", noTies, "No ties over bar lines");
  app.add_flag("--no-indent", noIndent, "Do not indent the first bar");
  auto* brace = app.add_flag("--brace", s.BraceGroup, "Group staves with a brace");
  app.add_flag("--bracket", s.BracketGroup, "Group staves with a bracket")
      ->excludes(brace);
  std::vector<int> skipped;
  std::vector<std::string> clefs, octaves;
  app.add_option("--skip-track", skipped, "Do not convert track N (repeatable)")
      ->type_name("N")
      ->check(CLI::Range(1, kMaxTracks));
  app.add_option("--clef", clefs, "Clef of track N (repeatable)")
      ->type_name("N=treble|alto|tenor|bass");
  app.add_option("--octave", octaves, "Octave shift of track N, -3..3 (repeatable)")
      ->type_name("N=SHIFT");

  try {
    app.parse(argc, argv);
    ApplyTrackOptions(options, skipped, clefs, octaves);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return {std::nullopt, code == 0 ? 0 : 2};
  }
  s.MajorMode = !minor;
  s.SharpAccidentals = !flats;
  s.DottedNotes = !noDots;
  s.TieNotes = !noTies;
  s.IndentFirstBar = !noIndent;
  return {std::move(options), 0};
}

}  // namespace morvel::cli
