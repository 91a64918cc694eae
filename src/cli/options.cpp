#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <map>

#include "cli/option_suggestion.h"
#include "cli/score_target.h"

namespace morvel::cli {
namespace {

const std::map<std::string, int> kClefs = {
    {"treble", 1}, {"alto", 2}, {"tenor", 3}, {"bass", 4}};

constexpr const char* kExamples = R"(
Examples:
  morvel-convert song.xrns
      writes song.ly beside the song
  morvel-convert --output-dir scores --verify songs/*.xrns
      converts every song into scores/ and checks each score against
      the MIDI that LilyPond makes of it
  morvel-convert --numerator 3 --line-value 8 --flats -o waltz.ly waltz.xrns
  morvel-convert -o - song.xrns | less
      the score on standard output
  morvel-convert --json --render *.xrns > report.json
      a machine-readable report; PDF and MIDI beside every score
  morvel-convert --workdir DIR song.xrns
      unpacks the song into DIR and writes DIR/morvel_converted_song.ly,
      exactly as the window does

Exit status: 0 every song converted (and rendered, verified when asked);
1 a song ended without a score, or failed to render or verify;
2 usage error; 3 unexpected error (malformed song document, unwritable file).
)";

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
    throw CLI::ValidationError("\"" + text +
                               "\" does not start with a track number");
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
      throw CLI::ValidationError(
          "--clef",
          "unknown clef \"" + name + "\" (treble, alto, tenor or bass)");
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
      throw CLI::ValidationError("--octave",
                                 "\"" + value + "\" is not a number");
    }
    if (shift < -3 || shift > 3)
      throw CLI::ValidationError("--octave",
                                 "shift " + value + " is outside -3 to 3");
    options.Tracks[track].OctaveShift = shift;
  }
}

// Combinations CLI11 cannot express; empty when the options fit together.
std::string ModeProblem(const CliOptions& options) {
  const bool toStdout = options.OutputFile == "-";
  if (!options.WorkDirectory.empty()) {
    if (options.Songs.size() != 1) return "--workdir takes exactly one song";
    if (!options.OutputFile.empty() || !options.OutputDirectory.empty() ||
        options.Json || options.Render || options.Verify)
      return "--workdir writes DIR/morvel_converted_song.ly; -o, --output-dir,"
             " --json, --render and --verify belong to the direct form";
    return {};
  }
  if (!options.OutputFile.empty() && options.Songs.size() > 1)
    return "-o names the score of one song; for " +
           std::to_string(options.Songs.size()) + " songs use --output-dir";
  if (toStdout && options.Json)
    return "-o - and --json would both write to standard output";
  if (toStdout && options.Render)
    return "--render puts PDF and MIDI beside the score, which -o - does not"
           " write to a file";
  if (const auto collisions = CollidingTargets(options); !collisions.empty())
    return collisions.front();
  return {};
}

std::vector<std::string> KnownOptionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames())
      names.push_back("--" + name);
    for (const std::string& name : option->get_snames())
      names.push_back("-" + name);
  }
  return names;
}

// CLI11 names unknown options but does not guess what was meant.
int ReportUnknownOptions(const CLI::App& app, const CLI::ExtrasError& error) {
  const std::vector<std::string> known = KnownOptionNames(app);
  bool named = false;
  for (const std::string& extra : app.remaining()) {
    if (extra.size() < 2 || extra[0] != '-') continue;
    named = true;
    std::cerr << "morvel-convert: unknown option " << extra;
    if (const auto guess = SuggestOption(extra, known))
      std::cerr << "; did you mean " << *guess << "?";
    std::cerr << '\n';
  }
  if (!named) std::cerr << "morvel-convert: " << error.what() << '\n';
  std::cerr << "Run with --help for more information.\n";
  return 2;
}

}  // namespace

ParseResult ParseCommandLine(int argc, char** argv) {
  CliOptions options;
  ConversionSettings& s = options.Settings;
  CLI::App app{
      "Converts Renoise songs (.xrns) into LilyPond scores.\n"
      "Each song's document is read straight out of its archive; the score\n"
      "goes beside the song as SONG.ly unless -o or --output-dir say where.\n"
      "With --workdir the song is unpacked into DIR and the score written to\n"
      "DIR/morvel_converted_song.ly, exactly as the window does.",
      "morvel-convert"};
  app.option_defaults()->always_capture_default();
  app.footer(kExamples);

  app.add_option("songs", options.Songs, "The song archives")
      ->type_name("SONG.xrns")
      ->required();
  app.add_option("--workdir", options.WorkDirectory,
                 "Unpack into DIR and write DIR/morvel_converted_song.ly")
      ->type_name("DIR");
  auto* output =
      app.add_option("-o,--output", options.OutputFile,
                     "Score of the one song (\"-\": standard output)")
          ->type_name("FILE");
  app.add_option("--output-dir", options.OutputDirectory,
                 "Write every score here as SONG.ly")
      ->type_name("DIR")
      ->excludes(output);
  app.add_flag(
      "--json", options.Json,
      "Report outcome and counters of every song as JSON on standard output");
  app.add_flag("--render", options.Render,
               "Engrave each score with LilyPond: PDF and MIDI beside it");
  app.add_flag(
      "--verify", options.Verify,
      "Engrave each score and compare LilyPond's MIDI with the song's notes");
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
  auto* brace =
      app.add_flag("--brace", s.BraceGroup, "Group staves with a brace");
  app.add_flag("--bracket", s.BracketGroup, "Group staves with a bracket")
      ->excludes(brace);
  std::vector<int> skipped;
  std::vector<std::string> clefs, octaves;
  app.add_option("--skip-track", skipped, "Do not convert track N (repeatable)")
      ->type_name("N")
      ->check(CLI::Range(1, kMaxTracks));
  app.add_option("--clef", clefs, "Clef of track N (repeatable)")
      ->type_name("N=treble|alto|tenor|bass");
  app.add_option("--octave", octaves,
                 "Octave shift of track N, -3..3 (repeatable)")
      ->type_name("N=SHIFT");

  try {
    app.parse(argc, argv);
    ApplyTrackOptions(options, skipped, clefs, octaves);
    if (const std::string problem = ModeProblem(options); !problem.empty())
      throw CLI::ValidationError(problem);
  } catch (const CLI::ExtrasError& error) {
    return {std::nullopt, ReportUnknownOptions(app, error)};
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
