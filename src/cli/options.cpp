#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <ostream>
#include <thread>

#include "cli/option_suggestion.h"
#include "cli/score_target.h"
#include "core/choices.h"

namespace morvel::cli {
namespace {

// Help and messages list the clefs the window offers, in its order.
std::string ClefNameList(const std::string& separator,
                         const std::string& lastSeparator) {
  std::string text;
  for (size_t i = 0; i < kClefNames.size(); ++i) {
    if (i > 0) text += i + 1 == kClefNames.size() ? lastSeparator : separator;
    text += kClefNames[i];
  }
  return text;
}

std::string RangeText(int minimum, int maximum) {
  return std::to_string(minimum) + " to " + std::to_string(maximum);
}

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
  morvel-convert -o song.musicxml song.xrns
      a MusicXML 4.0 score (also --format musicxml)
  morvel-convert --format mxl --output-dir scores songs/*.xrns
      compressed MusicXML: scores/SONG.mxl (also -o song.mxl)
  morvel-convert --workdir DIR song.xrns
      unpacks the song into DIR and writes DIR/morvel_converted_song.ly,
      exactly as the window does

Exit status: 0 every song converted (and rendered, verified when asked);
1 a song ended without a score, or failed to render or verify;
2 usage error; 3 unexpected error (malformed song document, unwritable file).
)";

// "N=VALUE" with N a track number 1..kMaxTracks.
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
                               " is outside " + RangeText(1, kMaxTracks));
  return {track, text.substr(equals + 1)};
}

void ApplyTrackOptions(CliOptions& options, const std::vector<int>& skipped,
                       const std::vector<std::string>& clefs,
                       const std::vector<std::string>& octaves) {
  for (const int track : skipped) options.Tracks[track].Used = false;
  for (const std::string& text : clefs) {
    const auto [track, name] = SplitTrackValue(text);
    const auto clef = std::find(kClefNames.begin(), kClefNames.end(), name);
    if (clef == kClefNames.end())
      throw CLI::ValidationError(
          "--clef",
          "unknown clef \"" + name + "\" (" + ClefNameList(", ", " or ") + ")");
    // Clef numbers count from 1 in list order.
    options.Tracks[track].Clef =
        static_cast<int32_t>(clef - kClefNames.begin()) + 1;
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
    if (shift < kMinOctaveShift || shift > kMaxOctaveShift)
      throw CLI::ValidationError(
          "--octave", "shift " + value + " is outside " +
                          RangeText(kMinOctaveShift, kMaxOctaveShift));
    options.Tracks[track].OctaveShift = shift;
  }
}

// --jobs takes a whole number of threads, at least one; each song at work
// holds a few temporary files, and there is room to clean up a bounded
// number of them on a signal.
std::string JobCountProblem(const std::string& text) {
  unsigned jobs = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (error == std::errc() && end == text.data() + text.size() && jobs >= 1 &&
      jobs <= kMaxJobs)
    return {};
  return "N must be a whole number from 1 to " + std::to_string(kMaxJobs) +
         ", got \"" + text + "\"";
}

// --timeout takes whole seconds; 0 lifts the limit.
std::string TimeoutProblem(const std::string& text) {
  unsigned seconds = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error == std::errc() && end == text.data() + text.size() &&
      seconds <= 86400 * 7)
    return {};
  return "SECONDS must be a whole number from 0 (no limit) to 604800, got \"" +
         text + "\"";
}

// An empty name would silently mean "beside the song" or "here".
std::string EmptyNameProblem(const CLI::App& app, const CliOptions& options) {
  const std::pair<const char*, const std::string*> named[] = {
      {"--output", &options.OutputFile},
      {"--output-dir", &options.OutputDirectory},
      {"--workdir", &options.WorkDirectory}};
  for (const auto& [option, value] : named)
    if (app.count(option) > 0 && value->empty())
      return std::string(option == std::string("--output") ? "-o" : option) +
             " needs a name, got an empty one";
  return {};
}

// The names --format takes, from the format table.
std::vector<std::string> FormatNames() {
  std::vector<std::string> names;
  for (const FormatRow& row : kScoreFormats) names.emplace_back(row.Name);
  return names;
}

// --format wins; else the -o name's ending chooses.
void ApplyFormat(CliOptions& options, const std::string& format) {
  if (!format.empty()) {
    options.Format = FormatNamed(format).value_or(ScoreFormat::LilyPond);
    return;
  }
  if (options.OutputFile.empty() || options.OutputFile == "-") return;
  options.Format =
      FormatOfName(options.OutputFile).value_or(ScoreFormat::LilyPond);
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
    if (options.Format == ScoreFormat::Mxl)
      return "--workdir writes what the window writes: the LilyPond score,"
             " with --format musicxml MusicXML beside it; mxl belongs to the"
             " direct form";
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
  if (IsMusicXml(options.Format) && options.Render)
    return "--render engraves LilyPond scores; with MusicXML use --verify,"
           " which plays the score through MuseScore";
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
int ReportUnknownOptions(const CLI::App& app, const CLI::ExtrasError& error,
                         std::ostream& errors) {
  const std::vector<std::string> known = KnownOptionNames(app);
  bool named = false;
  for (const std::string& extra : app.remaining()) {
    if (extra.size() < 2 || extra[0] != '-') continue;
    named = true;
    errors << "morvel-convert: unknown option " << extra;
    if (const auto guess = SuggestOption(extra, known))
      errors << "; did you mean " << *guess << "?";
    errors << '\n';
  }
  if (!named) errors << "morvel-convert: " << error.what() << '\n';
  errors << "Run with --help for more information.\n";
  return 2;
}

}  // namespace

unsigned DefaultJobCount() {
  return std::max(1u, std::thread::hardware_concurrency());
}

ParseResult ParseCommandLine(int argc, const char* const* argv,
                             std::ostream& out, std::ostream& errors) {
  CliOptions options;
  ConversionSettings& s = options.Settings;
  CLI::App app{
      "Converts Renoise songs (.xrns) into LilyPond or MusicXML scores.\n"
      "Each song's document is read straight out of its archive; the score\n"
      "goes beside the song as SONG.ly (SONG.musicxml with --format musicxml,\n"
      "SONG.mxl with --format mxl) unless -o or --output-dir say where.\n"
      "With --workdir the song is unpacked into DIR and the score written to\n"
      "DIR/morvel_converted_song.ly, exactly as the window does.",
      "morvel-convert"};
  app.option_defaults()->always_capture_default();
  app.footer(kExamples);

  app.add_option("songs", options.Songs, "The song archives")
      ->type_name("SONG.xrns")
      ->required();
  app.add_option("--workdir", options.WorkDirectory,
                 "Unpack into DIR and write DIR/morvel_converted_song.ly, with"
                 " --format musicxml also its .musicxml, as the window does")
      ->type_name("DIR");
  auto* output =
      app.add_option("-o,--output", options.OutputFile,
                     "Score of the one song (\"-\": standard output)")
          ->type_name("FILE");
  app.add_option("--output-dir", options.OutputDirectory,
                 "Write every score here as SONG.ly, SONG.musicxml or "
                 "SONG.mxl")
      ->type_name("DIR")
      ->excludes(output);
  std::string format;
  app.add_option("--format", format,
                 "Score format: lilypond (default), musicxml, or mxl"
                 " (compressed MusicXML); an -o name ending in .musicxml or"
                 " .xml chooses musicxml, one ending in .mxl chooses mxl")
      ->check(CLI::IsMember(FormatNames()))
      ->type_name("FORMAT");
  app.add_flag(
      "--json", options.Json,
      "Report outcome and counters of every song as JSON on standard output");
  app.add_flag("--render", options.Render,
               "Engrave each score with LilyPond: PDF and MIDI beside it");
  app.add_flag(
      "--verify", options.Verify,
      "Engrave each score (play MusicXML through MuseScore) and compare its "
      "MIDI with the song's notes");
  app.add_option("-j,--jobs", options.Jobs,
                 "Convert (and render, verify) N songs at once, each on its"
                 " own thread (default: one per processor core); up to N songs"
                 " are held in memory at once, reports keep the songs' order")
      ->type_name("N")
      ->check(CLI::Validator(JobCountProblem, ""))
      ->default_str("");
  std::string timeout;
  app.add_option("--timeout", timeout,
                 "Stop LilyPond or MuseScore after SECONDS on one score"
                 " (default: 120 and one more a kilobyte of score; 0: no"
                 " limit)")
      ->type_name("SECONDS")
      ->check(CLI::Validator(TimeoutProblem, ""));
  app.add_option("--numerator", s.TimeSignatureNumerator,
                 "Upper number of the time signature")
      ->check(CLI::Range(kMinNumerator, kMaxNumerator));
  app.add_option("--denominator", s.TimeSignatureDenominator,
                 "Lower number of the time signature")
      ->check(CLI::IsMember(kDenominators));
  app.add_option("--line-value", s.LineNoteValue,
                 "Note value of one pattern line (1/N of a whole note)")
      ->check(CLI::IsMember(kLineNoteValues));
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
  app.add_flag("--readable", options.Readable.Enabled,
               "A score to play from: the song's title, artist, tempo, meter "
               "and track names, true octaves, clefs by range, drum staves");
  app.add_flag("--beat-rhythm", options.Readable.BeatRhythm,
               "Spell durations against the beat (always so with "
               "--readable)");
  std::vector<int> drums, noDrums;
  app.add_option("--drums", drums,
                 "Readable score: write track N on a drum staff (repeatable)")
      ->type_name("N")
      ->check(CLI::Range(1, kMaxTracks));
  app.add_option("--no-drums", noDrums,
                 "Readable score: keep track N pitched (repeatable)")
      ->type_name("N")
      ->check(CLI::Range(1, kMaxTracks));
  std::vector<int> skipped;
  std::vector<std::string> clefs, octaves;
  app.add_option("--skip-track", skipped, "Do not convert track N (repeatable)")
      ->type_name("N")
      ->check(CLI::Range(1, kMaxTracks));
  app.add_option("--clef", clefs, "Clef of track N (repeatable)")
      ->type_name("N=" + ClefNameList("|", "|"));
  app.add_option("--octave", octaves,
                 "Octave shift of track N, " + std::to_string(kMinOctaveShift) +
                     ".." + std::to_string(kMaxOctaveShift) + " (repeatable)")
      ->type_name("N=SHIFT");

  try {
    app.parse(argc, argv);
    ApplyTrackOptions(options, skipped, clefs, octaves);
    ApplyFormat(options, format);
    if (!timeout.empty())
      options.Timeout = std::chrono::seconds(std::stoul(timeout));
    if (std::string problem = EmptyNameProblem(app, options); !problem.empty())
      throw CLI::ValidationError(problem);
    if (const std::string problem = ModeProblem(options); !problem.empty())
      throw CLI::ValidationError(problem);
  } catch (const CLI::ExtrasError& error) {
    return {std::nullopt, ReportUnknownOptions(app, error, errors)};
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error, out, errors);
    return {std::nullopt, code == 0 ? 0 : 2};
  }
  s.MajorMode = !minor;
  s.SharpAccidentals = !flats;
  s.DottedNotes = !noDots;
  s.TieNotes = !noTies;
  s.IndentFirstBar = !noIndent;
  ReadableRequest& readable = options.Readable;
  readable.ForceDrums.insert(drums.begin(), drums.end());
  readable.NoDrums.insert(noDrums.begin(), noDrums.end());
  // What the user typed wins over what the song says; recorded only where
  // a readable score reads the song at all.
  if (readable.Enabled) {
    readable.UserMeter =
        app.count("--numerator") > 0 || app.count("--denominator") > 0;
    readable.UserLineValue = app.count("--line-value") > 0;
    for (const std::string& text : clefs)
      readable.UserClefs.insert(SplitTrackValue(text).first);
    for (const std::string& text : octaves)
      readable.UserOctaves.insert(SplitTrackValue(text).first);
  }
  return {std::move(options), 0};
}

}  // namespace morvel::cli
