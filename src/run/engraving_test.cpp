/*
 * Checks how LilyPond's log, arguments and program path are handled, mostly on fixed strings. One
 * test goes further and engraves a real cut-down score, and is skipped where LilyPond is not
 * installed. The PATH test changes the environment of the whole test process and puts it back
 * before it checks its results.
 */
#include "run/engraving.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "run/pipeline.h"
#include "support/lilypond.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

// Each case is one log and the error expected from it. The first log holds three error lines and
// only the first may come back; the third starts with a blank line and ends in a carriage return,
// neither of which may show in the text.
TEST(FirstLilyPondError, FindsTheFirstErrorAndItsPlace) {
  struct Case {
    const char* name;
    const char* log;
    const char* text;  // nullptr: no error
    const char* message;
    // Both numbers are empty where the error names no place, or where its place does not parse, as
    // with "score.ly:x:2".
    std::optional<int> line;
    std::optional<int> column;
  };
  const Case cases[] = {
      {"score error",
       "score.ly:3:6: error: unknown escaped string: `\\foo'\n"
       "  f4 \n     \\foo g\n"
       "score.ly:3:6: error: string outside of text script\n"
       "fatal error: failed files: \"score.ly\"\n",
       "score.ly:3:6: error: unknown escaped string: `\\foo'",
       "unknown escaped string: `\\foo'", 3, 6},
      {"colon in the folder name",
       "/tmp/a:b/score.ly:12:1: error: syntax error\n",
       "/tmp/a:b/score.ly:12:1: error: syntax error", "syntax error", 12, 1},
      {"placeless fatal error", "\nfatal error: failed files: \"x.ly\"\r\n",
       "fatal error: failed files: \"x.ly\"", "failed files: \"x.ly\"",
       std::nullopt, std::nullopt},
      {"numbers that are not numbers", "score.ly:x:2: error: odd\n",
       "score.ly:x:2: error: odd", "odd", std::nullopt, std::nullopt},
      {"warnings only", "score.ly:1:1: warning: no \\version\n", nullptr,
       nullptr, std::nullopt, std::nullopt},
      {"empty log", "", nullptr, nullptr, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<LilyPondError> error = FirstLilyPondError(c.log);
    // Checks first that an error is found exactly where one is expected; the `continue` below then
    // skips the cases without one, whose text and message are null.
    ASSERT_EQ(c.text != nullptr, error.has_value());
    if (!error) continue;
    EXPECT_EQ(c.text, error->Text);
    EXPECT_EQ(c.message, error->Message);
    EXPECT_EQ(c.line, error->Line);
    EXPECT_EQ(c.column, error->Column);
  }
}

// The three outcomes in turn: blank lines with status 0 are a success, an error line counts even
// though the status is 0, and a failing status with an empty log is reported itself.
TEST(EngravingProblems, AreTheLogLinesOrTheStatus) {
  EXPECT_TRUE(EngravingProblems(0, "\n  \n").empty());
  EXPECT_EQ(std::vector<std::string>{"x.ly:1:1: error: bad"},
            EngravingProblems(0, "x.ly:1:1: error: bad\n\n"));
  EXPECT_EQ(std::vector<std::string>{"lilypond ended with status 1"},
            EngravingProblems(1, ""));
}

// The two lists differ only in the switch that leaves out the pages; the output base and the score
// keep their order at the end.
TEST(EngravingArguments, WriteBesideTheBaseAndLogErrorsOnly) {
  EXPECT_EQ((std::vector<std::string>{"--loglevel=ERROR", "-o", "/d/.base",
                                      "/d/song.ly"}),
            EngravingArguments("/d/song.ly", "/d/.base", false));
  EXPECT_EQ((std::vector<std::string>{"--loglevel=ERROR", "-dno-print-pages",
                                      "-o", "/d/.base", "/d/song.ly"}),
            EngravingArguments("/d/song.ly", "/d/.base", true));
}

// The length has to stand before the score, on a line of its own after the version, and the
// score's text follows unchanged.
TEST(FirstPageScore, PutsTheLengthBeforeTheScore) {
  EXPECT_EQ("\\version \"2.24.0\"\nshowFirstLength = R1*16\n\\score { c }\n",
            FirstPageScore("\\score { c }\n", 16));
}

// Proves that the cut score is valid LilyPond, which comparing strings cannot show. It passes when
// the program exits with 0 and leaves a PDF.
TEST(FirstPageScore, EngravesTheOpeningOfAWindowsScore) {
  if (!test::LilyPondAvailable()) GTEST_SKIP() << "LilyPond is not installed";
  // Forty bars of four staves, each bar its own sequence entry.
  std::vector<test::FixtureTrack> tracks(4);
  for (size_t t = 0; t < tracks.size(); ++t)
    tracks[t].Rows = {{0, {"C-4"}}, {4, {"E-3"}}, {8, {"G-4"}}};
  ReadableRequest readable;
  // Default and readable scores are written differently, so both are cut and engraved.
  for (const bool enabled : {false, true}) {
    SCOPED_TRACE(enabled ? "readable" : "default");
    readable.Enabled = enabled;
    const RunChoices choices = OpenRun({}, {}, readable).Choices;
    // The full score's text is thrown away: the conversion is run for its model, settings and
    // plan, which OpeningBarsScore needs below.
    std::ostringstream ignored;
    // The song is one pattern of 16 rows played forty times, as the sequence of forty zeros says.
    ConversionResult full = ConvertDocument(
        test::MakeSongDocument({{16, tracks}}, std::vector<int>(40, 0)),
        choices, {2026, "12/16/26"},
        {"memory", [&ignored]() -> std::ostream& { return ignored; }});
    test::TempDir dir;
    test::WriteFile(
        dir.Path() / "first.ly",
        FirstPageScore(
            OpeningBarsScore(std::move(full.Model), choices, full.Settings,
                             full.Readable, {2026, "12/16/26"}, 8),
            kFirstPageWholeNotes));
    const test::EngraveResult engraved =
        test::Engrave(dir.Path() / "first.ly", dir.Path());
    EXPECT_EQ(0, engraved.ExitCode) << engraved.Log;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "first.pdf"))
        << engraved.Log;
  }
}

// The search has to pass a folder that does not exist and a file without the right to run before
// it reaches the one that counts.
TEST(FindProgramOnPath, TakesTheFirstRunnableOne) {
  test::TempDir dir;
  // Both folders get the same file; only the one in "runnable" is then made executable, so the
  // permission alone decides.
  for (const char* folder : {"plain", "runnable"}) {
    std::filesystem::create_directory(dir.Path() / folder);
    test::WriteFile(dir.Path() / folder / "tool", "#!/bin/sh\n");
  }
  ::chmod((dir.Path() / "runnable" / "tool").c_str(), 0755);
  const char* saved = std::getenv("PATH");
  // The value is copied because the pointer from getenv may no longer hold once setenv has
  // replaced the variable.
  const std::string oldPath = saved ? saved : "";
  const std::string path = (dir.Path() / "missing").string() + ":" +
                           (dir.Path() / "plain").string() + ":" +
                           (dir.Path() / "runnable").string();
  ::setenv("PATH", path.c_str(), 1);
  // Both searches run before PATH is restored, and the checks come after, so a failing check
  // cannot leave the changed PATH to later tests.
  const auto found = FindProgramOnPath("tool");
  const auto missing = FindProgramOnPath("other");
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ((dir.Path() / "runnable" / "tool").string(), found.value_or(""));
  EXPECT_FALSE(missing.has_value());
}

}  // namespace
}  // namespace morvel
