// The arrangement file from the command line: the first guess written
// beside the song and read back, an edited file, and a broken one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli_test_helpers.h"

namespace morvel::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace test;

// A bass line and a lead, each named for what it plays.
std::string BandSong() {
  return SongWithHead({"Tune", "By Zenon", 125, 4, {"bassline", "lead"}, {}},
                      {FixtureTrack{{{0, {"C-3"}}, {8, {"G-2"}}}},
                       FixtureTrack{{{0, {"E-5"}}, {4, {"G-5"}}}}});
}

TEST(ArrangementOption, TheFirstGuessReadBackGivesTheSameScore) {
  TempDir dir;
  const fs::path song = dir.Path() / "tune.xrns";
  WriteSong(song, BandSong());
  const ProgramRun guess = RunConvert("--readable -o - " + Quoted(song));
  ASSERT_EQ(0, guess.ExitCode) << guess.Errors;
  EXPECT_THAT(guess.Out, HasSubstr("midiInstrument = \"electric bass (finger)\""
                                   " \\transposition c }"));
  const ProgramRun written = RunConvert("--write-arrangement " + Quoted(song));
  ASSERT_EQ(0, written.ExitCode) << written.Errors;
  // Nothing but the arrangement is written.
  EXPECT_EQ("tune.arrangement.toml tune.xrns", Listing(dir.Path()));
  const std::string file = ReadFile(dir.Path() / "tune.arrangement.toml");
  EXPECT_THAT(file, HasSubstr("instrument = \"Bass Guitar\""));
  EXPECT_THAT(file, HasSubstr("instrument = \"Synth Lead\""));
  // The file beside the song is read by itself, and so is one named.
  const ProgramRun beside = RunConvert("--readable -o - " + Quoted(song));
  ASSERT_EQ(0, beside.ExitCode) << beside.Errors;
  EXPECT_EQ(guess.Out, beside.Out);
  fs::rename(dir.Path() / "tune.arrangement.toml", dir.Path() / "mine.toml");
  const ProgramRun named =
      RunConvert("--readable --arrangement " +
                 Quoted(dir.Path() / "mine.toml") + " -o - " + Quoted(song));
  ASSERT_EQ(0, named.ExitCode) << named.Errors;
  EXPECT_EQ(guess.Out, named.Out);
}

// The song as MIDI takes its tracks from the parts as the arrangement
// gives them, named and ordered, on their instruments' programs; --verify
// holds the file to the song.
TEST(ArrangementOption, TheSongAsMidiPlaysTheArrangedParts) {
  TempDir dir;
  const fs::path song = dir.Path() / "tune.xrns";
  WriteSong(song, BandSong());
  WriteFile(dir.Path() / "tune.arrangement.toml",
            "version = 1\n"
            "[[parts]]\n"
            "tracks = [2]\n"
            "name = \"Trumpet 1\"\n"
            "instrument = \"trumpet\"\n"
            "[[parts]]\n"
            "tracks = [1]\n"
            "name = \"Low\"\n");
  const ProgramRun run = RunConvert("--format midi -o - " + Quoted(song));
  ASSERT_EQ(0, run.ExitCode) << run.Errors;
  const size_t trumpet = run.Out.find("\xFF\x03\x09Trumpet 1");
  const size_t low = run.Out.find("\xFF\x03\x03Low");
  ASSERT_NE(std::string::npos, trumpet);
  ASSERT_NE(std::string::npos, low);
  EXPECT_LT(trumpet, low);
  // General MIDI's trumpet, program 57, on the first channel.
  EXPECT_EQ(std::string("\x00\xC0\x38", 3), run.Out.substr(trumpet + 12, 3));
  const ProgramRun verified = RunConvert(
      "--verify -o " + Quoted(dir.Path() / "tune.mid") + " " + Quoted(song));
  ASSERT_EQ(0, verified.ExitCode) << verified.Errors;
  EXPECT_THAT(verified.Out, HasSubstr("verified: 2 voices match"));
  EXPECT_TRUE(fs::exists(dir.Path() / "tune.mid"));
}

TEST(ArrangementOption, AnEditedFileChangesWhatItSays) {
  TempDir dir;
  const fs::path song = dir.Path() / "tune.xrns";
  WriteSong(song, BandSong());
  WriteFile(dir.Path() / "tune.arrangement.toml",
            "version = 1\n"
            "[song]\n"
            "title = \"Rehearsal\"\n"
            "[[parts]]\n"
            "tracks = [2]\n"
            "name = \"Trumpet 1\"\n"
            "instrument = \"trumpet\"\n"
            "[[parts]]\n"
            "tracks = [1]\n"
            "name = \"Low\"\n"
            "octave = 1\n");
  const ProgramRun run = RunConvert("--readable -o - " + Quoted(song));
  ASSERT_EQ(0, run.ExitCode) << run.Errors;
  EXPECT_THAT(run.Out, HasSubstr("  title = \"Rehearsal\"\n"));
  // The parts in the file's order, the lead renamed and a trumpet.
  const size_t trumpet = run.Out.find("instrumentName = \"Trumpet 1\"");
  const size_t low = run.Out.find("instrumentName = \"Low\"");
  ASSERT_NE(std::string::npos, trumpet) << run.Out;
  ASSERT_NE(std::string::npos, low) << run.Out;
  EXPECT_LT(trumpet, low);
  // In concert pitch, unless a transposed score is asked for.
  EXPECT_THAT(run.Out, HasSubstr("midiInstrument = \"trumpet\" }"));
  const ProgramRun transposed =
      RunConvert("--readable --transposed-score -o - " + Quoted(song));
  ASSERT_EQ(0, transposed.ExitCode) << transposed.Errors;
  EXPECT_THAT(transposed.Out,
              HasSubstr("midiInstrument = \"trumpet\" \\transposition bes }"));
  // An explicit option still wins over the file.
  const ProgramRun clef =
      RunConvert("--readable --clef 1=treble -o - " + Quoted(song));
  ASSERT_EQ(0, clef.ExitCode) << clef.Errors;
  EXPECT_THAT(clef.Out, HasSubstr("\\clef \"treble\""));
}

// Two tracks of one part: one staff plays them both, and sounds as the
// song does, with ties and without, where the tracks' rows cut each other's
// notes and where both strike one key at once.
TEST(ArrangementOption, APartOfTwoTracksPlaysThemOnOneStaff) {
  const struct {
    const char* what;
    std::string song;
  } songs[] = {
      {"a bass line and a lead", BandSong()},
      {"one key struck by both at once, held apart",
       SongWithHead(
           {"Tune", "By Zenon", 125, 4, {"left", "right"}, {}},
           {FixtureTrack{{{0, {"C-4"}}, {8, {"E-4"}}}},
            FixtureTrack{{{0, {"C-4"}}, {4, {"G-4"}}, {6, {"C-4"}}}}})},
  };
  for (const auto& s : songs)
    for (const char* ties : {"", "--no-ties "}) {
      SCOPED_TRACE(std::string(s.what) + " " + ties);
      TempDir dir;
      const fs::path song = dir.Path() / "tune.xrns";
      WriteSong(song, s.song);
      WriteFile(dir.Path() / "tune.arrangement.toml",
                "version = 1\n"
                "[[parts]]\n"
                "tracks = [1, 2]\n"
                "name = \"Keys\"\n"
                "instrument = \"piano\"\n");
      const ProgramRun run =
          RunConvert(std::string("--readable --verify ") + ties + "-o " +
                     Quoted(dir.Path() / "tune.ly") + " " + Quoted(song));
      ASSERT_EQ(0, run.ExitCode) << run.Out << run.Errors;
      EXPECT_THAT(run.Out, HasSubstr("staves: 1 Keys (tracks 1, 2)\n"));
      EXPECT_THAT(run.Out, HasSubstr("verified: 1 voice match"));
      const std::string score = ReadFile(dir.Path() / "tune.ly");
      EXPECT_THAT(score, HasSubstr("instrumentName = \"Keys\""));
      EXPECT_THAT(score, Not(HasSubstr("StimmeB")));
    }
}

// The drum map moves a sound to another piece, a sample's choice before
// its instrument's; a part set to be transposed is, in a concert score too.
TEST(ArrangementOption, TheDrumMapAndTheTransposedChoiceAreFollowed) {
  TempDir dir;
  const fs::path song = dir.Path() / "tune.xrns";
  std::string document = SongWithHead(
      {"Tune", "By Zenon", 125, 4, {"Hats", "lead"}, {"ho066", "Trumpet"}},
      {FixtureTrack{{{0, {"C-4"}}, {4, {"C-4"}}}},
       FixtureTrack{{{0, {"E-5"}}, {4, {"G-5"}}}}});
  // The lead's two notes, the last cells of the song, play the trumpet.
  for (int note = 0; note < 2; ++note) {
    const size_t at = document.rfind("<Instrument>00</Instrument>");
    ASSERT_NE(std::string::npos, at);
    document.replace(at, 27, "<Instrument>01</Instrument>");
  }
  WriteSong(song, document);
  const auto score = [&](const std::string& file) {
    WriteFile(dir.Path() / "tune.arrangement.toml", file);
    const ProgramRun run =
        RunConvert("--readable --verify -o " + Quoted(dir.Path() / "tune.ly") +
                   " " + Quoted(song));
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Errors;
    EXPECT_THAT(run.Out, HasSubstr("verified: 2 voices match"));
    return ReadFile(dir.Path() / "tune.ly");
  };
  const std::string lead =
      "[[parts]]\ntracks = [2]\ninstrument = \"trumpet\"\n";
  const std::string guessed = score("version = 1\n" + lead);
  EXPECT_THAT(guessed, HasSubstr("\"Open Hi-Hat\""));
  EXPECT_THAT(guessed, HasSubstr("midiInstrument = \"trumpet\" }"));
  const std::string closed =
      score("version = 1\n" + lead + "transposed = true\n" +
            "[drums.instruments]\n\"00\" = \"closed hi-hat\"\n");
  EXPECT_THAT(closed, HasSubstr("\"Closed Hi-Hat\""));
  EXPECT_THAT(closed, Not(HasSubstr("Open Hi-Hat")));
  EXPECT_THAT(closed, HasSubstr("midiInstrument = \"trumpet\" "
                                "\\transposition bes }"));
  const std::string ride = score(
      "version = 1\n[drums.instruments]\n\"00\" = \"closed hi-hat\"\n"
      "[drums.samples]\n\"x\" = \"ride\"\n");
  EXPECT_THAT(ride, HasSubstr("\"Ride Cymbal 1\""));
  EXPECT_THAT(ride, Not(HasSubstr("Hi-Hat")));
}

// Drum or pitched is told per instrument: a kick among a bass line's notes
// is struck on the kit, never held as a long note of a pitch; the bass
// staff leaves it out, and both sound as the song does.
TEST(ArrangementOption, ADrumInAPitchedTrackIsStruckOnTheKit) {
  TempDir dir;
  const fs::path song = dir.Path() / "tune.xrns";
  std::string document = SongWithHead(
      {"Tune", "By Zenon", 125, 4, {"Drums", "bassline"}, {"kick", "Bass"}},
      {FixtureTrack{{{0, {"C-4"}}, {8, {"C-4"}}}},
       FixtureTrack{{{0, {"C-2"}}, {4, {"C-4"}}, {8, {"G-1"}}}}});
  // The bass line's notes play the bass, but its second, the kick.
  for (const int note : {0, 2}) {
    size_t at = document.rfind("<Instrument>00</Instrument>");
    for (int earlier = 0; earlier < 2 - note; ++earlier)
      at = document.rfind("<Instrument>00</Instrument>", at - 1);
    ASSERT_NE(std::string::npos, at);
    document.replace(at, 27, "<Instrument>01</Instrument>");
  }
  WriteSong(song, document);
  for (const char* arrangement :
       {"", "[[parts]]\ntracks = [2]\ninstrument = \"synth\"\n"}) {
    SCOPED_TRACE(arrangement);
    WriteFile(dir.Path() / "tune.arrangement.toml",
              std::string("version = 1\n") + arrangement);
    const ProgramRun run =
        RunConvert("--readable --verify -o " + Quoted(dir.Path() / "tune.ly") +
                   " " + Quoted(song));
    ASSERT_EQ(0, run.ExitCode) << run.Out << run.Errors;
    EXPECT_THAT(run.Out, HasSubstr("verified: 2 voices match"));
    const std::string score = ReadFile(dir.Path() / "tune.ly");
    // The kit strikes three kicks, the bass plays its two notes only.
    const size_t bass = score.find("StimmeB = {");
    ASSERT_NE(std::string::npos, bass) << score;
    const size_t drums = score.find("StimmeA = \\drummode {");
    ASSERT_NE(std::string::npos, drums) << score;
    const std::string kit = score.substr(drums, bass - drums);
    EXPECT_THAT(kit, HasSubstr("   bd4 bd bd r |\n"));
    const std::string line = score.substr(bass, score.find('}', bass) - bass);
    EXPECT_THAT(line, Not(HasSubstr("c'"))) << line;
  }
}

TEST(ArrangementOption, ABrokenFileIsRefusedWithItsLineAndNothingIsWritten) {
  TempDir dir;
  const fs::path song = dir.Path() / "tune.xrns";
  WriteSong(song, BandSong());
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"version = 1\n[[parts]]\ntracks = [1]\ninstrument = \"kazoo\"\n",
       "bad.toml:4: parts[1].instrument: \"kazoo\" is no instrument"},
      {"version = 1\n[[parts]]\ntracks = [1]\noctave = \"high\"\n",
       "bad.toml:4: parts[1].octave:"},
      {"version = 1\n[drums.samples]\n\"x\" = \"bass\"\n",
       "bad.toml:3: drums.samples.x: \"bass\" is no drum piece"},
  };
  for (const Case& c : cases) {
    WriteFile(dir.Path() / "bad.toml", c.text);
    const ProgramRun run =
        RunConvert("--readable --arrangement " +
                   Quoted(dir.Path() / "bad.toml") + " " + Quoted(song));
    EXPECT_EQ(1, run.ExitCode);
    EXPECT_THAT(run.Errors, HasSubstr(c.message));
    EXPECT_EQ("bad.toml tune.xrns", Listing(dir.Path()));
  }
}

}  // namespace
}  // namespace morvel::cli
