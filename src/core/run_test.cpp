/*
 * Runs whole conversions on small generated archives and checks the observer calls, the messages
 * and the files left behind. RunFixture holds the state, the recording observer and two temporary
 * directories; UseSong writes the archive and sets both paths, after which a test may change the
 * observer's Choices and call RunConversion. A separate test checks the statistics arithmetic
 * without any files.
 */
#include "core/run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/recording_observer.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;
using test::FixturePattern;
using test::RecordingObserver;

std::string OneNoteSong() {
  return test::MakeSongDocument({{16, {{{{0, {"C-4"}}, {8, {"E-4"}}}}}}}, {0});
}

// The same pattern length with no notes, so usage analysis finds no voice.
std::string SilentSong() {
  return test::MakeSongDocument({{16, {{{}}}}}, {0});
}

// The archive lives apart from the application directory, so whatever appears in appDir was put
// there by the run or by the test itself.
struct RunFixture : ::testing::Test {
  test::TempDir appDir;
  test::TempDir songDir;
  ConversionState state;
  RecordingObserver observer;

  void UseSong(const std::vector<test::ZipEntry>& entries) {
    const fs::path song = songDir.Path() / "song.xrns";
    test::WriteZip(song, entries);
    state.Settings.SongFilePath = song.string();
    // The run appends file names to this string directly, so it has to end with a separator.
    state.Settings.ApplicationDirectory = appDir.Directory();
  }
  fs::path ScorePath() const { return appDir.Path() / kScoreFileName; }
};

// The full call sequence of a run that gets past its checks: 5 calls of preparation, 4 for each
// step, 4 for the end of progress and 3 to finish. That makes 28 with voices and 24 without.
std::vector<std::string> ExpectedCalls(bool withVoices,
                                       const std::string& message) {
  std::vector<std::string> calls = {
      "CollectSettings",           "SetStartEnabled(false)",
      "Repaint",                   "SetProgressRange(0,4)",
      "SetProgressVisible(true)"};
  const char* statuses[] = {"Entpacke Song...", ("\xC3\x96" "ffne XML..."),
                            "Tracknutzung...", "Konviertieren..."};
  // Without voices the loop stops after position 2, because the score-writing step is never
  // announced.
  for (int position = 0; position < (withVoices ? 4 : 3); ++position) {
    calls.push_back("SetProgressPosition(" + std::to_string(position) + ")");
    calls.push_back("Repaint");
    calls.push_back(std::string("SetStatusText(") + statuses[position] + ")");
    calls.push_back("Repaint");
  }
  for (const char* call : {"SetProgressPosition(4)", "Repaint",
                           "SetStatusText()", "Repaint"})
    calls.push_back(call);
  calls.push_back("ShowMessage(" + message + ")");
  calls.push_back("SetStartEnabled(true)");
  calls.push_back("SetProgressVisible(false)");
  return calls;
}

TEST_F(RunFixture, RunWithVoicesMakesTheCallsInOrderAndLeavesSamples) {
  UseSong({{"Song.xml", OneNoteSong()}, {"SampleData/Instrument00/a.flac", "xyz", false}});
  RunConversion(state, observer);
  // Two events in one bar of one voice give 2 * 100 / 4 = 50 percent.
  const std::string message =
      "Conversion finished!\n\nNote density: 50%\nVoices: 1\nBars: 1\n\n"
      "Notes: 2\nRests: 0\nChords: 0\n\nNote ties: 0\nChord ties: 0";
  EXPECT_EQ(ExpectedCalls(true, message), observer.Calls);
  EXPECT_TRUE(fs::exists(ScorePath()));
  // The unpacked document is removed at the end, while the samples from the archive stay.
  EXPECT_FALSE(fs::exists(appDir.Path() / "Song.xml"));
  EXPECT_EQ("xyz", test::ReadFile(appDir.Path() / "SampleData/Instrument00/a.flac"));
}

TEST_F(RunFixture, RunWithoutVoicesLeavesAnEarlierScoreAlone) {
  test::WriteFile(ScorePath(), "earlier score");
  UseSong({{"SONG.XML", SilentSong()}});
  RunConversion(state, observer);
  EXPECT_EQ(ExpectedCalls(false, std::string(kNoNotesMessage)), observer.Calls);
  EXPECT_EQ("earlier score", test::ReadFile(ScorePath()));
  EXPECT_TRUE(fs::is_empty(appDir.Path()) ||
              !fs::exists(appDir.Path() / "SONG.XML"));
}

TEST_F(RunFixture, MissingSongShowsOnlyTheMessage) {
  state.Settings.SongFilePath = (songDir.Path() / "gone.xrns").string();
  state.Settings.ApplicationDirectory = appDir.Directory();
  // A marker value: the path check returns before the statistics are reset, so it must survive.
  state.Statistics.Bars = 9;
  RunConversion(state, observer);
  EXPECT_EQ(std::vector<std::string>{"ShowMessage(Renoise file not found!)"},
            observer.Calls);
  EXPECT_EQ(9, state.Statistics.Bars);
}

TEST_F(RunFixture, SettingsWithoutAWholeLinePerBarAreRefusedBeforeUnpacking) {
  UseSong({{"Song.xml", OneNoteSong()}});
  // These choices reach the run through CollectSettings. They give 4 / 16 * 2 = 0.5 lines per bar,
  // which is cut to 0 and refused.
  observer.Choices.TimeSignatureNumerator = 2;
  observer.Choices.TimeSignatureDenominator = 16;
  observer.Choices.LineNoteValue = 4;
  RunConversion(state, observer);
  // The second call is the message itself; Start is never disabled, since the refusal comes
  // earlier.
  ASSERT_EQ(2u, observer.Calls.size());
  EXPECT_EQ("CollectSettings", observer.Calls[0]);
  EXPECT_NE(std::string::npos, observer.Messages.at(0).find("2/16"));
  EXPECT_NE(std::string::npos, observer.Messages.at(0).find("1/4"));
  EXPECT_TRUE(fs::is_empty(appDir.Path()));
}

TEST_F(RunFixture, NotAnArchiveEndsWithNoNotes) {
  const fs::path song = songDir.Path() / "song.xrns";
  test::WriteFile(song, "this is not a zip file");
  state.Settings.SongFilePath = song.string();
  state.Settings.ApplicationDirectory = appDir.Directory();
  RunConversion(state, observer);
  // A failed extraction does not end the run: the later steps find no voices, and the closing
  // message follows the first.
  EXPECT_EQ((std::vector<std::string>{"Error while unzip RNS-File!",
                                      "No notes to convert!"}),
            observer.Messages);
}

TEST_F(RunFixture, UnexpectedErrorLeavesTheRunAtOnce) {
  std::string document = OneNoteSong();
  // The 17 characters replaced are the tag's 15 and the two digits, so the document keeps its
  // length.
  document.replace(document.find("<NumberOfLines>16"), 17,
                   "<NumberOfLines>1x");
  UseSong({{"Song.xml", document}});
  try {
    RunConversion(state, observer);
    FAIL() << "the run accepted a bad number";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string::npos, std::string(error.what()).find("\"1x\""));
  }
  // Five calls of preparation and four for each of the two steps begun. Index 11 is therefore the
  // second step's status text, which places the error in indexing.
  ASSERT_EQ(13u, observer.Calls.size());
  EXPECT_EQ("SetStatusText(\xC3\x96" "ffne XML...)", observer.Calls.at(11));
  // The exception skips the cleanup, so the document is still there.
  EXPECT_TRUE(fs::exists(appDir.Path() / "Song.xml"));
}

TEST(StatisticsMessage, ComputesDensityNotesAndChords) {
  struct Case {
    ConversionStatistics statistics;
    int32_t numerator;
    int64_t density;
  };
  // The counters stand in the order sounding events, rests, chord events, note ties, chord ties,
  // bars, voices.
  const Case cases[] = {
      {{10, 4, 3, 2, 1, 4, 2}, 4, 25},
      {{1, 0, 0, 0, 0, 2, 1}, 4, 12},  // 12.5 goes to the even 12
      {{3, 0, 0, 0, 0, 2, 1}, 4, 38},  // 37.5 goes to the even 38
      // Extended precision shows on these halfway values.
      {{47, 0, 0, 0, 0, 20, 1}, 2, 117},
      {{23, 0, 0, 0, 0, 20, 1}, 2, 58},
      {{5, 0, 0, 0, 0, 0, 2}, 4, 0},  // no bar written
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.density, NoteDensity(c.statistics, c.numerator))
        << c.statistics.SoundingEvents << " / " << c.statistics.Bars;
  // Notes are 10 - 2 ties - 3 chord events = 5, and chords are 3 - 1 tie = 2.
  EXPECT_EQ(
      "Conversion finished!\n\nNote density: 25%\nVoices: 2\nBars: 4\n\n"
      "Notes: 5\nRests: 4\nChords: 2\n\nNote ties: 2\nChord ties: 1",
      BuildStatisticsMessage(cases[0].statistics, 4));
}

}  // namespace
}  // namespace morvel
