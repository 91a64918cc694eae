// Direct mode writes the very bytes the window's run writes, where it is
// told to, and never a half score.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli_test_helpers.h"
#include "core/messages.h"

namespace morvel::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace test;

std::string SmallSong() { return OneTrackSong({{0, {"C-4"}}, {8, {"E-4"}}}); }

TEST(DirectMode, WritesTheScoreWhereItIsTold) {
  TempDir dir;
  const fs::path song = dir.Path() / "tune.xrns";
  WriteSong(song, SmallSong());
  struct Case {
    std::string Arguments;
    fs::path Score;
  };
  const Case cases[] = {
      {Quoted(song), dir.Path() / "tune.ly"},
      {"-o " + Quoted(dir.Path() / "named.ly") + " " + Quoted(song),
       dir.Path() / "named.ly"},
      {"--output-dir " + Quoted(dir.Path() / "new" / "scores") + " " +
           Quoted(song),
       dir.Path() / "new" / "scores" / "tune.ly"},
  };
  const ProgramRun toStdout = RunConvert("-o - " + Quoted(song));
  ASSERT_EQ(0, toStdout.ExitCode) << toStdout.Errors;
  EXPECT_THAT(toStdout.Out, HasSubstr("   c2 e |\n"));
  EXPECT_THAT(toStdout.Errors,
              HasSubstr("tune.xrns -> standard output: 1 voice"));
  for (const Case& c : cases) {
    const ProgramRun run = RunConvert(c.Arguments);
    EXPECT_EQ(0, run.ExitCode) << c.Arguments << run.Errors;
    EXPECT_THAT(run.Out, HasSubstr("tune.xrns -> " + c.Score.string() +
                                   ": 1 voice, 1 bars, 2 notes"));
    EXPECT_EQ(toStdout.Out, ReadFile(c.Score)) << c.Arguments;
  }
  // Nothing unpacked beside the song.
  EXPECT_EQ("named.ly new tune.ly tune.xrns", Listing(dir.Path()));
}

TEST(DirectMode, LeavesNoHalfScoreWhenTheTargetCannotBeReplaced) {
  TempDir dir;
  WriteSong(dir.Path() / "tune.xrns", SmallSong());
  fs::create_directory(dir.Path() /
                       "tune.ly");  // a directory cannot be replaced
  const ProgramRun run = RunConvert(Quoted(dir.Path() / "tune.xrns"));
  EXPECT_EQ(3, run.ExitCode);
  EXPECT_THAT(run.Errors,
              HasSubstr("cannot replace " + (dir.Path() / "tune.ly").string()));
  EXPECT_EQ("tune.ly tune.xrns", Listing(dir.Path()));
}

TEST(DirectMode, ReadableScoresNameTheirStaves) {
  TempDir dir;
  const fs::path song = dir.Path() / "tune.xrns";
  WriteSong(song, SmallSong());
  const ProgramRun text = RunConvert("--readable -o - " + Quoted(song));
  ASSERT_EQ(0, text.ExitCode) << text.Errors;
  EXPECT_THAT(text.Out, HasSubstr("\\version \"2.24.0\"\n"));
  EXPECT_THAT(text.Out, HasSubstr("  title = \"tune\"\n"));
  EXPECT_THAT(text.Out, HasSubstr("   c'2 e' |\n"));
  EXPECT_THAT(text.Errors, HasSubstr("  staves: 1 Piano\n"));
  const ProgramRun json =
      RunConvert("--readable --json --output-dir " +
                 Quoted(dir.Path() / "out") + " " + Quoted(song));
  EXPECT_THAT(json.Out,
              HasSubstr("\"staves\": [{\"track\": 1, \"name\": \"Piano\", "
                        "\"tracks\": [1]}]"));
  // The default score names no staves.
  EXPECT_THAT(RunConvert("--json -o " + Quoted(dir.Path() / "d.ly") + " " +
                         Quoted(song))
                  .Out,
              Not(HasSubstr("staves")));
}

TEST(DirectMode, ReadsTheSameDocumentAsTheWorkDirectoryRun) {
  // Two spellings of the song document, each holding another song; the
  // first one in the archive is not Renoise's own name.
  TempDir dir;
  const fs::path song = dir.Path() / "twice.xrns";
  WriteZip(song, {{"SONG.XML", OneTrackSong({{0, {"C-4"}}})},
                  {"Song.xml", OneTrackSong({{0, {"G-4"}}})}});
  const ProgramRun direct = RunConvert("-o - " + Quoted(song));
  const ProgramRun work = RunConvert(
      "--workdir " + Quoted(dir.Path() / "work") + " " + Quoted(song));
  ASSERT_EQ(0, direct.ExitCode) << direct.Errors;
  ASSERT_EQ(0, work.ExitCode) << work.Errors;
  EXPECT_THAT(direct.Out, HasSubstr("   g1 |\n"));
  EXPECT_EQ(direct.Out,
            ReadFile(dir.Path() / "work" / std::string(kScoreFileName)));
}

// The window's run takes the score choices the direct form takes: the
// readable score with its drum and rhythm switches, and MusicXML beside the
// LilyPond score as the window's "Also write MusicXML" writes it. It once
// wrote the default score whatever was asked.
TEST(DirectMode, TheWorkDirectoryRunHonoursTheScoreChoices) {
  TempDir dir;
  const fs::path song = dir.Path() / "tune.xrns";
  SongHead head;
  head.Tracks = {"Drums", "Lead"};
  // A sixteenth, then a note across the first beat: spelled against the beat
  // only with --beat-rhythm.
  WriteSong(
      song,
      SongWithHead(head,
                   {FixtureTrack{{{0, {"C-4"}}}},
                    FixtureTrack{{{0, {"C-4"}}, {1, {"D-4"}}, {8, {"E-4"}}}}}));
  struct Case {
    std::string Choices;
    const char* Shows;      // in the LilyPond score, proof the choice took hold
    bool MusicXml = false;  // --format musicxml: the window's MusicXML too
  };
  const Case cases[] = {
      {"", "   c16 d4.. e2 |\n"},
      {"--beat-rhythm", "   c16 d8.~d4 e2 |\n"},
      {"--readable", "\\new DrumStaff \\with { instrumentName = \"Drums\""},
      {"--readable --no-drums 1",
       "\\new Staff \\with { instrumentName = \"Drums\""},
      // Both tracks are drums now: one kit, the lead's notes its hands.
      {"--readable --drums 2", "   << { tommh16 tomh8. r4 cymch r }"},
      {"", "   c16 d4.. e2 |\n", true},
      {"--readable", "\\new DrumStaff", true},
  };
  for (const Case& c : cases) {
    const std::string format = c.MusicXml ? " --format musicxml" : "";
    SCOPED_TRACE(c.Choices + format);
    const fs::path work = dir.Path() / "work";
    fs::remove_all(work);
    const ProgramRun run = RunConvert(c.Choices + format + " --workdir " +
                                      Quoted(work) + " " + Quoted(song));
    ASSERT_EQ(0, run.ExitCode) << run.Errors;
    const std::string score = ReadFile(work / std::string(kScoreFileName));
    EXPECT_EQ(RunConvert(c.Choices + " -o - " + Quoted(song)).Out, score);
    EXPECT_THAT(score, HasSubstr(c.Shows));
    const fs::path musicXml = work / std::string(kMusicXmlFileName);
    ASSERT_EQ(c.MusicXml, fs::exists(musicXml));
    if (c.MusicXml) {
      EXPECT_EQ(RunConvert(c.Choices + format + " -o - " + Quoted(song)).Out,
                ReadFile(musicXml));
    }
  }
}

TEST(DirectMode, AFailedRunKeepsTheEarlierScoreInEveryMode) {
  TempDir dir;
  const fs::path song = dir.Path() / "tune.xrns";
  WriteSong(song, OneTrackSong({{0, {"C-4"}}, {-7, {"E-4"}}}));
  const fs::path work = dir.Path() / "work";
  fs::create_directory(work);
  const std::pair<std::string, fs::path> cases[] = {
      {Quoted(song), dir.Path() / "tune.ly"},
      {"--workdir " + Quoted(work) + " " + Quoted(song),
       work / std::string(kScoreFileName)},
  };
  for (const auto& [arguments, score] : cases) {
    WriteFile(score, "earlier score");
    const ProgramRun run = RunConvert(arguments);
    EXPECT_EQ(3, run.ExitCode) << arguments;
    EXPECT_THAT(run.Errors, HasSubstr("negative line index")) << arguments;
    EXPECT_EQ("earlier score", ReadFile(score)) << arguments;
  }
  EXPECT_EQ("tune.ly tune.xrns work", Listing(dir.Path()));
  EXPECT_EQ(std::string(kScoreFileName), Listing(work));
}

// A message of two lines reads as two: the second stands indented under
// the first, not as an escaped line break.
TEST(DirectMode, ShowsAMessageOfTwoLinesAsTwoLines) {
  TempDir dir;
  const fs::path song = dir.Path() / "tune.xrns";
  WriteSong(song, OneTrackSong({{0, {"C-4"}}}));
  const ProgramRun run = RunConvert(
      "--line-value 4 --denominator 16 --numerator 2 " + Quoted(song));
  EXPECT_EQ(1, run.ExitCode) << run.Errors;
  EXPECT_THAT(run.Errors,
              HasSubstr("gives less than one pattern line per bar.\n"
                        "  Choose a shorter line value or a longer bar.\n"));
}

// Settings that change every part of the score, each tried on some songs.
struct SettingsCase {
  const char* Name;
  const char* Arguments;
  size_t EveryNthSong;
};
const SettingsCase kSettings[] = {
    {"defaults", "", 1},
    {"waltz in flats",
     "--numerator 3 --line-value 8 --key Fis --minor --flats "
     "--no-dots --no-ties --brace --no-indent",
     4},
    {"tracks reshaped",
     "--denominator 8 --line-value 32 --skip-track 1 "
     "--clef 2=bass --octave 2=-2 --octave 3=3 --bracket",
     4},
};

TEST(DirectMode, WritesTheBytesOfTheWorkDirectoryRun) {
  const std::vector<fs::path> corpus = CorpusSongs();
  if (corpus.empty()) GTEST_SKIP() << "no song corpus at " MORVEL_CORPUS_DIR;
  for (const SettingsCase& settings : kSettings) {
    SCOPED_TRACE(settings.Name);
    TempDir out;
    std::vector<fs::path> songs;
    std::string list;
    for (size_t i = 0; i < corpus.size(); i += settings.EveryNthSong) {
      songs.push_back(corpus[i]);
      list += " " + Quoted(corpus[i]);
    }
    RunConvert(std::string(settings.Arguments) + " --output-dir " +
               Quoted(out.Path()) + list);
    for (const fs::path& song : songs) {
      TempDir work;
      const ProgramRun run =
          RunConvert(std::string(settings.Arguments) + " --workdir " +
                     Quoted(work.Path()) + " " + Quoted(song));
      const fs::path workScore = work.Path() / std::string(kScoreFileName);
      const fs::path directScore =
          out.Path() / song.filename().replace_extension(".ly");
      ASSERT_EQ(fs::exists(workScore), fs::exists(directScore)) << song;
      if (fs::exists(workScore))
        EXPECT_TRUE(ReadFile(workScore) == ReadFile(directScore)) << song;
      else
        EXPECT_THAT(run.Out, HasSubstr(std::string(kNoNotesMessage))) << song;
    }
  }
}

}  // namespace
}  // namespace morvel::cli
