/*
 * Checks the steps around a LilyPond run without starting LilyPond: finding the program, choosing
 * its environment, preparing the folder, moving the results and reading the log. Tests that need
 * files build them in temporary folders and write by hand what LilyPond would have left there.
 * Those for engraving follow the order real callers need: prepare, write the output, move it, then
 * remove the temporaries. Two tests change environment variables of the whole process and put them
 * back before they end.
 */
#include "core/engraving.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/song_builder.h"

namespace morvel {
namespace {

TEST(FirstLilyPondError, FindsTheFirstErrorAndItsPlace) {
  struct Case {
    const char* name;
    const char* log;
    const char* text;  // nullptr: no error
    const char* message;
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
    ASSERT_EQ(c.text != nullptr, error.has_value());
    // A case without an error has null text and message, which must not reach the string
    // comparisons below.
    if (!error) continue;
    EXPECT_EQ(c.text, error->Text);
    EXPECT_EQ(c.message, error->Message);
    EXPECT_EQ(c.line, error->Line);
    EXPECT_EQ(c.column, error->Column);
  }
}

// LILYPOND_LIBDIR is set only where one folder of compiled Scheme files
// matches the one version of LilyPond's data beside the program.
TEST(LilyPondEnvironment, NamesTheOneFolderOfCompiledFiles) {
  // A value already set makes the function return nothing, so the cases that expect a folder would
  // fail. Skipping also means the unsetenv below restores the state the test began with.
  if (std::getenv("LILYPOND_LIBDIR") != nullptr)
    GTEST_SKIP() << "LILYPOND_LIBDIR is set here";
  struct Case {
    const char* name;
    std::vector<const char*> folders;  // under the prefix
    const char* libdir;                // nullptr: nothing set
  };
  const Case cases[] = {
      {"Debian's layout",
       {"share/lilypond/2.24.1",
        "lib/x86_64-linux-gnu/lilypond/2.24.1/ccache/lily"},
       "lib/x86_64-linux-gnu/lilypond/2.24.1"},
      {"without an architecture",
       {"share/lilypond/2.25.0", "lib/lilypond/2.25.0/ccache/lily"},
       "lib/lilypond/2.25.0"},
      {"compiled files of another version",
       {"share/lilypond/2.24.1", "lib/lilypond/2.22.0/ccache/lily"},
       nullptr},
      {"two versions of data",
       {"share/lilypond/2.24.1", "share/lilypond/2.25.0",
        "lib/lilypond/2.24.1/ccache/lily"},
       nullptr},
      {"two folders of compiled files",
       {"share/lilypond/2.24.1", "lib/lilypond/2.24.1/ccache/lily",
        "lib/x86_64-linux-gnu/lilypond/2.24.1/ccache/lily"},
       nullptr},
      {"no compiled files",
       {"share/lilypond/2.24.1", "lib/lilypond/2.24.1"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new prefix for each case, because the function counts the folders it finds: a version left
    // by an earlier case would turn one match into two.
    const test::TempDir prefix;
    for (const char* folder : c.folders)
      std::filesystem::create_directories(prefix.Path() / folder);
    std::filesystem::create_directories(prefix.Path() / "bin");
    const std::filesystem::path lilypond = prefix.Path() / "bin" / "lilypond";
    // The program is never started, but it must exist: the prefix is found by resolving its path
    // and going up two levels, from bin/lilypond to the folder holding share and lib.
    test::WriteFile(lilypond, "#!/bin/sh\n");
    // The function builds its answer from the resolved program path, so the expected folder is
    // resolved too; otherwise a temporary folder reached through a link would compare unequal.
    const std::vector<std::string> expected =
        c.libdir == nullptr
            ? std::vector<std::string>{}
            : std::vector<std::string>{
                  "LILYPOND_LIBDIR=" +
                  std::filesystem::canonical(prefix.Path() / c.libdir)
                      .string()};
    EXPECT_EQ(expected, LilyPondEnvironment(lilypond.string()));
    if (c.libdir == nullptr) continue;
    // The user's own choice stands.
    ::setenv("LILYPOND_LIBDIR", "/mine", 1);
    EXPECT_TRUE(LilyPondEnvironment(lilypond.string()).empty());
    ::unsetenv("LILYPOND_LIBDIR");
  }
  // A program path that can't be resolved gives no variables rather than an exception.
  EXPECT_TRUE(LilyPondEnvironment("/nonexistent/bin/lilypond").empty());
}

// Blank lines of the log don't count, so a log of only those with no failure means success. An
// exit status is reported only when the log gives no reason, while a killed run puts its failure
// ahead of the log's lines.
TEST(EngravingProblems, AreTheLogLinesOrHowLilyPondEnded) {
  EXPECT_TRUE(EngravingProblems("", false, "\n  \n").empty());
  EXPECT_EQ(std::vector<std::string>{"x.ly:1:1: error: bad"},
            EngravingProblems("", false, "x.ly:1:1: error: bad\n\n"));
  EXPECT_EQ(std::vector<std::string>{"lilypond ended with status 1"},
            EngravingProblems("lilypond ended with status 1", false, ""));
  // A crash or a time limit is named even when LilyPond logged something.
  EXPECT_EQ((std::vector<std::string>{"lilypond was killed by signal 8",
                                      "Floating point exception"}),
            EngravingProblems("lilypond was killed by signal 8", true,
                              "Floating point exception\n"));
}

TEST(EngravingPlace, HandsLilyPondOnlyNamesOfOurOwn) {
  test::TempDir dir;
  // Names that would be read as options, be split at a space or line break, or aren't valid UTF-8.
  // All end in ".ly", which the base name computed below relies on.
  const std::string hostile[] = {"-e(system \"touch PWNED\").ly",
                                 "--output=x.ly", "with space.ly",
                                 "new\nline.ly", "bad\xFFname.ly"};
  for (const std::string& name : hostile) {
    SCOPED_TRACE(name);
    const std::string score = (dir.Path() / name).string();
    test::WriteFile(score, "{ c4 }\n");
    EngravingPlace place = PrepareEngraving(score);
    const std::vector<std::string> arguments = EngravingArguments(place, false);
    // Fatal on a mismatch, since the lines below index all four arguments.
    ASSERT_EQ(4u, arguments.size());
    EXPECT_EQ("--loglevel=ERROR", arguments[0]);
    EXPECT_EQ("-o", arguments[1]);
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(0u, arguments[2].rfind("./.morvel-", 0)) << arguments[2];
    EXPECT_EQ(arguments[2] + ".ly", arguments[3]);
    // The argument is relative to the score's folder, LilyPond's working directory. Reading it
    // from there follows the link and must yield the score's own text.
    EXPECT_EQ("{ c4 }\n", test::ReadFile(std::filesystem::path(place.Folder) /
                                         arguments[3]));
    EXPECT_EQ(score + ":2:1: error: x",
              WithScoreName(arguments[3] + ":2:1: error: x", place));
    // What LilyPond writes moves to the score's own names.
    test::WriteFile(place.Base + ".pdf", "%PDF");
    // Not the exact name ".midi", so the move passes over it and the removal must find it by
    // listing the folder. A missing MIDI file is no failure when the PDF is there.
    test::WriteFile(place.Base + ".midi.123", "half");
    // LilyPond's own scratch file goes with ours.
    test::WriteFile(std::filesystem::path(place.Base).parent_path() /
                        "lilypond-tmp-1234567.pdf",
                    "");
    EXPECT_EQ(std::nullopt, MoveEngravingIntoPlace(place, false));
    RemoveEngravingTemporaries(place);
    const std::string base = score.substr(0, score.size() - 3);
    EXPECT_EQ("%PDF", test::ReadFile(base + ".pdf"));
    std::filesystem::remove(base + ".pdf");
    std::filesystem::remove(score);
  }
  // The loop deleted each score and PDF itself, so anything still here would be a leftover of the
  // engraving folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// Links at the PDF's and MIDI file's names: replaced in a folder of the
// program's own, written through beside a score the user named, where the
// file led to may lie on another file system (/dev/shm, when it is one) and
// a link to a device is refused, the link kept.
TEST(MoveEngravingIntoPlace, ReplacesOrWritesThroughLinks) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  std::string shared = "/dev/shm/morvel-engraving-test-XXXXXX";
  // mkdtemp writes the final name into `shared` itself. Where it fails, the targets lie in the
  // test's own folder and the cases still run, only without a second file system.
  const bool otherSystem = ::mkdtemp(shared.data()) != nullptr;
  const fs::path elsewhere = otherSystem ? fs::path(shared) : dir.Path();
  struct Case {
    const char* Name;
    LinkPolicy Links;
    std::string MidiLink;
    std::optional<std::string> Why;
    bool LinksKept;
  };
  const Case cases[] = {
      {"the window's folder", LinkPolicy::Replace,
       (elsewhere / "real.midi").string(), std::nullopt, false},
      {"a named score", LinkPolicy::WriteThrough,
       (elsewhere / "real.midi").string(), std::nullopt, true},
      {"a link to a device", LinkPolicy::WriteThrough, "/dev/null",
       "cannot replace /dev/null: it is a device, not a regular file", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path score = dir.Path() / "song.ly";
    test::WriteFile(score, "{ c4 }\n");
    // Written anew for each case, so that "old" found afterwards proves this case left the target
    // alone.
    test::WriteFile(elsewhere / "real.pdf", "old");
    test::WriteFile(elsewhere / "real.midi", "old");
    fs::create_symlink(elsewhere / "real.pdf", dir.Path() / "song.pdf");
    fs::create_symlink(c.MidiLink, dir.Path() / "song.midi");
    EngravingPlace place = PrepareEngraving(score.string());
    test::WriteFile(place.Base + ".pdf", "%PDF");
    test::WriteFile(place.Base + ".midi", "MThd");
    // The PDF moves before the MIDI file, so in the device case it is already written through when
    // the MIDI link is refused. That is why the PDF is checked in every case and the MIDI file
    // only on success.
    EXPECT_EQ(c.Why, MoveEngravingIntoPlace(place, false, c.Links));
    RemoveEngravingTemporaries(place);
    EXPECT_EQ(c.LinksKept, fs::is_symlink(dir.Path() / "song.pdf"));
    EXPECT_EQ(c.LinksKept, fs::is_symlink(dir.Path() / "song.midi"));
    EXPECT_EQ("%PDF", test::ReadFile(dir.Path() / "song.pdf"));
    if (!c.Why) {
      EXPECT_EQ("MThd", test::ReadFile(dir.Path() / "song.midi"));
    }
    // Replacing a link leaves the file it led to as it was; writing through changes that file.
    EXPECT_EQ(c.LinksKept ? "%PDF" : "old",
              test::ReadFile(elsewhere / "real.pdf"));
    // Removing a link deletes the link and not its target, so /dev/null is untouched and the real
    // files are removed separately.
    for (const char* name : {"song.ly", "song.pdf", "song.midi"})
      fs::remove(dir.Path() / name);
    fs::remove(elsewhere / "real.pdf");
    fs::remove(elsewhere / "real.midi");
  }
  if (otherSystem) fs::remove_all(shared);
}

// The required output is looked for before anything is moved, so the same place can be asked
// twice: first for a PDF, then for MIDI alone.
TEST(MoveEngravingIntoPlace, NamesTheFileLilyPondDidNotWrite) {
  test::TempDir dir;
  const std::string score = (dir.Path() / "song.ly").string();
  test::WriteFile(score, "{ c4 }\n");
  EngravingPlace place = PrepareEngraving(score);
  EXPECT_EQ("LilyPond ended without writing a PDF",
            MoveEngravingIntoPlace(place, false).value_or(""));
  EXPECT_EQ("LilyPond ended without writing a MIDI file",
            MoveEngravingIntoPlace(place, true).value_or(""));
  RemoveEngravingTemporaries(place);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "song.pdf"));
}

TEST(FindProgramOnPath, TakesTheFirstRunnableOne) {
  test::TempDir dir;
  // Both folders hold a file of the right name, but only the second is made executable below. The
  // search must pass over a folder that doesn't exist and a file it can't run.
  for (const char* folder : {"plain", "runnable"}) {
    std::filesystem::create_directory(dir.Path() / folder);
    test::WriteFile(dir.Path() / folder / "tool", "#!/bin/sh\n");
  }
  ::chmod((dir.Path() / "runnable" / "tool").c_str(), 0755);
  const char* saved = std::getenv("PATH");
  // Copied because setenv may invalidate the pointer getenv returned.
  const std::string oldPath = saved ? saved : "";
  const std::string path = (dir.Path() / "missing").string() + ":" +
                           (dir.Path() / "plain").string() + ":" +
                           (dir.Path() / "runnable").string();
  ::setenv("PATH", path.c_str(), 1);
  // Both searches finish before PATH is restored, and the checks come after, so a failed one can't
  // leave the changed PATH behind.
  const auto found = FindProgramOnPath("tool");
  const auto missing = FindProgramOnPath("other");
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ((dir.Path() / "runnable" / "tool").string(), found.value_or(""));
  EXPECT_FALSE(missing.has_value());
}

}  // namespace
}  // namespace morvel
