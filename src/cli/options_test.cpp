// Command line to options, in-process: each option sets its one field, and
// usage errors go to the stream given for them.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/version.h"

namespace morvel::cli {
namespace {

// Routes std::cout and std::cerr into strings for its lifetime, so that a
// stray print beside the given streams shows.
class StandardStreamCapture {
 public:
  // Handing rdbuf a new buffer returns the old one, so each initializer redirects a stream and
  // keeps what is needed to undo it. It relies on out_ and errors_ being constructed already,
  // which the order of the fields below guarantees.
  StandardStreamCapture()
      : savedOut_(std::cout.rdbuf(out_.rdbuf())),
        savedErrors_(std::cerr.rdbuf(errors_.rdbuf())) {}
  // The destructor body runs before the fields are destroyed, so std::cout and std::cerr have
  // their own buffers back by the time the string buffers go away. Without this the next print
  // would write into freed memory.
  ~StandardStreamCapture() {
    std::cout.rdbuf(savedOut_);
    std::cerr.rdbuf(savedErrors_);
  }
  // A copy would hold the same saved pointers, and its destructor would end the redirection while
  // the first object still counts on it.
  StandardStreamCapture(const StandardStreamCapture&) = delete;
  StandardStreamCapture& operator=(const StandardStreamCapture&) = delete;

  // Joins both captures, standard output first, so the order in which the two streams were written
  // is lost. That is enough for the tests here, which compare the text with an empty string.
  std::string Printed() const { return out_.str() + errors_.str(); }

 private:
  // Keep the two string streams declared above the saved pointers: fields are initialized in
  // declaration order, and the initializers of the pointers already use these buffers.
  std::ostringstream out_;
  std::ostringstream errors_;
  // The saved buffers are borrowed, not owned: they are put back and never deleted here.
  std::streambuf* savedOut_;
  std::streambuf* savedErrors_;
};

// Everything one call can produce, with the text kept apart by where it was sent, so that a test
// can require one channel to be filled and the others empty.
struct Parsed {
  ParseResult Result;
  std::string Out;
  std::string Errors;
  std::string PrintedDirectly;  ///< written to std::cout or std::cerr
};

// Runs ParseCommandLine as main would, on arguments given without the program name. Each call has
// its own streams, so no text carries over from one table row to the next.
Parsed Parse(const std::vector<std::string>& arguments) {
  // The program name takes the place of argv[0], so {"--key", "D"} becomes an argument count of 3.
  // The pointers are borrowed from `arguments`, which outlives the call.
  std::vector<const char*> argv = {"morvel-convert"};
  // The loop variable must stay a reference: c_str() of a copy would dangle as soon as the
  // iteration ends.
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  std::ostringstream out, errors;
  Parsed parsed;
  {
    // The inner block keeps the redirection as short as the call itself, so that GoogleTest's own
    // messages still reach the terminal.
    const StandardStreamCapture capture;
    // The array holds exactly as many pointers as the count says, without the closing null pointer
    // that the argv of main has.
    parsed.Result = ParseCommandLine(static_cast<int>(argv.size()), argv.data(),
                                     out, errors);
    // Must be read inside the block, since the captured text is destroyed with `capture`.
    parsed.PrintedDirectly = capture.Printed();
  }
  parsed.Out = out.str();
  parsed.Errors = errors.str();
  return parsed;
}

// Gives the command line as one text to label failures, such as "--numerator 3 song.xrns". Nothing
// is quoted, so an empty argument shows only as a doubled space: {"-o", "", "a.xrns"} becomes "-o
// a.xrns".
std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments)
    text += (text.empty() ? "" : " ") + argument;
  return text;
}

// Each row pairs arguments with the change they should make to default options. Comparing the
// whole object, not one field, also catches an option that disturbs a neighbour. A new option
// needs a row here, and rows in the next test for the values it refuses.
TEST(ParseCommandLine, EachOptionSetsItsFieldAndNothingElse) {
  struct Case {
    std::vector<std::string> Arguments;  // the song follows
    // Applied to default options that already name the song. An empty body states that the
    // arguments leave the defaults as they are, as with "--format lilypond".
    std::function<void(CliOptions&)> Change;
  };
  // The first row has no options at all and so pins the defaults. Values at the ends of a range,
  // such as numerator 16, track 16 or 64 jobs, have to be accepted just like those in the middle.
  const Case cases[] = {
      {{}, [](CliOptions&) {}},
      {{"--numerator", "3"},
       [](CliOptions& o) { o.Settings.TimeSignatureNumerator = 3; }},
      {{"--numerator", "16"},
       [](CliOptions& o) { o.Settings.TimeSignatureNumerator = 16; }},
      {{"--denominator", "8"},
       [](CliOptions& o) { o.Settings.TimeSignatureDenominator = 8; }},
      {{"--line-value", "128"},
       [](CliOptions& o) { o.Settings.LineNoteValue = 128; }},
      {{"--key", "Fis"}, [](CliOptions& o) { o.Settings.KeyName = "Fis"; }},
      {{"--minor"}, [](CliOptions& o) { o.Settings.MajorMode = false; }},
      {{"--flats"}, [](CliOptions& o) { o.Settings.SharpAccidentals = false; }},
      {{"--no-dots"}, [](CliOptions& o) { o.Settings.DottedNotes = false; }},
      {{"--no-ties"}, [](CliOptions& o) { o.Settings.TieNotes = false; }},
      {{"--no-indent"},
       [](CliOptions& o) { o.Settings.IndentFirstBar = false; }},
      {{"--brace"}, [](CliOptions& o) { o.Settings.BraceGroup = true; }},
      {{"--bracket"}, [](CliOptions& o) { o.Settings.BracketGroup = true; }},
      {{"--skip-track", "16"},
       [](CliOptions& o) { o.Tracks[16].Used = false; }},
      {{"--skip-track", "1", "--skip-track", "3"},
       [](CliOptions& o) { o.Tracks[1].Used = o.Tracks[3].Used = false; }},
      {{"--clef", "2=bass"}, [](CliOptions& o) { o.Tracks[2].Clef = 4; }},
      {{"--clef", "1=alto", "--clef", "16=tenor"},
       [](CliOptions& o) {
         // Clefs are stored as numbers: treble 1, alto 2, tenor 3, bass 4. Tracks is indexed by
         // the track number as typed, with no shift to zero, so Tracks[16] must exist. A repeated
         // --clef adds to the earlier one instead of replacing it.
         o.Tracks[1].Clef = 2;
         o.Tracks[16].Clef = 3;
       }},
      {{"--clef", "5=treble"}, [](CliOptions& o) { o.Tracks[5].Clef = 1; }},
      {{"--octave", "5=-3"},
       [](CliOptions& o) { o.Tracks[5].OctaveShift = -3; }},
      {{"--octave", "1=0", "--octave", "16=3"},
       [](CliOptions& o) {
         // An explicit 0 has to be stored as a value of its own: the help text gives 1 as the
         // default shift, so treating 0 as "not given" would leave the track at 1.
         o.Tracks[1].OctaveShift = 0;
         o.Tracks[16].OctaveShift = 3;
       }},
      {{"-o", "out.ly"}, [](CliOptions& o) { o.OutputFile = "out.ly"; }},
      {{"--output", "-"}, [](CliOptions& o) { o.OutputFile = "-"; }},
      {{"--output-dir", "scores"},
       [](CliOptions& o) { o.OutputDirectory = "scores"; }},
      {{"--json"}, [](CliOptions& o) { o.Json = true; }},
      {{"--readable"}, [](CliOptions& o) { o.Readable.Enabled = true; }},
      {{"--beat-rhythm"}, [](CliOptions& o) { o.Readable.BeatRhythm = true; }},
      {{"--readable", "--chords"},
       [](CliOptions& o) { o.Readable.Enabled = o.Readable.Chords = true; }},
      {{"--readable", "--parts"},
       [](CliOptions& o) { o.Readable.Enabled = o.Parts = true; }},
      {{"--readable", "--lead-sheet"},
       [](CliOptions& o) { o.Readable.Enabled = o.Readable.LeadSheet = true; }},
      {{"--drums", "3", "--drums", "5"},
       [](CliOptions& o) {
         // Repeating --drums gathers the tracks; the last one does not win.
         o.Readable.ForceDrums = {3, 5};
       }},
      {{"--no-drums", "2"}, [](CliOptions& o) { o.Readable.NoDrums = {2}; }},
      {{"--inactive-tracks"},
       [](CliOptions& o) { o.Readable.InactiveTracks = true; }},
      {{"--off-columns"}, [](CliOptions& o) { o.Readable.OffColumns = true; }},
      // What the user typed is recorded where a readable score reads the song.
      {{"--readable", "--numerator", "3", "--clef", "2=bass"},
       [](CliOptions& o) {
         // The User... fields are expected only together with a readable score: the rows above
         // with --numerator 3 or --clef 2=bass alone leave them unset.
         o.Readable.Enabled = true;
         o.Readable.UserMeter = true;
         // Holds the number of the track whose clef was typed, not the clef; the clef itself is
         // the 4 stored in Tracks[2] below.
         o.Readable.UserClefs = {2};
         o.Settings.TimeSignatureNumerator = 3;
         o.Tracks[2].Clef = 4;
       }},
      {{"--render"}, [](CliOptions& o) { o.Render = true; }},
      {{"--verify"}, [](CliOptions& o) { o.Verify = true; }},
      {{"--workdir", "work"}, [](CliOptions& o) { o.WorkDirectory = "work"; }},
      // The window's "Also write MusicXML".
      {{"--workdir", "work", "--format", "musicxml"},
       [](CliOptions& o) {
         // Of the formats other than LilyPond, --workdir takes just this one; the table of usage
         // errors has it refuse mxl and midi.
         o.WorkDirectory = "work";
         o.Format = ScoreFormat::MusicXml;
       }},
      {{"--format", "musicxml"},
       [](CliOptions& o) { o.Format = ScoreFormat::MusicXml; }},
      {{"--format", "lilypond"}, [](CliOptions&) {}},
      {{"-o", "out.musicxml"},
       [](CliOptions& o) {
         // Without --format, the ending of the output name picks the format.
         o.OutputFile = "out.musicxml";
         o.Format = ScoreFormat::MusicXml;
       }},
      {{"-o", "Out.XML"},
       [](CliOptions& o) {
         // The ending is matched whatever its case, while the name itself is kept exactly as
         // typed.
         o.OutputFile = "Out.XML";
         o.Format = ScoreFormat::MusicXml;
       }},
      {{"--format", "lilypond", "-o", "odd.xml"},
       [](CliOptions& o) { o.OutputFile = "odd.xml"; }},
      {{"--format", "musicxml", "-o", "-"},
       [](CliOptions& o) {
         // "-" has no ending to go by, so here the format can come only from --format.
         o.OutputFile = "-";
         o.Format = ScoreFormat::MusicXml;
       }},
      {{"--jobs", "3"}, [](CliOptions& o) { o.Jobs = 3; }},
      {{"--timeout", "30"},
       [](CliOptions& o) { o.Timeout = std::chrono::seconds(30); }},
      {{"--timeout", "0"},
       [](CliOptions& o) { o.Timeout = std::chrono::seconds(0); }},
      {{"-j", "1"}, [](CliOptions& o) { o.Jobs = 1; }},
      {{"-j64"}, [](CliOptions& o) { o.Jobs = 64; }},
      {{"--format", "mxl"}, [](CliOptions& o) { o.Format = ScoreFormat::Mxl; }},
      {{"-o", "Out.MXL"},
       [](CliOptions& o) {
         o.OutputFile = "Out.MXL";
         o.Format = ScoreFormat::Mxl;
       }},
      {{"--format", "musicxml", "-o", "plain.mxl"},
       [](CliOptions& o) {
         // An explicit --format beats the ending: this name ends in .mxl and still gets MusicXml,
         // just as odd.xml above stays LilyPond.
         o.OutputFile = "plain.mxl";
         o.Format = ScoreFormat::MusicXml;
       }},
      {{"--format", "mxl", "-o", "-"},
       [](CliOptions& o) {
         o.OutputFile = "-";
         o.Format = ScoreFormat::Mxl;
       }},
      // The song as MIDI takes the readable plan's parts, and its options.
      {{"--format", "midi"},
       [](CliOptions& o) {
         // Enabled is expected although --readable was not typed: choosing MIDI switches it on,
         // and so does a .mid or .midi ending in the rows below.
         o.Format = ScoreFormat::Midi;
         o.Readable.Enabled = true;
       }},
      {{"-o", "Song.MIDI"},
       [](CliOptions& o) {
         o.OutputFile = "Song.MIDI";
         o.Format = ScoreFormat::Midi;
         o.Readable.Enabled = true;
       }},
      {{"-o", "song.mid", "--arrangement", "band.toml", "--verify", "--key",
        "D"},
       [](CliOptions& o) {
         o.OutputFile = "song.mid";
         o.Format = ScoreFormat::Midi;
         o.Readable.Enabled = true;
         o.Readable.ArrangementFile = "band.toml";
         // Since the .mid ending switches Enabled on, --key is recorded as the user's choice too.
         // The row with --key Fis alone sets just KeyName.
         o.Readable.UserKey = true;
         o.Settings.KeyName = "D";
         o.Verify = true;
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.Arguments;
    // The song goes last, after the options, so a row whose final option wrongly swallowed the
    // next argument would fail for want of a song.
    arguments.push_back("song.xrns");
    const std::string name = Joined(arguments);
    const Parsed parsed = Parse(arguments);
    // ASSERT, not EXPECT, because Options is dereferenced below. A refused row therefore ends the
    // whole test, and the rows after it are not tried.
    ASSERT_TRUE(parsed.Result.Options)
        << name << " was refused: " << parsed.Errors;
    // Starts from the same defaults the parser should start from, so a changed default needs no
    // edit here unless a row relies on the old value.
    CliOptions expected;
    expected.Songs = {"song.xrns"};
    c.Change(expected);
    // A failure shows the command line but not which field differs; compare the fields in a
    // debugger or print them to find it.
    EXPECT_TRUE(*parsed.Result.Options == expected) << name;
    EXPECT_EQ(0, parsed.Result.ExitCode) << name;
    // Joining the three texts checks in one step that an accepted command line prints nothing
    // anywhere.
    EXPECT_EQ("", parsed.Out + parsed.Errors + parsed.PrintedDirectly) << name;
  }
}

// Each row is refused for one reason and names the part of the message that must appear. Many rows
// depend on how output paths are worked out, so a change to the naming of scores, lead sheets or
// parts shows here as well.
TEST(ParseCommandLine, UsageErrorsGoToTheErrorStreamWithExitCode2) {
  struct Case {
    std::vector<std::string> Arguments;
    // Searched for anywhere in the text, so a row can leave out what comes before. A phrase ending
    // in a newline also proves that nothing follows, such as a suggestion after --banana.
    const char* Phrase;  // expected in the error text
  };
  // Names that fit a file name, but not with ".midi" or ".ly".
  const std::string longScore = std::string(251, 'm') + ".ly";
  // The song's own name is 253 + 2 = 255 bytes and fits, but swapping ".x" for ".ly" makes 256.
  // Likewise longScore has 251 + 3 = 254 bytes and its ".pdf" 255, so only ".midi" goes over, with
  // 256.
  const std::string longSong = std::string(253, 'm') + ".x";
  // Where two songs collide, the message names the later one first: a.xrns already claims
  // a-lead.ly for its lead sheet when a-lead.xrns wants it for its score. In the lead sheet row
  // with 246 letters, "-lead.midi" adds 10 bytes to reach 256, while "-lead.pdf" stops at 255 and
  // passes. Refused numbers are quoted as typed, so 99999999999 must come back unchanged, not cut
  // to fit an integer.
  const Case cases[] = {
      {{"--render", "-o", longScore, "a.xrns"},
       "m.midi would need a file name of 256 bytes, longer than the 255 a "
       "folder takes (--render)"},
      {{"--output-dir", "s", longSong},
       "m.ly would need a file name of 256 bytes, longer than the 255 a "
       "folder takes\n"},
      {{"--numerator", "1", "a.xrns"}, "--numerator: Value 1 not in range"},
      {{"--numerator", "17", "a.xrns"}, "Value 17 not in range 2 to 16"},
      {{"--denominator", "3", "a.xrns"}, "3 not in {2,4,8,16}"},
      {{"--line-value", "256", "a.xrns"}, "256 not in {2,4,8,16,32,64,128}"},
      {{"--key", "H", "a.xrns"}, "--key: H not in {C,Cis,Ces,"},
      {{"--skip-track", "0", "a.xrns"}, "--skip-track: Value 0 not in range"},
      {{"--skip-track", "17", "a.xrns"}, "Value 17 not in range 1 to 16"},
      {{"--verfy", "a.xrns"}, "unknown option --verfy; did you mean --verify?"},
      {{"--banana", "a.xrns"}, "unknown option --banana\n"},
      {{}, "songs is required"},
      {{"--workdir", "w", "a.xrns", "b.xrns"},
       "--workdir takes exactly one song"},
      {{"--workdir", "w", "--json", "a.xrns"}, "belong to the direct form"},
      {{"-o", "x.ly", "a.xrns", "b.xrns"}, "for 2 songs use --output-dir"},
      {{"-o", "x.ly", "--output-dir", "s", "a.xrns"},
       "--output excludes --output-dir"},
      {{"-o", "-", "--json", "a.xrns"},
       "-o - and --json would both write to standard output"},
      {{"-o", "-", "--render", "a.xrns"}, "--render puts PDF and MIDI"},
      {{"--parts", "a.xrns"},
       "--parts writes the parts of a readable score; add --readable"},
      {{"--readable", "--parts", "--format", "mxl", "a.xrns"},
       "--parts writes LilyPond parts; a MusicXML score holds its parts"},
      {{"--readable", "--parts", "-o", "-", "a.xrns"},
       "--parts puts each part beside the score"},
      {{"--workdir", "w", "--readable", "--parts", "a.xrns"},
       "--verify and --parts belong to the direct form"},
      {{"--output-dir", "s", "one/a.xrns", "two/a.xrns"},
       "would both be written to s/a.ly"},
      {{"--lead-sheet", "a.xrns"},
       "--lead-sheet writes a readable score's melody and chords; add "
       "--readable"},
      {{"--readable", "--lead-sheet", "-o", "-", "a.xrns"},
       "--lead-sheet puts the lead sheet beside the score, which -o - does "
       "not write to a file"},
      // The lead sheet of one song and the score of another.
      {{"--readable", "--lead-sheet", "a.xrns", "a-lead.xrns"},
       "a-lead.xrns and a.xrns would both be written to a-lead.ly"},
      {{"--readable", "--lead-sheet", "-o", "x.musicxml", "x-lead.musicxml"},
       "x-lead.musicxml of x-lead.musicxml would replace the song"},
      {{"--readable", "--lead-sheet", "--render", "-o",
        std::string(246, 'm') + ".ly", "a.xrns"},
       "m-lead.midi would need a file name of 256 bytes, longer than the 255 "
       "a folder takes (--lead-sheet, --render)"},
      {{"--readable", "--parts", "a.xrns", "a-01-Bass.xrns"},
       "a-01-Bass.ly of a-01-Bass.xrns would pass for a part of a.xrns"},
      {{"--render", "-o", "x.ly", "x.midi"},
       "x.midi of x.midi would replace the song x.midi"},
      {{"--render", "--output-dir", "s", "a.xrns", "t/a.pdf"},
       "would both be written to s/a.ly"},
      {{"--brace", "--bracket", "a.xrns"}, "--brace excludes --bracket"},
      {{"--clef", "2=soprano", "a.xrns"},
       "unknown clef \"soprano\" (treble, alto, tenor or bass)"},
      {{"--clef", "17=bass", "a.xrns"}, "track 17 is outside 1 to 16"},
      {{"--clef", "bass", "a.xrns"}, "expected TRACK=VALUE"},
      {{"--octave", "1=4", "a.xrns"}, "shift 4 is outside -3 to 3"},
      {{"--octave", "1=-4", "a.xrns"}, "shift -4 is outside -3 to 3"},
      {{"--octave", "1=up", "a.xrns"}, "\"up\" is not a number"},
      {{"--format", "pdf", "a.xrns"},
       "--format: pdf not in {lilypond,musicxml,mxl,midi}"},
      {{"--format", "musicxml", "--render", "a.xrns"},
       "--render engraves LilyPond scores"},
      {{"-o", "x.mxl", "--render", "a.xrns"},
       "--render engraves LilyPond scores"},
      {{"--workdir", "w", "--format", "mxl", "a.xrns"},
       "mxl belongs to the direct form"},
      {{"--workdir", "w", "--format", "midi", "a.xrns"},
       "midi belongs to the direct form"},
      {{"-o", "x.mid", "--render", "a.xrns"},
       "--render engraves LilyPond scores; MIDI is no score to engrave; with "
       "MIDI use --verify, which holds the file to the song"},
      {{"--format", "midi", "--parts", "a.xrns"},
       "--parts writes LilyPond parts; a MIDI file holds a track for each "
       "part already"},
      {{"-o", "x.mid", "--lead-sheet", "a.xrns"},
       "--lead-sheet writes a score of the melody and its chords; MIDI holds "
       "the song itself, not a score"},
      {{"--format", "musicxml", "--output-dir", "s", "one/a.xrns",
        "two/a.xrns"},
       "would both be written to s/a.musicxml"},
      {{"--jobs", "0", "a.xrns"},
       "--jobs: N must be a whole number from 1 to 256, got \"0\""},
      {{"--jobs", "300", "a.xrns"}, "from 1 to 256, got \"300\""},
      {{"-o", "", "a.xrns"}, "-o needs a name, got an empty one"},
      {{"--output-dir", "", "a.xrns"}, "--output-dir needs a name"},
      {{"--workdir", "", "a.xrns"}, "--workdir needs a name"},
      {{"--timeout", "-1", "a.xrns"}, "--timeout: SECONDS must be a whole"},
      {{"--timeout", "1.5", "a.xrns"}, "got \"1.5\""},
      {{"-j", "-2", "a.xrns"}, "got \"-2\""},
      {{"--jobs", "1.5", "a.xrns"}, "got \"1.5\""},
      {{"--jobs", "two", "a.xrns"}, "got \"two\""},
      {{"--jobs", "99999999999", "a.xrns"}, "got \"99999999999\""},
      {{"-j", "2", "-o", "-", "a.xrns", "b.xrns"},
       "-o names the score of one song; for 2 songs use --output-dir"},
      {{"--format", "mxl", "--output-dir", "s", "one/a.xrns", "two/a.xrns"},
       "would both be written to s/a.mxl"},
  };
  for (const Case& c : cases) {
    const std::string name = Joined(c.Arguments);
    const Parsed parsed = Parse(c.Arguments);
    // Nothing below dereferences Options, so EXPECT is enough and one wrong row does not hide the
    // others.
    EXPECT_FALSE(parsed.Result.Options) << name;
    EXPECT_EQ(2, parsed.Result.ExitCode) << name;
    // find returns npos when the phrase is absent, so an empty error text fails here too.
    EXPECT_NE(std::string::npos, parsed.Errors.find(c.Phrase))
        << name << " wrote: " << parsed.Errors;
    EXPECT_EQ("", parsed.Out + parsed.PrintedDirectly) << name;
  }
}

// Covers a call that would otherwise fail for want of a song, and one where help follows another
// option.
TEST(ParseCommandLine, HelpGoesToTheOutputStreamWithExitCode0) {
  // Help wins over songs missing or given, and over other options.
  const std::vector<std::string> callsForHelp[] = {
      {"--help"}, {"-h"}, {"--readable", "--help", "a.xrns"}};
  for (const auto& arguments : callsForHelp) {
    const std::string name = Joined(arguments);
    const Parsed parsed = Parse(arguments);
    // Empty Options does not by itself mean failure: help and version leave it empty with exit
    // code 0, usage errors with 2. A caller has to stop in both cases and pass the code on.
    EXPECT_FALSE(parsed.Result.Options) << name;
    EXPECT_EQ(0, parsed.Result.ExitCode) << name;
    // The usage line has to be the very first text, with no blank line or program banner above it.
    EXPECT_TRUE(parsed.Out.starts_with(
        "Usage: morvel-convert [OPTION]... SONG.xrns...\n"))
        << name << " wrote: " << parsed.Out;
    EXPECT_EQ("", parsed.Errors + parsed.PrintedDirectly) << name;
  }
}

// Checks the layout by fragments in a fixed order, so descriptions can be reworded freely where a
// fragment stops short of them. Moving an option to another section means moving its fragment too.
TEST(ParseCommandLine, HelpReadsAsTheGnuToolsDo) {
  const std::string help = Parse({"--help"}).Out;
  // Headings in this order, each option on one line: names, the value in
  // capitals, the description in its column.
  const char* inOrder[] = {
      "\nOutput:\n",
      "\n  -o, --output=FILE      the score of the one song;",
      "\n      --json             a report of every song",
      "\nScore:\n",
      "\n      --numerator=N      time signature, top number: 2 to 16 "
      "(default 4)\n",
      "\n      --key=KEY          key of the song: C, Cis, Ces, ... Bes "
      "(default C)\n",
      "\nReadable score:\n",
      "\n      --readable         ",
      "\nTracks:\n",
      "\n      --clef=N=CLEF      clef of track N: treble, alto, tenor or "
      "bass\n",
      "\n      --octave=N=SHIFT   octave shift of track N: -3 to 3 "
      "(default 1)\n",
      "\nChecks:\n",
      "\n      --verify           ",
      "\n      --timeout=SECONDS  stop LilyPond or MuseScore after SECONDS",
      "\nOther:\n",
      "\n  -j, --jobs=N           ",
      "\n  -h, --help             display this help and exit\n",
      "\n      --version          output version information and exit\n",
      "\nExamples:\n",
      "\n    $ morvel-convert --readable song.xrns\n",
      "\n    $ morvel-convert --readable -o song.musicxml song.xrns\n",
      "\n    $ morvel-convert --output-dir scores --verify songs/*.xrns\n",
      "\nExit status:\n",
      "\nEnvironment:\n  LILYPOND_LIBDIR  ",
  };
  // The search resumes at the start of the last match, not past its end, because neighbouring
  // fragments can share a newline: the one closing "\nOutput:\n" also opens the line of -o.
  size_t from = 0;
  for (const char* text : inOrder) {
    const size_t at = help.find(text, from);
    EXPECT_NE(std::string::npos, at) << "missing or out of order: " << text;
    // After a miss the position stays where it was, so a single missing fragment is reported once
    // and does not make those after it fail.
    if (at != std::string::npos) from = at;
  }
  // What CLI11's own layout printed: defaults in brackets, validators,
  // exclusions glued to names.
  for (const char* noise : {"REQUIRED", "=[]", "Excludes", ":INT", "in [",
                            "TEXT", "Option Group", "songs SONG.xrns"})
    EXPECT_EQ(std::string::npos, help.find(noise)) << noise;
  // getline drops the newline, so the limit of 79 is on the visible text, which leaves a column
  // free on a terminal of 80. Length is counted in bytes, so a character outside ASCII would count
  // more than once.
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);)
    EXPECT_LE(line.size(), 79u) << line;
}

// Takes the expected number from kVersion, so a new release needs no edit here as long as the
// number keeps its form.
TEST(ParseCommandLine, VersionGoesToTheOutputStreamWithExitCode0) {
  // regex_match must match the whole text: "1.2" and "1.2.3" pass, while "v1.2" or "1.2-rc" do
  // not. ASSERT stops the test here, as the outputs below are compared with text built from this
  // value.
  ASSERT_TRUE(std::regex_match(std::string(kVersion),
                               std::regex("[0-9]+\\.[0-9]+(\\.[0-9]+)?")))
      << kVersion;
  // Version needs no song, ignores one that is given, and also works after another option.
  const std::vector<std::string> callsForVersion[] = {
      {"--version"},
      {"--version", "a.xrns"},
      {"--numerator", "3", "--version"}};
  for (const auto& arguments : callsForVersion) {
    const std::string name = Joined(arguments);
    const Parsed parsed = Parse(arguments);
    EXPECT_FALSE(parsed.Result.Options) << name;
    EXPECT_EQ(0, parsed.Result.ExitCode) << name;
    EXPECT_EQ(
        "morvel-convert (MORVEL-Converter) " + std::string(kVersion) + "\n",
        parsed.Out)
        << name;
    EXPECT_EQ("", parsed.Errors + parsed.PrintedDirectly) << name;
  }
}

}  // namespace
}  // namespace morvel::cli
