// --verify and --render through the command line against the real
// LilyPond and MuseScore: scores of songs made here and of real songs pass,
// a voice beyond MIDI's keys is verified an octave away, and the score
// itself is left as written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/batch.h"
#include "cli/cli_test_helpers.h"
#include "core/engraving.h"
#include "run/verify_song.h"

namespace morvel::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace test;

std::string LilyPondOrSkip() {
  return FindProgramOnPath("lilypond").value_or("");
}

// Chords (one with a doubled note), rests, notes held over bar lines and
// pattern ends, leaps of several octaves, black keys, and an empty track 2.
std::string BusySong() {
  const FixtureTrack melody{{{0, {"C-4"}},
                             {6, {"E-4", "G-4", "C-5"}},
                             {20, {"OFF"}},
                             {28, {"A#3"}},
                             {40, {"F-2"}},
                             {44, {"C-7"}},
                             {50, {"OFF", "---"}},
                             {52, {"D#4", "D#4"}}}};
  const FixtureTrack bass{{{4, {"G-2"}}, {36, {"B-1", "F#2"}}}};
  const FixtureTrack second{{{8, {"E-4"}}}};
  return MakeSongDocument({{64, {melody, {}, bass}}, {32, {second}}},
                          {0, 1, 0});
}

// Choices that move every spelling away from the defaults.
void ChooseFlatsWaltzInEighths(CliOptions& o) {
  o.Settings.SharpAccidentals = false;
  o.Settings.TieNotes = false;
  o.Settings.DottedNotes = false;
  o.Settings.TimeSignatureNumerator = 3;
  o.Settings.LineNoteValue = 8;
  o.Tracks[3].OctaveShift = -1;
}

struct VerifyCase {
  const char* Name;
  std::string Document;
  std::function<void(CliOptions&)> Choose;
};

TEST(Verify, PassesOnSongsMadeHere) {
  const std::string lilypond = LilyPondOrSkip();
  if (lilypond.empty()) GTEST_SKIP() << "LilyPond is not installed";
  const VerifyCase cases[] = {
      {"defaults", BusySong(), [](CliOptions&) {}},
      {"flats, no ties, no dots, 3/4 in eighths", BusySong(),
       ChooseFlatsWaltzInEighths},
  };
  for (const VerifyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    WriteSong(dir.Path() / "busy.xrns", c.Document);
    CliOptions options;
    options.Verify = true;
    c.Choose(options);
    std::ostringstream unused;
    const SongReport report = ProcessSong(
        options, (dir.Path() / "busy.xrns").string(), lilypond, unused);
    ASSERT_TRUE(report.Verify) << report.Message;
    EXPECT_THAT(report.Verify->Problems, IsEmpty());
    EXPECT_EQ(3, report.Verify->VoicesCompared);
    EXPECT_EQ(SongStatus::Converted, report.Status);
    EXPECT_EQ("busy.ly busy.xrns", Listing(dir.Path()));
  }
}

TEST(Verify, MuseScoreHearsTheMusicXmlScore) {
  const std::string museScore = FindProgramOnPath(kMuseScore).value_or("");
  if (museScore.empty()) GTEST_SKIP() << "MuseScore is not installed";
  struct Case {
    const char* Name;
    std::string Document;
    std::function<void(CliOptions&)> Choose;
    int Compared;
  };
  const Case cases[] = {
      {"defaults", BusySong(), [](CliOptions&) {}, 3},
      {"flats, no ties, no dots, 3/4 in eighths", BusySong(),
       ChooseFlatsWaltzInEighths, 3},
      // A readable score gives the empty track 2 no staff.
      {"readable", BusySong(), [](CliOptions& o) { o.Readable.Enabled = true; },
       2},
      // From c' the leap to A#9 would end in octave 10.
      {"a voice beyond octave 9", OneTrackSong({{0, {"C-4"}}, {4, {"A#9"}}}),
       [](CliOptions&) {}, 1},
      // MuseScore reads the container.
      {"compressed", BusySong(),
       [](CliOptions& o) { o.Format = ScoreFormat::Mxl; }, 3},
      {"compressed, readable", BusySong(),
       [](CliOptions& o) {
         o.Format = ScoreFormat::Mxl;
         o.Readable.Enabled = true;
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    WriteSong(dir.Path() / "busy.xrns", c.Document);
    CliOptions options;
    options.Verify = true;
    options.Format = ScoreFormat::MusicXml;
    c.Choose(options);
    std::ostringstream unused;
    const SongReport report = ProcessSong(
        options, (dir.Path() / "busy.xrns").string(), museScore, unused);
    ASSERT_TRUE(report.Verify) << report.Message;
    EXPECT_THAT(report.Verify->Problems, IsEmpty());
    EXPECT_EQ(c.Compared, report.Verify->VoicesCompared);
    EXPECT_EQ("MuseScore", report.Verify->Player);
    EXPECT_EQ(SongStatus::Converted, report.Status);
    EXPECT_EQ(options.Format == ScoreFormat::Mxl ? "busy.mxl busy.xrns"
                                                 : "busy.musicxml busy.xrns",
              Listing(dir.Path()));
  }
}

// A tempo that slows for one beat over a held note reads as a fermata, and
// the score still plays the song's tempo exactly.
TEST(Verify, ATempoHiccupWrittenAsAFermataStillPlaysAsTheSong) {
  if (LilyPondOrSkip().empty()) GTEST_SKIP() << "LilyPond is not installed";
  std::string song;
  for (const fs::path& path : CorpusSongs())
    if (path.stem() == "fstarred__xrns2xmod__Towards_A_New_Decade")
      song = Quoted(path);
  if (song.empty()) GTEST_SKIP() << "no song corpus at " MORVEL_CORPUS_DIR;
  TempDir out;
  const fs::path score = out.Path() / "towards.ly";
  const ProgramRun run = RunConvert("--readable --fermatas --verify -o " +
                                    Quoted(score) + " " + song);
  EXPECT_EQ(0, run.ExitCode) << run.Errors;
  EXPECT_THAT(run.Out, HasSubstr("voices match LilyPond's MIDI"));
  const std::string text = ReadFile(score);
  // Bar 7: a beat at 90 in 120, the return to 120 unmarked.
  EXPECT_THAT(text, HasSubstr("\\tempo \\markup \\musicglyph "
                              "\"scripts.ufermata\" 4 = 90"));
  EXPECT_THAT(text,
              HasSubstr("\\once \\omit Score.MetronomeMark \\tempo 4 = 120"));
  // A beat at 120 among bars at 60 is faster, and keeps its marks.
  EXPECT_THAT(text, HasSubstr("s1*3/4 \\tempo 4 = 120"));
}

TEST(Verify, MovesAVoiceThatLeavesTheMidiRangeAndSaysSo) {
  const std::string lilypond = LilyPondOrSkip();
  if (lilypond.empty()) GTEST_SKIP() << "LilyPond is not installed";
  TempDir dir;
  // From c' the leap to A#9 ends on key 130; one octave lower it fits.
  WriteSong(dir.Path() / "high.xrns",
            OneTrackSong({{0, {"C-4"}}, {4, {"A#9"}}}));
  CliOptions options;
  options.Verify = true;
  std::ostringstream unused;
  const SongReport report = ProcessSong(
      options, (dir.Path() / "high.xrns").string(), lilypond, unused);
  ASSERT_TRUE(report.Verify) << report.Message;
  EXPECT_TRUE(report.Verify->Passed);
  EXPECT_THAT(report.Verify->Problems, IsEmpty());
  ASSERT_EQ(1u, report.Verify->Shifts.size());
  EXPECT_EQ(130, report.Verify->Shifts[0].HighKey);
  EXPECT_EQ(0, report.Verify->Shifts[0].OctaveShift.value_or(99));
  // The score itself keeps the octave the user chose.
  EXPECT_THAT(ReadFile(dir.Path() / "high.ly"), HasSubstr("\\relative c' {"));
}

TEST(Verify, HasNothingToCompareWhenEveryVoiceIsEmpty) {
  TempDir dir;
  const FixtureTrack notes{{{0, {"C-4"}}}};
  WriteSong(dir.Path() / "quiet.xrns",
            MakeSongDocument({{16, {{}, notes}}}, {0}));
  CliOptions options;
  options.Verify = true;
  options.Tracks[2].Used = false;
  std::ostringstream unused;
  // No LilyPond is run, so none is needed.
  const SongReport report =
      ProcessSong(options, (dir.Path() / "quiet.xrns").string(),
                  "/nonexistent/lilypond", unused);
  ASSERT_TRUE(report.Verify) << report.Message;
  EXPECT_TRUE(report.Verify->Passed);
  EXPECT_THAT(report.Verify->Notes,
              ElementsAre("every voice is empty: there is no MIDI to compare"));
}

TEST(Verify, PassesOnRealSongs) {
  if (LilyPondOrSkip().empty()) GTEST_SKIP() << "LilyPond is not installed";
  // Chords, a wide voice that needs another octave, a short song with rests.
  const std::vector<std::string> picks = {
      "lectvs__pantheon__boss",
      "mrtnvgr__renoise-tools-mirror__RandomRangeTrack-Test",
      "tesselode__xrns-rs__test"};
  std::string songs;
  for (const fs::path& song : CorpusSongs())
    for (const std::string& pick : picks)
      if (song.stem() == pick) songs += " " + Quoted(song);
  if (songs.empty()) GTEST_SKIP() << "no song corpus at " MORVEL_CORPUS_DIR;
  TempDir out;
  const ProgramRun run =
      RunConvert("--verify --output-dir " + Quoted(out.Path()) + songs);
  EXPECT_EQ(0, run.ExitCode) << run.Errors;
  EXPECT_THAT(run.Out, HasSubstr("3 songs: 3 converted"));
  EXPECT_THAT(run.Out, HasSubstr("4 voices match LilyPond's MIDI"));
  EXPECT_THAT(run.Out,
              HasSubstr("StimmeA (track 1) leaves MIDI's keys 0..127 (keys "
                        "60..179 at its octave); octave -4"));
  for (const auto& item : fs::directory_iterator(out.Path()))
    EXPECT_EQ(".ly", item.path().extension()) << item.path();
}

TEST(Render, PutsPdfAndMidiBesideTheScore) {
  if (LilyPondOrSkip().empty()) GTEST_SKIP() << "LilyPond is not installed";
  TempDir dir;
  WriteSong(dir.Path() / "tune.xrns",
            OneTrackSong({{0, {"C-4"}}, {8, {"E-4"}}}));
  fs::create_directories(dir.Path() / "out");
  const ProgramRun run =
      RunConvert("--render --verify -o " + Quoted(dir.Path() / "out" / "x.ly") +
                 " " + Quoted(dir.Path() / "tune.xrns"));
  EXPECT_EQ(0, run.ExitCode) << run.Errors;
  EXPECT_EQ("x.ly x.midi x.pdf", Listing(dir.Path() / "out"));
  EXPECT_THAT(run.Out, HasSubstr("engraved: "));
  EXPECT_THAT(run.Out, HasSubstr("verified: 1 voice matches LilyPond's MIDI"));
}

// Each player's part is written beside the score, engraved and heard on
// its own; the report names each part and says what became of it.
TEST(Parts, AreWrittenRenderedAndVerifiedBesideTheScore) {
  if (LilyPondOrSkip().empty()) GTEST_SKIP() << "LilyPond is not installed";
  TempDir dir;
  WriteSong(dir.Path() / "busy.xrns", BusySong());
  const ProgramRun run = RunConvert(
      "--readable --parts --render --verify --json --output-dir " +
      Quoted(dir.Path() / "out") + " " + Quoted(dir.Path() / "busy.xrns"));
  EXPECT_EQ(0, run.ExitCode) << run.Errors << run.Out;
  const std::string listing = Listing(dir.Path() / "out");
  for (const char* part : {"busy-01-", "busy-02-"})
    for (const char* ending : {".ly", ".midi", ".pdf"})
      EXPECT_THAT(listing, testing::ContainsRegex(std::string(part) +
                                                  "[A-Za-z0-9-]+\\" + ending))
          << part << ending;
  EXPECT_THAT(listing, Not(HasSubstr("busy-03-")));
  EXPECT_THAT(run.Out, HasSubstr("\"parts\": ["));
  EXPECT_THAT(run.Out, testing::ContainsRegex(
                           "\"verify\": \\{\"ok\": true, "
                           "\"voicesCompared\": 1.*\n.*\"voicesCompared\": 1"));
}

}  // namespace
}  // namespace morvel::cli
