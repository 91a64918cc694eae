/*
 * Runs whole conversions through RunConversion in real temporary folders and checks what a caller
 * sees of them: the outcome or exception, the calls a recording observer received in order, and
 * the files left on disk. A test first picks its song with UseSong or UseSongPath, which also
 * point the settings at the application directory, then runs and compares the observer's records,
 * the score and the directory listing. The plain runs come first, then MusicXML and parts beside
 * the score, then tidy runs with a score path of their own. The exact call lists tie these tests
 * to the order of steps in RunConversion, so a step added or moved there must be reflected here.
 */
#include "run/conversion_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "core/messages.h"
#include "core/song_document_error.h"
#include "run/pipeline.h"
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

// A track without rows gives no voice, so a run over this document ends as NoScore though the
// archive and the document are well formed.
std::string SilentSong() { return test::MakeSongDocument({{16, {{{}}}}}, {0}); }

// Fixed, so that scores can be compared as text; the second part shows up quoted in the LilyPond
// score.
const ScoreDate kDate{2026, "12/16/26"};

// The song lies in a folder apart from the application directory, so that Listing shows only what
// a run or the test itself put there. The settings outlive a run, and RunConversion changes them,
// so a later run in the same test starts from the earlier one's.
struct RunFixture : ::testing::Test {
  test::TempDir appDir;
  test::TempDir songDir;
  ConversionSettings settings;
  TrackSettings tracks;
  RecordingObserver observer;

  void UseSong(const std::vector<test::ZipEntry>& entries) {
    const fs::path song = songDir.Path() / "song.xrns";
    test::WriteZip(song, entries);
    UseSongPath(song);
  }
  // Directory() has to end in a separator: RunConversion appends the score's file name straight to
  // ApplicationDirectory, and ScorePath() must name the same file.
  void UseSongPath(const fs::path& song) {
    settings.SongFilePath = song.string();
    settings.ApplicationDirectory = appDir.Directory();
  }
  RunOutcome Run() { return RunConversion(settings, tracks, observer, kDate); }
  fs::path ScorePath() const { return appDir.Path() / kScoreFileName; }
  // Names go through a set because directory iteration has no fixed order. Folders are listed as
  // well as files, each name is followed by a space, and an empty directory gives an empty string.
  std::string Listing() const {
    std::set<std::string> names;
    for (const auto& item : fs::recursive_directory_iterator(appDir.Path()))
      names.insert(fs::relative(item.path(), appDir.Path()).string());
    std::string listing;
    for (const std::string& name : names) listing += name + " ";
    return listing;
  }
};

// The calls of a run that reaches its end, up to the final message.
const std::vector<std::string> kOpeningCalls = {
    "CollectSettings",
    "SetStartEnabled(false)",
    "Repaint",
    "SetProgressRange(0,4)",
    "SetProgressVisible(true)",
    "SetProgressPosition(0)",
    "Repaint",
    "SetStatusText(Entpacke Song...)",
    "Repaint",
    "SetProgressPosition(1)",
    "Repaint",
    "SetStatusText(\xC3\x96"
    "ffne XML...)",
    "Repaint",
    "SetProgressPosition(2)",
    "Repaint",
    "SetStatusText(Tracknutzung...)",
    "Repaint",
};

// Takes `calls` by value, so the shared opening list is copied and stays as it is for the next
// test.
std::vector<std::string> Joined(std::vector<std::string> calls,
                                const std::vector<std::string>& more) {
  calls.insert(calls.end(), more.begin(), more.end());
  return calls;
}

TEST_F(RunFixture, RunWithVoicesMakesTheCallsInOrderAndLeavesSamples) {
  UseSong({{"Song.xml", OneNoteSong()},
           {"SampleData/Instrument00/a.flac", "xyz", false}});
  EXPECT_EQ(RunOutcome::ScoreWritten, Run());
  const std::string message =
      "Conversion finished!\n\nNote density: 50%\nVoices: 1\nBars: 1\n\n"
      "Notes: 2\nRests: 0\nChords: 0\n\nNote ties: 0\nChord ties: 0";
  // ScoreInPlace has to come before ShowMessage: the score is already committed when the observer
  // hears of it, and the message may stay open for long.
  EXPECT_EQ(Joined(kOpeningCalls,
                   {"SetProgressPosition(3)", "Repaint",
                    "SetStatusText(Konviertieren...)", "Repaint",
                    "SetProgressPosition(4)", "Repaint", "SetStatusText()",
                    "Repaint", "ScoreInPlace", "ShowMessage(" + message + ")",
                    "SetStartEnabled(true)", "SetProgressVisible(false)"}),
            observer.Calls);
  EXPECT_NE(std::string::npos,
            test::ReadFile(ScorePath()).find("\"12/16/26\""));
  // A song of one pattern opens with all of it.
  EXPECT_EQ(test::ReadFile(ScorePath()), observer.OpeningBars);
  // Song.xml is missing here because the run removes the document it unpacked; without the tidy
  // flag the other entries stay in the application directory.
  EXPECT_EQ(
      "SampleData SampleData/Instrument00 SampleData/Instrument00/a.flac "
      "morvel_converted_song.ly ",
      Listing());
  EXPECT_EQ("xyz",
            test::ReadFile(appDir.Path() / "SampleData/Instrument00/a.flac"));
}

// Without voices the progress jumps from 2 to 4, as the converting step is never reported, and no
// score is committed over the earlier one.
TEST_F(RunFixture, RunWithoutVoicesLeavesAnEarlierScoreAlone) {
  test::WriteFile(ScorePath(), "earlier score");
  // The upper-case name shows that the document is found whatever its case: an entry not taken for
  // the song document would stay behind and appear in the listing.
  UseSong({{"SONG.XML", SilentSong()}});
  EXPECT_EQ(RunOutcome::NoScore, Run());
  EXPECT_EQ(Joined(kOpeningCalls,
                   {"SetProgressPosition(4)", "Repaint", "SetStatusText()",
                    "Repaint", "ShowMessage(No notes to convert!)",
                    "SetStartEnabled(true)", "SetProgressVisible(false)"}),
            observer.Calls);
  EXPECT_EQ("earlier score", test::ReadFile(ScorePath()));
  EXPECT_EQ("morvel_converted_song.ly ", Listing());
}

// The song file is checked before CollectSettings, so not even the settings are asked for.
TEST_F(RunFixture, MissingSongShowsOnlyTheMessage) {
  UseSongPath(songDir.Path() / "gone.xrns");
  EXPECT_EQ(RunOutcome::Refused, Run());
  EXPECT_EQ(std::vector<std::string>{"ShowMessage(Renoise file not found!)"},
            observer.Calls);
}

TEST_F(RunFixture, SettingsWithoutAWholeLinePerBarAreRefusedBeforeUnpacking) {
  UseSong({{"Song.xml", OneNoteSong()}});
  // A bar of 2/16 is an eighth note long and a line is a quarter, so a bar would hold 0.125 / 0.25
  // = 0.5 lines, less than the one whole line it needs.
  observer.Choices.TimeSignatureNumerator = 2;
  observer.Choices.TimeSignatureDenominator = 16;
  observer.Choices.LineNoteValue = 4;
  EXPECT_EQ(RunOutcome::Refused, Run());
  // Two calls mean the refusal came before SetStartEnabled(false), so nothing has to be enabled
  // again.
  ASSERT_EQ(2u, observer.Calls.size());
  EXPECT_EQ("CollectSettings", observer.Calls[0]);
  EXPECT_NE(std::string::npos, observer.Messages.at(0).find("2/16"));
  EXPECT_NE(std::string::npos, observer.Messages.at(0).find("1/4"));
  EXPECT_TRUE(fs::is_empty(appDir.Path()));
}

TEST_F(RunFixture, NotAnArchiveEndsWithNoNotesAndReadsNoEarlierDocument) {
  // A document an earlier run left behind belongs to another song.
  test::WriteFile(appDir.Path() / "Song.xml", OneNoteSong());
  const fs::path song = songDir.Path() / "song.xrns";
  test::WriteFile(song, "this is not a zip file");
  UseSongPath(song);
  EXPECT_EQ(RunOutcome::NoScore, Run());
  // A run that is not tidy goes on after the failed unpacking with an empty document, hence two
  // messages. Had it read the Song.xml left in the folder, which has notes, it would have written
  // a score.
  EXPECT_EQ((std::vector<std::string>{"Error while unzip RNS-File!",
                                      "No notes to convert!"}),
            observer.Messages);
  EXPECT_FALSE(fs::exists(ScorePath()));
}

TEST_F(RunFixture, AMalformedSongLeavesTheEarlierScoreAndNoFilesBehind) {
  // The second track's row at line 8 claims a negative line index: the run
  // fails while the second voice is written, after the first was.
  const test::FixtureTrack first{{{0, {"C-4"}}, {8, {"E-4"}}}};
  std::string document = test::MakeSongDocument(
      {{16, {first, test::FixtureTrack{{{0, {"G-4"}}, {8, {"A-4"}}}}}}}, {0});
  const size_t secondTrack = document.rfind("<Line index=\"8\"");
  // 15 is the length of the text searched for; the replacement is one character longer.
  document.replace(secondTrack, 15, "<Line index=\"-7\"");
  UseSong({{"Song.xml", document}});
  test::WriteFile(ScorePath(), "earlier score");
  // Caught by hand rather than with a throw assertion, so that the error's text can be checked
  // too.
  try {
    Run();
    FAIL() << "the run accepted a negative line index";
  } catch (const SongDocumentError& error) {
    EXPECT_NE(std::string::npos,
              std::string(error.what()).find("negative line index"))
        << error.what();
  }
  // The first voice went to a staged file that was never committed, and unwinding removed the
  // unpacked document, so only the earlier score is left.
  EXPECT_EQ("earlier score", test::ReadFile(ScorePath()));
  EXPECT_EQ("morvel_converted_song.ly ", Listing());
}

// What `--format musicxml` writes for the same document and choices.
std::string PipelineMusicXml(const std::string& document,
                             const ConversionSettings& settings,
                             const TrackSettings& tracks,
                             const ReadableRequest& readable) {
  OpenedRun opened = OpenRun(settings, tracks, readable);
  // Set after OpenRun, so that every other choice is resolved just as in the run, where MusicXML
  // is the second format beside LilyPond.
  opened.Choices.Format = ScoreFormat::MusicXml;
  std::ostringstream out;
  ConvertDocument(
      document, opened.Choices, kDate,
      {"score.musicxml", [&out]() -> std::ostream& { return out; }});
  return out.str();
}

TEST_F(RunFixture, MusicXmlGoesBesideTheScoreInTheChosenForm) {
  // The second pass finds the first one's files in place; the unchanged listing shows they are
  // replaced, not added to.
  for (const bool readable : {false, true}) {
    SCOPED_TRACE(readable ? "readable" : "default");
    UseSong({{"Song.xml", OneNoteSong()}});
    ReadableRequest request;
    request.Enabled = readable;
    ASSERT_EQ(RunOutcome::ScoreWritten,
              RunConversion(settings, tracks, observer, kDate, request, true));
    // The run was given no title and fell back to the stem of song.xrns. PipelineMusicXml calls
    // OpenRun directly, past that fallback, so the title is filled in here.
    request.FileTitle = "song";
    const std::string written =
        test::ReadFile(appDir.Path() / kMusicXmlFileName);
    EXPECT_EQ(PipelineMusicXml(OneNoteSong(), settings, tracks, request),
              written);
    EXPECT_EQ(readable, written.find("<work-title>song</work-title>") !=
                            std::string::npos);
    EXPECT_EQ("morvel_converted_song.ly morvel_converted_song.musicxml ",
              Listing());
  }
}

// Parts replace an earlier run's, and the face hears of them before the
// score; a default score has none.
TEST_F(RunFixture, PartsGoBesideAReadableScoreInPlaceOfEarlierOnes) {
  for (const char* earlier :
       {"morvel_converted_song-01-Old.ly", "morvel_converted_song-03-Old.pdf",
        "morvel_converted_song-02-Old.midi"})
    test::WriteFile(appDir.Path() / earlier, "old");
  // There is no part number after the score's name, so this is not taken for an earlier part and
  // must survive both runs.
  test::WriteFile(appDir.Path() / "morvel_converted_song-notes.ly", "mine");
  UseSong({{"Song.xml", OneNoteSong()}});
  // Parts are asked for, but the default form has none. The earlier ones go all the same, since a
  // score was written.
  ASSERT_EQ(RunOutcome::ScoreWritten,
            RunConversion(settings, tracks, observer, kDate, {}, false, true));
  // A run that writes no parts leaves none of an earlier song beside its
  // score either.
  EXPECT_TRUE(observer.Parts.empty());
  EXPECT_EQ("morvel_converted_song-notes.ly morvel_converted_song.ly ",
            Listing());
  test::WriteFile(appDir.Path() / "morvel_converted_song-02-Old.ly", "old");
  ReadableRequest readable;
  readable.Enabled = true;
  ASSERT_EQ(
      RunOutcome::ScoreWritten,
      RunConversion(settings, tracks, observer, kDate, readable, false, true));
  EXPECT_EQ(
      "morvel_converted_song-01-Piano.ly morvel_converted_song-notes.ly "
      "morvel_converted_song.ly ",
      Listing());
  ASSERT_EQ(1u, observer.Parts.size());
  EXPECT_EQ((appDir.Path() / "morvel_converted_song-01-Piano.ly").string(),
            observer.Parts[0].Path);
  const auto parts = std::find(observer.Calls.begin(), observer.Calls.end(),
                               "PartsInPlace(1)");
  // Must stop the test on failure, as the next line steps past this iterator.
  ASSERT_NE(observer.Calls.end(), parts);
  EXPECT_EQ("ScoreInPlace", *std::next(parts));
}

// The second format follows the same rule as the score: with no voice neither file is put in
// place.
TEST_F(RunFixture, ASongWithoutVoicesWritesNoMusicXml) {
  UseSong({{"Song.xml", SilentSong()}});
  EXPECT_EQ(RunOutcome::NoScore,
            RunConversion(settings, tracks, observer, kDate, {}, true));
  EXPECT_EQ("", Listing());
}

TEST_F(RunFixture, UnexpectedErrorLeavesTheRunAtOnce) {
  std::string document = OneNoteSong();
  // Both texts are 17 characters long, so only the number changes, from 16 to the unreadable 1x.
  document.replace(document.find("<NumberOfLines>16"), 17, "<NumberOfLines>1x");
  UseSong({{"Song.xml", document}});
  try {
    Run();
    FAIL() << "the run accepted a bad number";
  } catch (const SongDocumentError& error) {
    EXPECT_NE(std::string::npos, std::string(error.what()).find("\"1x\""));
  }
  // The error stops the run where it stands: while the document is read.
  const std::vector<std::string> upToReading(kOpeningCalls.begin(),
                                             kOpeningCalls.begin() + 13);
  // The first 13 calls end with the repaint after the status for opening the XML. The exception
  // passes through RunConversion, so no closing calls follow.
  EXPECT_EQ(upToReading, observer.Calls);
  EXPECT_EQ("", Listing());
}

// A tidy run, as the window makes it: where the score goes, one message
// per failure with its reason, and nothing of the archive left behind.
struct TidyCase {
  const char* Name;
  std::vector<test::ZipEntry> Entries;  ///< none: the song is `Bytes`
  std::string Bytes;
  RunOutcome Outcome;
  // Only the start of each message, in order, so the counts after "Conversion finished!" need not
  // be repeated.
  std::vector<std::string> Messages;
  // Whole texts told through ReportProblem, unlike the messages.
  std::vector<std::string> Problems;
};

TEST_F(RunFixture, TidyRunTellsOneMessageWithItsReasonAndLeavesNoEntries) {
  // The last case has a song document, so problems with its other entry are not reported; reasons
  // are told only when the run ends for lack of a document.
  const TidyCase cases[] = {
      {"score beside the song",
       {{"Song.xml", OneNoteSong()},
        {"SampleData/Instrument00/a.flac", std::string(1 << 16, 's'), false}},
       "",
       RunOutcome::ScoreWritten,
       {"Conversion finished!"},
       {}},
      {"not a zip",
       {},
       "RIFF, not a ZIP",
       RunOutcome::NoScore,
       {"Error while unzip RNS-File!"},
       {"not a ZIP archive"}},
      {"no song document",
       {{"Instruments/a.xml", "<a/>"}},
       "",
       RunOutcome::NoScore,
       {"No notes to convert!"},
       {"no Song.xml in the archive"}},
      {"bad entry besides the document",
       {{"Song.xml", OneNoteSong()}, {"../outside.txt", "x"}},
       "",
       RunOutcome::ScoreWritten,
       {"Conversion finished!"},
       {}},
  };
  for (const TidyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clears the calls, messages and problems of the case before; the folders and settings carry
    // over.
    observer = {};
    const fs::path song = songDir.Path() / "My Song.xrns";
    if (c.Entries.empty())
      test::WriteFile(song, c.Bytes);
    else
      test::WriteZip(song, c.Entries);
    UseSongPath(song);
    const fs::path score = songDir.Path() / "My Song.ly";
    // Scores of an earlier case would otherwise make the existence checks below pass or fail
    // wrongly.
    fs::remove(score);
    fs::remove(songDir.Path() / "My Song.musicxml");
    const RunPlaces places{score.string(), true};
    EXPECT_EQ(c.Outcome, RunConversion(settings, tracks, observer, kDate, {},
                                       true, false, places));
    // Stops the case on a mismatch, as the loop below indexes both lists by the expected size.
    ASSERT_EQ(c.Messages.size(), observer.Messages.size());
    for (size_t i = 0; i < c.Messages.size(); ++i)
      EXPECT_EQ(0u, observer.Messages[i].find(c.Messages[i]))
          << observer.Messages[i];
    EXPECT_EQ(c.Problems, observer.Problems);
    const bool written = c.Outcome == RunOutcome::ScoreWritten;
    EXPECT_EQ(written, fs::exists(score));
    EXPECT_EQ(written, fs::exists(songDir.Path() / "My Song.musicxml"));
    // The score lies beside the song, so the application directory must end up empty, unpacking
    // folder and samples included, whether the run succeeded or not.
    EXPECT_EQ("", Listing());
    // Failures that end early close the progress display as well.
    EXPECT_EQ("SetProgressVisible(false)", observer.Calls.back());
  }
}

TEST_F(RunFixture, TidyRunRefusesAFolderItCannotWriteBeforeUnpacking) {
  UseSong({{"Song.xml", OneNoteSong()}});
  // Never created, so the access check fails with "No such file or directory", whose first letter
  // the reason puts in lower case.
  const fs::path gone = songDir.Path() / "gone";
  struct {
    const char* Name;
    std::string WorkFolder;
    std::string Score;
    std::string Message;
  } const cases[] = {
      {"work folder", (gone / "").string(), "", "Error while unzip RNS-File!"},
      {"score folder", appDir.Directory(), (gone / "song.ly").string(),
       "Cannot write the score!"},
  };
  // The work folder is checked before the score's folder and the first refusal ends the run. In
  // the first case the score would go into the missing folder too, yet one message is shown; in
  // the second the work folder passes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    observer = {};
    settings.ApplicationDirectory = c.WorkFolder;
    EXPECT_EQ(RunOutcome::Refused,
              RunConversion(settings, tracks, observer, kDate, {}, false, false,
                            {c.Score, true}));
    EXPECT_EQ(std::vector<std::string>{c.Message}, observer.Messages);
    // The first case's folder ends in a slash, which the reason drops, so both cases expect the
    // same text.
    EXPECT_EQ(std::vector<std::string>{"cannot write to " + gone.string() +
                                       ": no such file or directory"},
              observer.Problems);
    EXPECT_EQ("", Listing());
  }
}

}  // namespace
}  // namespace morvel
