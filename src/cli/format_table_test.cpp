// The command line asks the format table, and nothing else, what a format
// takes: a format known to this test alone (an ABC stub) is named, chosen
// by its ending, listed by --help and refused by --render, --verify,
// --parts and --workdir as its row says.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "cli/options.h"

namespace morvel::cli {
namespace {

// The cast makes a format value without adding an enumerator, so the shipped list of formats stays
// as it is while these tests have a row of their own.
constexpr ScoreFormat kAbc = static_cast<ScoreFormat>(100);

// Leaves its score, measures and last string unused and writes one fixed line; it gives the row a
// writer of the right signature, and no test here compares its output.
void WriteAbc(const music::Score&, const music::PartMeasures&,
              std::ostream& out, const std::string&) {
  out << "X:1\n";
}

// Only the player and the two refusal texts differ between the tables below. An empty text refuses
// nothing: kPlayed passes "" for both, and its --parts and --workdir cases are taken.
constexpr FormatRow AbcRow(ScorePlayer player, std::string_view noParts,
                           std::string_view noWorkDirectory) {
  return {.Format = kAbc,
          .Name = "abc",
          .Title = "ABC",
          .Note = "a tune",
          .Ending = ".abc",
          .OtherEnding = "",
          .Writer = ScoreWriter::LilyPond,
          .Render = &WriteAbc,
          .Play = nullptr,
          .OctavesZeroToNine = false,
          .Container = false,
          .Binary = "",
          .Player = player,
          .Engraved = false,
          .NoParts = noParts,
          .BuildAhead = false,
          .WriteBehind = false,
          .NoWorkDirectory = noWorkDirectory};
}

// Nothing plays it, it holds one tune, and the window does not write it.
constexpr std::array<FormatRow, 2> kUnplayed = {
    kScoreFormats[0], AbcRow(ScorePlayer::None, "an ABC tune has no parts",
                             "abc is for the direct form")};
// MuseScore plays it, --parts writes its parts, and --workdir writes it.
constexpr std::array<FormatRow, 2> kPlayed = {
    kScoreFormats[0], AbcRow(ScorePlayer::MuseScore, "", "")};

struct Parsed {
  ParseResult Result;
  std::string Out;
  std::string Errors;
};

// Runs the parser on one line of arguments, split at white space, so an argument cannot hold a
// space and quotes mean nothing. The program name goes first, where a parser expects argv[0]:
// "--format abc a.xrns" becomes four words.
Parsed Parse(const std::string& arguments, FormatTable formats) {
  std::vector<std::string> words = {"morvel-convert"};
  std::istringstream split(arguments);
  for (std::string word; split >> word;) words.push_back(word);
  // The pointers lead into the strings of `words`, so that vector must be complete before this and
  // stay unchanged until the parser returns.
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  std::ostringstream out, errors;
  Parsed parsed;
  parsed.Result = ParseCommandLine(static_cast<int>(argv.size()), argv.data(),
                                   out, errors, formats);
  parsed.Out = out.str();
  parsed.Errors = errors.str();
  return parsed;
}

TEST(FormatTable, OptionsChooseAmongTheTablesRows) {
  struct Case {
    const char* Arguments;
    ScoreFormat Format;
  };
  // Endings match in either case, and an explicit --format wins over the ending. The last case is
  // taken although nothing plays ABC here, because the LilyPond row that is chosen decides.
  const Case cases[] = {
      {"--format abc a.xrns", kAbc},
      {"-o tune.abc a.xrns", kAbc},
      {"-o TUNE.ABC a.xrns", kAbc},
      {"--format lilypond -o tune.abc a.xrns", ScoreFormat::LilyPond},
      // A format the table does not hold is not asked for by its ending.
      {"-o tune.musicxml a.xrns", ScoreFormat::LilyPond},
      {"--format lilypond --render --verify a.xrns", ScoreFormat::LilyPond},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(c.Arguments, kUnplayed);
    // ASSERT rather than EXPECT, since the next line dereferences Options; a refused case
    // therefore ends the whole test, and the cases after it do not run.
    ASSERT_TRUE(parsed.Result.Options) << c.Arguments << ": " << parsed.Errors;
    EXPECT_EQ(c.Format, parsed.Result.Options->Format) << c.Arguments;
  }
}

TEST(FormatTable, OptionsRefuseWhatTheRowRefuses) {
  struct Case {
    const char* Arguments;
    // Each case names its table since the same words can go both ways: "--format abc --verify
    // a.xrns" is refused with kUnplayed and taken with kPlayed.
    FormatTable Formats;
    const char* Error;  // "" when the options are taken
  };
  const Case cases[] = {
      {"--format abc --render a.xrns", kUnplayed,
       "--render engraves LilyPond scores; it does not engrave ABC"},
      {"--format abc --verify a.xrns", kUnplayed,
       "--verify compares a score's MIDI with the song, but no program plays "
       "ABC into MIDI"},
      {"--readable --parts -o t.abc a.xrns", kUnplayed,
       "--parts writes LilyPond parts; an ABC tune has no parts"},
      {"--format musicxml a.xrns", kUnplayed,
       "--format: musicxml not in {lilypond,abc}"},
      {"--format abc --render a.xrns", kPlayed,
       "--render engraves LilyPond scores; with ABC use --verify, which "
       "plays the score through MuseScore"},
      {"--format abc --workdir w a.xrns", kUnplayed,
       "--workdir writes what the window writes: the LilyPond score, with "
       "--format musicxml MusicXML beside it; abc is for the direct form"},
      {"--format abc --verify a.xrns", kPlayed, ""},
      {"--format abc --workdir w a.xrns", kPlayed, ""},
      {"--format abc --readable --parts a.xrns", kPlayed, ""},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(c.Arguments, c.Formats);
    const std::string error = c.Error;
    // A refusal must leave Options empty and give exit code 2, a taken line must fill it and give
    // 0. Both are checked so that neither can change alone.
    EXPECT_EQ(error.empty(), parsed.Result.Options.has_value())
        << c.Arguments << ": " << parsed.Errors;
    EXPECT_EQ(error.empty() ? 0 : 2, parsed.Result.ExitCode) << c.Arguments;
    if (!error.empty()) {
      // Looks for the message within the error output, so text around it may change without
      // failing the case.
      EXPECT_NE(std::string::npos, parsed.Errors.find(error))
          << c.Arguments << " wrote: " << parsed.Errors;
    }
  }
}

TEST(FormatTable, HelpListsTheTablesFormats) {
  // The newline right after the note shows that nothing follows the last format. In the second
  // list "midi" ends exactly at column 79 (25 before the description, 54 in it), so the note wraps
  // to the next line.
  EXPECT_NE(std::string::npos,
            Parse("--help", kUnplayed)
                .Out.find("--format=FORMAT    lilypond (default) or abc "
                          "(a tune)\n"));
  EXPECT_NE(std::string::npos,
            Parse("--help", kScoreFormats)
                .Out.find("--format=FORMAT    lilypond (default), musicxml, "
                          "mxl (compressed) or midi\n"
                          "                         (the song as it "
                          "plays)\n"));
}

}  // namespace
}  // namespace morvel::cli
