/*
 * Turns the command line of morvel-convert into a CliOptions record, or into printed text and an
 * exit code. The Add functions declare the options to CLI11, which writes what it parses into
 * CliOptions directly, or into TypedValues where a value needs further work. ParseCommandLine then
 * settles tracks, format and timeout before it asks the Problem functions whether the combination
 * holds, since those judge by the chosen format's row. A Problem function answers with a message,
 * empty meaning no objection, and the message is thrown as a CLI11 error so that it leaves by the
 * same path as a parse failure. ApplyTypedValues runs last, on input that has already passed.
 */
#include "cli/options.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <ostream>
#include <thread>

#include "cli/help_text.h"
#include "cli/option_suggestion.h"
#include "cli/score_target.h"
#include "cli/version.h"
#include "core/atomic_file.h"
#include "core/choices.h"

namespace morvel::cli {
namespace {

// Help and messages list the clefs the window offers, in its order.
std::string ClefNameList(const std::string& separator,
                         const std::string& lastSeparator) {
  std::string text;
  for (size_t i = 0; i < kClefNames.size(); ++i) {
    // The separator goes before a name, so the text neither starts nor ends with one. With ", "
    // and " or ", three names read "a, b or c", and two read "a or b" without using the ordinary
    // separator.
    if (i > 0) text += i + 1 == kClefNames.size() ? lastSeparator : separator;
    text += kClefNames[i];
  }
  return text;
}

// Both ends are included: RangeText(1, 16) gives "1 to 16". Help texts and error messages build on
// the constants that the checks use, so a changed limit shows up in both.
std::string RangeText(int minimum, int maximum) {
  return std::to_string(minimum) + " to " + std::to_string(maximum);
}

constexpr const char* kUsage = "Usage: morvel-convert [OPTION]... SONG.xrns...";

// The track limit, the name endings and the time limits are plain text here, not built from
// constants or the format table, so a change to any of them has to be repeated in this string.
constexpr const char* kDescription =
    R"(Convert Renoise songs (.xrns) into LilyPond or MusicXML scores, or MIDI.

Each song is read straight out of its archive. Its score goes beside it as
SONG.ly unless -o or --output-dir say where; an -o name ending in .musicxml,
.xml or .mxl asks for MusicXML, in .mid or .midi for the song as MIDI.
Tracks N count from 1 to 16, and each option of a track may be given for
several tracks. LilyPond and MuseScore get 120 seconds and one more for each
kilobyte of a score unless --timeout says.
)";

// The exit codes listed here are a promise to scripts. ParseCommandLine supplies two of them
// itself: 0 after help or version, and 2 for a usage error.
constexpr const char* kFooter = R"(
Examples:
  Write song.ly beside the song:
    $ morvel-convert song.xrns
  A score to play from: title, tempo, track names, true octaves, drums:
    $ morvel-convert --readable song.xrns
  The same with a part for each player, engraved: song-01-Bass.pdf, ...
    $ morvel-convert --readable --parts --render song.xrns
  The same as MusicXML 4.0, for MuseScore, Dorico, Sibelius or Finale:
    $ morvel-convert --readable -o song.musicxml song.xrns
  Compressed MusicXML of every song, as scores/SONG.mxl:
    $ morvel-convert --format mxl --output-dir scores songs/*.xrns
  The song itself as MIDI, a track per part, exact to its delays:
    $ morvel-convert -o song.mid song.xrns
  Check every score against the MIDI that LilyPond makes of it:
    $ morvel-convert --output-dir scores --verify songs/*.xrns
  A waltz with flats, one eighth note per pattern line:
    $ morvel-convert --numerator 3 --line-value 8 --flats waltz.xrns
  The score on standard output:
    $ morvel-convert -o - song.xrns | less
  Unpack the song into DIR and write DIR/morvel_converted_song.ly, as the
  window does:
    $ morvel-convert --workdir DIR song.xrns

Exit status:
  0  every song converted (and rendered or verified when asked)
  1  a song ended without a score, or failed to render or verify, or the
     program --render or --verify needs (LilyPond, MuseScore) is missing
  2  usage error
  3  unexpected error (malformed song document, unwritable file)

Environment:
  LILYPOND_LIBDIR  handed on to LilyPond as set; when unset, the folder of
                   LilyPond's compiled Scheme files found beside it, which
                   Debian's LilyPond does not find by itself (it then starts
                   in 2 s, not 0.6 s)
)";

// The help page's headings, in its order.
constexpr const char* kOutputGroup = "Output";
// These constants both tag the options through group() and give HelpText its order of headings in
// AddHelp, so a new group has to be added in both places.
constexpr const char* kScoreGroup = "Score";
constexpr const char* kReadableGroup = "Readable score";
constexpr const char* kTracksGroup = "Tracks";
constexpr const char* kChecksGroup = "Checks";
constexpr const char* kOtherGroup = "Other";

// The two overloads let ValueList and ShortList be written once for tables of numbers and tables
// of names.
std::string ValueText(int32_t value) { return std::to_string(value); }
std::string ValueText(const char* value) { return value; }

template <typename Values>
std::string ValueList(const Values& values) {
  std::string text;
  // The text built so far decides on the comma: it is empty before the first value, so 2, 4, 8
  // becomes "2, 4, 8" with nothing to trim.
  for (const auto& value : values)
    text += (text.empty() ? "" : ", ") + ValueText(value);
  return text;
}

// "2, 4, ... 128": the first `head` values and the last, for lists too
// long for a line of the help.
template <typename Values>
std::string ShortList(const Values& values, size_t head) {
  std::string text;
  // The list must hold at least `head` values and must not be empty, as neither is checked. A list
  // longer than `head` by one or more keeps its last value from being shown twice.
  for (size_t i = 0; i < head; ++i) text += ValueText(values[i]) + ", ";
  return text + "... " + ValueText(values.back());
}

std::string DefaultText(const std::string& value) {
  return " (default " + value + ")";
}

std::string VersionText() {
  return std::string("morvel-convert (MORVEL-Converter) ") +
         std::string(kVersion);
}

// "N=VALUE" with N a track number 1..kMaxTracks.
std::pair<int, std::string> SplitTrackValue(const std::string& text) {
  // The first equals sign splits the text, so any later one stays in the value.
  const size_t equals = text.find('=');
  if (equals == std::string::npos)
    throw CLI::ValidationError("expected TRACK=VALUE, got \"" + text + "\"");
  int track = 0;
  try {
    // stoi stops quietly at the first character that is no digit, so the count of characters used
    // must reach the equals sign. "3=bass" uses 1 of 1 and gives track 3; "3x=bass" uses 1 of 2
    // and is refused.
    size_t used = 0;
    track = std::stoi(text.substr(0, equals), &used);
    if (used != equals) throw std::invalid_argument(text);
  } catch (const std::exception&) {
    // Three failures end here with one message: no number at all, as in "=bass", a number too
    // large for int, and the leftover characters thrown just above.
    throw CLI::ValidationError("\"" + text +
                               "\" does not start with a track number");
  }
  // Callers use the track number as an index into options.Tracks, so it has to be in range before
  // it leaves this function.
  if (track < 1 || track > kMaxTracks)
    throw CLI::ValidationError("track " + std::to_string(track) +
                               " is outside " + RangeText(1, kMaxTracks));
  // The value may be empty, as after "3="; judging it is left to the caller.
  return {track, text.substr(equals + 1)};
}

// Throws CLI::ValidationError on a bad entry, so it has to run inside ParseCommandLine's try
// block. Entries are applied in the order typed, and a later one for the same track replaces the
// earlier.
void ApplyTrackOptions(CliOptions& options, const std::vector<int>& skipped,
                       const std::vector<std::string>& clefs,
                       const std::vector<std::string>& octaves) {
  // These numbers index Tracks without a test here because --skip-track carries a CLI::Range check
  // from 1 to kMaxTracks.
  for (const int track : skipped) options.Tracks[track].Used = false;
  for (const std::string& text : clefs) {
    const auto [track, name] = SplitTrackValue(text);
    // The position found becomes the stored number: a name at index 2 is clef 3. Reordering
    // kClefNames would therefore change what a stored clef number means.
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
    // "3=-1" arrives here as track 3 and value "-1", and ends as a shift of -1 once the range test
    // below has passed.
    int shift = 0;
    try {
      size_t used = 0;
      shift = std::stoi(value, &used);
      // Without this test "1x" would pass as 1: stoi uses one character of two and reports no
      // error by itself.
      if (used != value.size()) throw std::invalid_argument(value);
    } catch (const std::exception&) {
      throw CLI::ValidationError("--octave",
                                 "\"" + value + "\" is not a number");
    }
    // The limits themselves are allowed. This stands outside the try block above, whose handler
    // would otherwise replace the message with "is not a number".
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
  // Serves as a CLI11 validator, for which an empty string means accepted and anything else is the
  // error text.
  unsigned jobs = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), jobs);
  // from_chars must succeed, use up the whole text and land in range. So "4x" fails on the
  // leftover x, "-1" on the sign, which an unsigned number does not take, and "0" on the lower
  // limit.
  if (error == std::errc() && end == text.data() + text.size() && jobs >= 1 &&
      jobs <= kMaxJobs)
    return {};
  return "N must be a whole number from 1 to " + std::to_string(kMaxJobs) +
         ", got \"" + text + "\"";
}

// --timeout takes whole seconds; 0 lifts the limit.
std::string TimeoutProblem(const std::string& text) {
  // The text is only judged here, and the number is dropped; ParseCommandLine converts it again
  // after parsing.
  unsigned seconds = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The upper limit is a week: 86400 * 7 = 604800, the number spelled out in the message below. An
  // empty text fails as well, because from_chars finds no digits in it.
  if (error == std::errc() && end == text.data() + text.size() &&
      seconds <= 86400 * 7)
    return {};
  return "SECONDS must be a whole number from 0 (no limit) to 604800, got \"" +
         text + "\"";
}

// An empty name would silently mean "beside the song" or "here".
std::string EmptyNameProblem(const CLI::App& app, const CliOptions& options) {
  // The names are paired with pointers into `options`, so the loop reads what CLI11 stored there.
  const std::pair<const char*, const std::string*> named[] = {
      {"--output", &options.OutputFile},
      {"--output-dir", &options.OutputDirectory},
      {"--workdir", &options.WorkDirectory}};
  // count() separates an option given with an empty name from one not given at all; the stored
  // string is empty in both cases. The comparison below goes through std::string because comparing
  // two const char* would compare addresses.
  for (const auto& [option, value] : named)
    if (app.count(option) > 0 && value->empty())
      return std::string(option == std::string("--output") ? "-o" : option) +
             " needs a name, got an empty one";
  return {};
}

// The names --format takes, from the format table.
std::vector<std::string> FormatNames(FormatTable formats) {
  std::vector<std::string> names;
  for (const FormatRow& row : formats) names.emplace_back(row.Name);
  return names;
}

// "lilypond (default), musicxml or mxl (compressed)": the first row is the
// format written unless one is asked for.
std::string FormatHelp(FormatTable formats) {
  std::string text;
  for (size_t i = 0; i < formats.size(); ++i) {
    if (i > 0) text += i + 1 == formats.size() ? " or " : ", ";
    text += formats[i].Name;
    // The first row shows "default" in place of its own Note; later rows show their Note, or no
    // brackets when it is empty.
    const std::string_view note = i == 0 ? "default" : formats[i].Note;
    if (!note.empty()) text += " (" + std::string(note) + ")";
  }
  return text;
}

// --format wins; else the -o name's ending chooses.
void ApplyFormat(CliOptions& options, const std::string& format,
                 FormatTable formats) {
  // The table must have at least one row. Its first format is the answer whenever nothing typed
  // leads to another.
  const ScoreFormat first = formats.front().Format;
  options.Format = first;
  if (!format.empty()) {
    // The name has passed the IsMember check built from the same table, so value_or is a fallback
    // and not the way bad names are handled.
    options.Format = FormatNamed(format, formats).value_or(first);
    return;
  }
  // No file name means no ending to read, so the first format stays. An unfamiliar ending leads to
  // the same format through value_or below.
  if (options.OutputFile.empty() || options.OutputFile == "-") return;
  options.Format = FormatOfName(options.OutputFile, formats).value_or(first);
}

// What the chosen format's row refuses; empty when it takes the options.
std::string FormatProblem(const CliOptions& options, const FormatRow& format) {
  const std::string title(format.Title);
  // NoParts does two jobs: when filled it marks the format as unable to write parts, and it is the
  // reason that completes the message.
  if (options.Parts && !format.NoParts.empty())
    return "--parts writes LilyPond parts; " + std::string(format.NoParts);
  // The advice depends on who plays the format: nobody, so there is only the refusal; the file
  // itself, so --verify holds it to the song; or a program, which the message names through
  // PlayerOf.
  if (options.Render && !format.Engraved)
    return "--render engraves LilyPond scores; " +
           (format.Player == ScorePlayer::None ? "it does not engrave " + title
            : format.Player == ScorePlayer::Itself
                ? title + " is no score to engrave; with " + title +
                      " use --verify, which holds the file to the song"
                : "with " + title +
                      " use --verify, which plays the score through " +
                      std::string(PlayerOf(format.Player).Title));
  // A lead sheet is a score of the melody; a format written from the
  // song's playback has no score to take it from.
  if (options.Readable.LeadSheet && format.Render == nullptr)
    return "--lead-sheet writes a score of the melody and its chords; " +
           title + " holds the song itself, not a score";
  // ScorePlayer::Itself passes this test, because such a file can be compared without another
  // program.
  if (options.Verify && format.Player == ScorePlayer::None)
    return "--verify compares a score's MIDI with the song, but no program "
           "plays " +
           title + " into MIDI";
  return {};
}

// "-o -", or "-o NAME (a FIFO)" for a score streamed into NAME.
std::string StreamedTarget(const std::string& target) {
  if (target == "-") return "-o -";
  struct stat info {};
  // The kind has no word when stat fails or when FileKindName returns null; the text below then
  // says "standard output".
  const char* kind =
      ::stat(target.c_str(), &info) == 0 ? FileKindName(info.st_mode) : nullptr;
  return "-o " + target + " (" + (kind ? kind : "standard output") + ")";
}

// Combinations CLI11 cannot express, `format` the chosen format's row;
// empty when the options fit together.
std::string ModeProblem(const CliOptions& options, const FormatRow& format) {
  // An empty -o means the score goes to a file beside the song or in --output-dir, so KindOfTarget
  // is asked only when there is a name to look at.
  const TargetKind kind = options.OutputFile.empty()
                              ? TargetKind::File
                              : KindOfTarget(options.OutputFile);
  // A target can be streamed without being standard output. The --json rule looks at toStdout,
  // while the rules on files beside the score look at `streamed`.
  const bool toStdout = kind == TargetKind::StandardOutput;
  // Empty for an ordinary file. The rules below use that as their test and put the text into their
  // messages otherwise.
  const std::string streamed =
      kind == TargetKind::File ? "" : StreamedTarget(options.OutputFile);
  // This branch always returns, so the rules after it apply to the direct form alone.
  if (!options.WorkDirectory.empty()) {
    if (options.Songs.size() != 1) return "--workdir takes exactly one song";
    if (!options.OutputFile.empty() || !options.OutputDirectory.empty() ||
        options.Json || options.Render || options.Verify || options.Parts)
      return "--workdir writes DIR/morvel_converted_song.ly; -o, --output-dir,"
             " --json, --render, --verify and --parts belong to the direct"
             " form";
    // As with NoParts, the row's text is both the mark of a refusal and the reason given for it.
    if (!format.NoWorkDirectory.empty())
      return "--workdir writes what the window writes: the LilyPond score,"
             " with --format musicxml MusicXML beside it; " +
             std::string(format.NoWorkDirectory);
    return {};
  }
  // --output-dir cannot be combined with -o, so several songs have to drop -o before they can use
  // the directory.
  if (!options.OutputFile.empty() && options.Songs.size() > 1)
    return "-o names the score of one song; for " +
           std::to_string(options.Songs.size()) + " songs use --output-dir";
  if (toStdout && options.Json)
    return streamed + " and --json would both write to standard output";
  if (!streamed.empty() && options.Render)
    return "--render puts PDF and MIDI beside the score, which " + streamed +
           " does not write to a file";
  if (options.WriteArrangement && !options.Readable.ArrangementFile.empty())
    return "--write-arrangement writes the first guess, which reads no "
           "--arrangement";
  // Without FILE the option holds an empty string, which is fine for any number of songs. With
  // FILE and three songs, three arrangements would go to one name.
  if (options.WriteArrangement && !options.WriteArrangement->empty() &&
      options.Songs.size() > 1)
    return "--write-arrangement=FILE names the arrangement of one song; for " +
           std::to_string(options.Songs.size()) +
           " songs leave out FILE: each goes beside its song";
  if (options.WriteArrangement &&
      (options.Render || options.Verify || options.Parts))
    return "--write-arrangement writes no score to render, verify or part";
  // Enabled may be true without --readable: ParseCommandLine also sets it for formats that have a
  // Play function, and such a format takes --arrangement as it is.
  if (!options.Readable.ArrangementFile.empty() && !options.Readable.Enabled)
    return "--arrangement arranges the parts of a readable score; add "
           "--readable";
  if (options.Parts && !options.Readable.Enabled)
    return "--parts writes the parts of a readable score; add --readable";
  if (options.Readable.LeadSheet && !options.Readable.Enabled)
    return "--lead-sheet writes a readable score's melody and chords; add "
           "--readable";
  // The lead sheet and the parts take their place from the score's file, and a streamed score has
  // none.
  if (options.Readable.LeadSheet && !streamed.empty())
    return "--lead-sheet puts the lead sheet beside the score, which " +
           streamed + " does not write to a file";
  if (options.Parts && !streamed.empty())
    return "--parts puts each part beside the score, which " + streamed +
           " does not write to a file";
  // The checks on the target names come last, after the options are known to fit together. Both
  // calls return a list of problems, of which the first is reported.
  if (const auto overlong = OverlongTargets(options); !overlong.empty())
    return overlong.front();
  if (const auto collisions = CollidingTargets(options); !collisions.empty())
    return collisions.front();
  return {};
}

// CLI11 keeps names without their dashes, so they are put back to match what a user types. The
// positional "songs" has neither a long nor a short name and so is never offered as a guess.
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
    // A lone "-" and words without a dash are not mistyped options, so they get no guess.
    if (extra.size() < 2 || extra[0] != '-') continue;
    named = true;
    errors << "morvel-convert: unknown option " << extra;
    // "--verfy" has 7 characters, so 7 / 3 = 2 edits are allowed; "--verify" is 1 away and is
    // suggested. "--out" allows 1 edit, is further than that from any name, and begins both
    // --output and --output-dir, so it gets no guess.
    if (const auto guess = SuggestOption(extra, known))
      errors << "; did you mean " << *guess << "?";
    errors << '\n';
  }
  // When no leftover looked like an option, CLI11's own message is printed so that the user still
  // learns the cause.
  if (!named) errors << "morvel-convert: " << error.what() << '\n';
  errors << "Run with --help for more information.\n";
  return 2;
}

// The values the command line gives before they are checked and applied
// to the options.
struct TypedValues {
  // Format and Timeout stay text because empty then means not given, which a number or an enum
  // could not show. WriteArrangement can be empty although given, so ParseCommandLine asks count()
  // for it.
  std::string Format, Timeout, WriteArrangement;
  // These flags are worded against the settings they change: Minor clears MajorMode and NoTies
  // clears TieNotes. ApplyTypedValues does the negating.
  bool Minor = false, Flats = false, NoDots = false, NoTies = false,
       NoIndent = false;
  std::vector<int> Drums, NoDrums, Skipped;
  // Held as typed, "N=VALUE". ApplyTrackOptions splits and checks them, and ApplyTypedValues later
  // splits them again for the track numbers alone.
  std::vector<std::string> Clefs, Octaves;
};

// --help and --version, and the help's layout in its groups.
void AddHelp(CLI::App& app) {
  // Option defaults reach only options added afterwards, so AddHelp has to run before the other
  // Add functions.
  app.option_defaults()->always_capture_default();
  app.get_help_ptr()
      ->description("display this help and exit")
      ->group(kOtherGroup);
  app.set_version_flag("--version", VersionText(),
                       "output version information and exit")
      ->group(kOtherGroup);
  // The formatter runs when the help is printed, which happens inside app.exit in
  // ParseCommandLine. By then every group has its options.
  app.formatter_fn(
      [](const CLI::App* self, const std::string&, CLI::AppFormatMode) {
        return HelpText(*self, {kUsage,
                                kDescription,
                                {kOutputGroup, kScoreGroup, kReadableGroup,
                                 kTracksGroup, kChecksGroup, kOtherGroup},
                                kFooter});
      });
}

// The songs, where their scores go and in what format, and the checks.
void AddOutputOptions(CLI::App& app, CliOptions& options, TypedValues& typed,
                      FormatTable formats) {
  // CLI11 keeps references to these fields and writes to them during parse, so `options` and
  // `typed` must outlive the app's use of them. A name without dashes makes the songs positional,
  // and leaving them out is a usage error.
  app.add_option("songs", options.Songs, "The song archives")
      ->type_name("SONG.xrns")
      ->required();
  app.add_option("--workdir", options.WorkDirectory,
                 "unpack into DIR, write DIR/morvel_converted_song.ly")
      ->type_name("DIR")
      ->group(kOutputGroup);
  // The pointer is kept so that --output-dir can exclude this option.
  auto* output = app.add_option("-o,--output", options.OutputFile,
                                "the score of the one song; - for standard "
                                "output")
                     ->type_name("FILE")
                     ->group(kOutputGroup);
  app.add_option("--output-dir", options.OutputDirectory,
                 "the scores of all songs go into DIR")
      ->type_name("DIR")
      ->excludes(output)
      ->group(kOutputGroup);
  // The name goes into `typed` and not into options.Format, because ApplyFormat has to weigh it
  // against the ending of -o, and the two may be typed in either order.
  app.add_option("--format", typed.Format, FormatHelp(formats))
      ->check(CLI::IsMember(FormatNames(formats)))
      ->type_name("FORMAT")
      ->group(kOutputGroup);
  app.add_flag("--json", options.Json,
               "a report of every song as JSON on standard output")
      ->group(kOutputGroup);
  app.add_flag("--render", options.Render,
               "also write SONG.pdf and SONG.midi through LilyPond")
      ->group(kChecksGroup);
  app.add_flag("--verify", options.Verify,
               "compare each score's MIDI with the song's notes")
      ->group(kChecksGroup);
  // The empty default_str drops the captured default, which would otherwise be the core count of
  // the machine that prints the help.
  app.add_option("-j,--jobs", options.Jobs,
                 "convert N songs at once (default: one per core)")
      ->type_name("N")
      ->check(CLI::Validator(JobCountProblem, ""))
      ->default_str("")
      ->group(kOtherGroup);
  // Bound to text, so that leaving the option out stays distinct from 0, which lifts the limit.
  app.add_option("--timeout", typed.Timeout,
                 "stop LilyPond or MuseScore after SECONDS (0: never)")
      ->type_name("SECONDS")
      ->check(CLI::Validator(TimeoutProblem, ""))
      ->group(kChecksGroup);
}

// What the default score is written with.
void AddScoreOptions(CLI::App& app, ConversionSettings& s, TypedValues& typed) {
  // A fresh record supplies the defaults shown in the help, so the texts follow the settings type
  // when its defaults change.
  const ConversionSettings defaults;
  app.add_option(
         "--numerator", s.TimeSignatureNumerator,
         "time signature, top number: " +
             RangeText(kMinNumerator, kMaxNumerator) +
             DefaultText(std::to_string(defaults.TimeSignatureNumerator)))
      ->check(CLI::Range(kMinNumerator, kMaxNumerator))
      ->type_name("N")
      ->group(kScoreGroup);
  app.add_option(
         "--denominator", s.TimeSignatureDenominator,
         "time signature, bottom number: " + ValueList(kDenominators) +
             DefaultText(std::to_string(defaults.TimeSignatureDenominator)))
      ->check(CLI::IsMember(kDenominators))
      ->type_name("N")
      ->group(kScoreGroup);
  app.add_option("--line-value", s.LineNoteValue,
                 "1/N note per pattern line: " + ShortList(kLineNoteValues, 2) +
                     DefaultText(std::to_string(defaults.LineNoteValue)))
      ->check(CLI::IsMember(kLineNoteValues))
      ->type_name("N")
      ->group(kScoreGroup);
  // The key names are copied into strings, which gives IsMember text to compare the typed key
  // with.
  std::vector<std::string> keys(kKeyNames.begin(), kKeyNames.end());
  app.add_option("--key", s.KeyName,
                 "key of the song: " + ShortList(kKeyNames, 3) +
                     DefaultText(defaults.KeyName))
      ->check(CLI::IsMember(keys))
      ->type_name("KEY")
      ->group(kScoreGroup);
  app.add_flag("--minor", typed.Minor, "minor mode (default major)")
      ->group(kScoreGroup);
  app.add_flag("--flats", typed.Flats, "black keys as flats (default sharps)")
      ->group(kScoreGroup);
  app.add_flag("--no-dots", typed.NoDots, "no dotted durations")
      ->group(kScoreGroup);
  app.add_flag("--no-ties", typed.NoTies, "no ties over bar lines")
      ->group(kScoreGroup);
  app.add_flag("--no-indent", typed.NoIndent, "no indent before the first bar")
      ->group(kScoreGroup);
  // CLI11 records an exclusion on both options, so stating it once on --bracket is enough,
  // whichever flag is typed first.
  auto* brace =
      app.add_flag("--brace", s.BraceGroup, "group the staves with a brace")
          ->group(kScoreGroup);
  app.add_flag("--bracket", s.BracketGroup, "group the staves with a bracket")
      ->excludes(brace)
      ->group(kScoreGroup);
}

void AddReadableOptions(CLI::App& app, CliOptions& options,
                        TypedValues& typed) {
  app.add_flag("--readable", options.Readable.Enabled,
               "a score to play from: names, true octaves, drums")
      ->group(kReadableGroup);
  app.add_flag("--beat-rhythm", options.Readable.BeatRhythm,
               "durations spelled by the beat (so with --readable)")
      ->group(kReadableGroup);
  app.add_flag("--parts", options.Parts,
               "also write each player's part as SONG-NN-NAME.ly")
      ->group(kReadableGroup);
  app.add_flag("--lead-sheet", options.Readable.LeadSheet,
               "also write melody, chords and form as SONG-lead.ly")
      ->group(kReadableGroup);
  app.add_option("--arrangement", options.Readable.ArrangementFile,
                 "the song's parts (else SONG.arrangement.toml)")
      ->type_name("FILE")
      ->group(kReadableGroup);
  // expected(0, 1) makes FILE optional. Given bare, the option counts as present with an empty
  // name, which stands for the arrangement beside the song.
  app.add_option("--write-arrangement", typed.WriteArrangement,
                 "write the parts guessed, no score")
      ->type_name("FILE")
      ->expected(0, 1)
      ->group(kReadableGroup);
  app.add_flag("--transposed-score", options.Readable.TransposedScore,
               "transposing instruments at their written pitch")
      ->group(kReadableGroup);
  app.add_flag("--inactive-tracks", options.Readable.InactiveTracks,
               "also play the tracks the song turns off")
      ->group(kReadableGroup);
  app.add_flag("--off-columns", options.Readable.OffColumns,
               "also play the note columns the song switches off")
      ->group(kReadableGroup);
  app.add_flag("--chords", options.Readable.Chords,
               "chord symbols above the score (readable, MusicXML)")
      ->group(kReadableGroup);
  app.add_flag("--fermatas", options.Readable.Fermatas,
               "a beat's slower tempo as a fermata (readable)")
      ->group(kReadableGroup);
  // The Range check runs on each number given, so ForceDrums and NoDrums receive track numbers
  // from 1 to kMaxTracks.
  app.add_option("--drums", typed.Drums, "write track N on a drum staff")
      ->type_name("N")
      ->check(CLI::Range(1, kMaxTracks))
      ->group(kReadableGroup);
  app.add_option("--no-drums", typed.NoDrums, "keep track N pitched")
      ->type_name("N")
      ->check(CLI::Range(1, kMaxTracks))
      ->group(kReadableGroup);
}

void AddTrackOptions(CLI::App& app, TypedValues& typed) {
  const TrackSetting trackDefaults;
  app.add_option("--skip-track", typed.Skipped, "do not convert track N")
      ->type_name("N")
      ->check(CLI::Range(1, kMaxTracks))
      ->group(kTracksGroup);
  // CLI11 does not check these texts itself; a bad clef or octave is found by ApplyTrackOptions
  // after the parse.
  app.add_option("--clef", typed.Clefs,
                 "clef of track N: " + ClefNameList(", ", " or "))
      ->type_name("N=CLEF")
      ->group(kTracksGroup);
  app.add_option("--octave", typed.Octaves,
                 "octave shift of track N: " +
                     RangeText(kMinOctaveShift, kMaxOctaveShift) +
                     DefaultText(std::to_string(trackDefaults.OctaveShift)))
      ->type_name("N=SHIFT")
      ->group(kTracksGroup);
}

// The flags and lists that apply once the command line is parsed.
void ApplyTypedValues(const CLI::App& app, const TypedValues& typed,
                      CliOptions& options) {
  ConversionSettings& s = options.Settings;
  // These assignments are made whether or not a flag was typed: without any, the score is major,
  // with sharps, dots, ties and an indent.
  s.MajorMode = !typed.Minor;
  s.SharpAccidentals = !typed.Flats;
  s.DottedNotes = !typed.NoDots;
  s.TieNotes = !typed.NoTies;
  s.IndentFirstBar = !typed.NoIndent;
  ReadableRequest& readable = options.Readable;
  // Filled even when the score is not readable, unlike the User fields below.
  readable.ForceDrums.insert(typed.Drums.begin(), typed.Drums.end());
  readable.NoDrums.insert(typed.NoDrums.begin(), typed.NoDrums.end());
  // What the user typed wins over what the song says; recorded only where
  // a readable score reads the song at all.
  if (readable.Enabled) {
    // The question is whether the option was typed, not what it says: "--numerator 4" counts as a
    // choice even where 4 is the default. One of the two numbers is enough to claim the whole
    // meter.
    readable.UserMeter =
        app.count("--numerator") > 0 || app.count("--denominator") > 0;
    readable.UserLineValue = app.count("--line-value") > 0;
    // --minor alone claims the key too, since the mode is part of it.
    readable.UserKey = app.count("--key") > 0 || app.count("--minor") > 0;
    readable.UserAccidentals = app.count("--flats") > 0;
    // SplitTrackValue can throw, and no handler surrounds this call. It does not throw here
    // because ApplyTrackOptions has already split the same texts.
    for (const std::string& text : typed.Clefs)
      readable.UserClefs.insert(SplitTrackValue(text).first);
    for (const std::string& text : typed.Octaves)
      readable.UserOctaves.insert(SplitTrackValue(text).first);
  }
}

}  // namespace

unsigned DefaultJobCount() {
  // hardware_concurrency may return 0 when the number of cores is unknown, and no song would then
  // have a thread to run on.
  return std::max(1u, std::thread::hardware_concurrency());
}

// Returns options with code 0, or no options and the code to leave with. The steps inside the try
// block build on one another: the format is settled first, then readable mode, which depends on
// it, then the checks that read both.
ParseResult ParseCommandLine(int argc, const char* const* argv,
                             std::ostream& out, std::ostream& errors,
                             FormatTable formats) {
  CliOptions options;
  TypedValues typed;
  CLI::App app{"", "morvel-convert"};
  AddHelp(app);
  AddOutputOptions(app, options, typed, formats);
  AddScoreOptions(app, options.Settings, typed);
  AddReadableOptions(app, options, typed);
  AddTrackOptions(app, typed);

  try {
    app.parse(argc, argv);
    ApplyTrackOptions(options, typed.Skipped, typed.Clefs, typed.Octaves);
    // The optional is set even when the name is empty, since being set is what asks for an
    // arrangement. It also turns on readable mode, so ApplyTypedValues records which choices the
    // user made.
    if (app.count("--write-arrangement") > 0) {
      options.WriteArrangement = typed.WriteArrangement;
      options.Readable.Enabled = true;
    }
    ApplyFormat(options, typed.Format, formats);
    // A format written from the song as it plays takes a readable plan's
    // parts, and the options that shape them.
    if (FormatOf(options.Format, formats).Play != nullptr)
      options.Readable.Enabled = true;
    // An unset Timeout lets the limit grow with the score, so it is filled only when the option
    // was given. TimeoutProblem has passed the text, so stoul meets digits in range.
    if (!typed.Timeout.empty())
      options.Timeout = std::chrono::seconds(std::stoul(typed.Timeout));
    // Comes before ModeProblem, which would take an empty name for an option not given.
    if (std::string problem = EmptyNameProblem(app, options); !problem.empty())
      throw CLI::ValidationError(problem);
    const FormatRow& row = FormatOf(options.Format, formats);
    // Runs before FormatProblem, so a clash between options is reported ahead of something the
    // format cannot do.
    if (const std::string problem = ModeProblem(options, row); !problem.empty())
      throw CLI::ValidationError(problem);
    if (const std::string problem = FormatProblem(options, row);
        !problem.empty())
      throw CLI::ValidationError(problem);
  } catch (const CLI::ExtrasError& error) {
    // ExtrasError derives from ParseError, so it needs its handler first; otherwise the general
    // one would take it and no guess would be made.
    return {std::nullopt, ReportUnknownOptions(app, error, errors)};
  } catch (const CLI::ParseError& error) {
    // CLI11 also delivers --help and --version as exceptions; exit prints those to `out` and
    // returns 0. Its various nonzero codes are folded into 2, the usage error the help page
    // promises.
    const int code = app.exit(error, out, errors);
    return {std::nullopt, code == 0 ? 0 : 2};
  }
  // Reached only when every check has passed, so nothing here needs to report a usage error.
  ApplyTypedValues(app, typed, options);
  return {std::move(options), 0};
}

}  // namespace morvel::cli
