/*
 * Tests the lead sheet from its file name to its removal, largely through ConvertSong on small
 * songs built in a temporary folder. The conversion tests read the files that were put in place,
 * so they cover planning, writing and committing at once. The removal test sets up its files by
 * hand to show what must be spared.
 */
#include "run/lead_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "run/direct_conversion.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;

// The ending follows the format and not the score's own name, as "song.xml" shows, and a dot in a
// folder name is left alone.
TEST(LeadSheetPath, TakesTheScoresNameAndTheFormatsEnding) {
  struct Case {
    const char* score;
    ScoreFormat format;
    const char* sheet;
  };
  const Case cases[] = {
      {"song.ly", ScoreFormat::LilyPond, "song-lead.ly"},
      {"out/song.musicxml", ScoreFormat::MusicXml, "out/song-lead.musicxml"},
      {"song.xml", ScoreFormat::MusicXml, "song-lead.musicxml"},
      {"/a/b.c/song.mxl", ScoreFormat::Mxl, "/a/b.c/song-lead.mxl"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.sheet, LeadSheetPath(c.score, c.format)) << c.score;
}

// Both flags are needed: ConvertSong writes a lead sheet only for a request that is readable as
// well.
ReadableRequest LeadSheetRequest() {
  ReadableRequest readable;
  readable.Enabled = readable.LeadSheet = true;
  return readable;
}

// A bass line and a tune over C and A minor block chords, two bars.
std::string Band() {
  using test::FixtureTrack;
  // One pattern of 32 rows, played once. The chord changes at row 16, the start of the second bar,
  // and the tune is the third track.
  return test::MakeSongDocument(
      {{32,
        {FixtureTrack{{{0, {"C-3"}}, {16, {"A-2"}}}},
         FixtureTrack{
             {{0, {"C-4", "E-4", "G-4"}}, {16, {"A-3", "C-4", "E-4"}}}},
         FixtureTrack{
             {{0, {"E-5"}}, {4, {"G-5"}}, {8, {"E-5"}}, {16, {"A-5"}}}}}}},
      {0});
}

TEST(ConvertSong, WritesTheLeadSheetBesideTheScoreWithTheWholeScoresChords) {
  const test::TempDir dir;
  const fs::path song = dir.Path() / "band.xrns";
  test::WriteSong(song, Band());
  const fs::path score = dir.Path() / "band.ly";
  const SongConversion done = ConvertSong(song.string(), {}, {}, score.string(),
                                          false, LeadSheetRequest());
  ASSERT_TRUE(done.HasScore) << done.Message;
  ASSERT_TRUE(done.LeadSheet);
  EXPECT_EQ((dir.Path() / "band-lead.ly").string(), done.LeadSheet->Path);
  ASSERT_EQ(1u, done.LeadSheet->Plan.Voices.size());
  // Tracks count from 1 here, so 3 is the tune, chosen over the bass and the block chords.
  EXPECT_EQ(3, done.LeadSheet->Plan.Voices.front().Track);
  const std::string sheet = test::ReadFile(done.LeadSheet->Path);
  // The tune's staff alone, under the harmony of all three tracks.
  EXPECT_NE(std::string::npos, sheet.find("StimmeC = "));
  // Voice A belongs to the bass; finding it would mean that the sheet carried more than its one
  // part.
  EXPECT_EQ(std::string::npos, sheet.find("StimmeA = "));
  // C major and A minor, one whole bar each. The chord notes lie in the tracks the sheet leaves
  // out, so this fails if the chords are taken from the tune alone.
  EXPECT_NE(std::string::npos,
            sheet.find("chordSymbols = \\chordmode {\n   c1\n   a1:m\n}"))
      << sheet;
  // The full score stays as it was asked for: no chord symbols.
  EXPECT_EQ(std::string::npos, test::ReadFile(score).find("ChordNames"));
}

// A song of drums alone still gets its score. The missing sheet is no failure: it shows as an
// empty LeadSheet, no file on disk and a note with the reason.
TEST(ConvertSong, WritesNoLeadSheetOfDrumsAndSaysWhy) {
  const test::TempDir dir;
  const fs::path song = dir.Path() / "drums.xrns";
  test::SongHead head;
  // The track's name is what makes it drums here; its notes are plain C-4.
  head.Tracks = {"Kick"};
  test::WriteSong(song,
                  test::SongWithHead(head, {{{{0, {"C-4"}}, {8, {"C-4"}}}}}));
  const fs::path score = dir.Path() / "drums.ly";
  const SongConversion done = ConvertSong(song.string(), {}, {}, score.string(),
                                          false, LeadSheetRequest());
  ASSERT_TRUE(done.HasScore) << done.Message;
  EXPECT_FALSE(done.LeadSheet);
  EXPECT_FALSE(fs::exists(dir.Path() / "drums-lead.ly"));
  EXPECT_NE(std::find(done.Notes.begin(), done.Notes.end(), kNoLeadSheetNote),
            done.Notes.end());
}

// Goes through three situations with the same score: a regular file, which is removed, a link,
// which stays, and a format whose sheet does not exist, which passes quietly.
TEST(RemoveEarlierLeadSheet, RemovesOnlyAFileOfItsName) {
  const test::TempDir dir;
  const fs::path score = dir.Path() / "song.ly";
  const fs::path sheet = dir.Path() / "song-lead.ly";
  test::WriteFile(sheet, "earlier");
  RemoveEarlierLeadSheet(score.string(), ScoreFormat::LilyPond);
  EXPECT_FALSE(fs::exists(sheet));
  // A link of that name is none this program made.
  const fs::path mine = dir.Path() / "mine.ly";
  test::WriteFile(mine, "the user's");
  // The link takes the very name the sheet had, so only its being a link can spare it.
  fs::create_symlink(mine, sheet);
  RemoveEarlierLeadSheet(score.string(), ScoreFormat::LilyPond);
  EXPECT_TRUE(fs::is_symlink(sheet));
  // Looks for "song-lead.musicxml", so the link ending in ".ly" is out of its reach.
  RemoveEarlierLeadSheet(score.string(), ScoreFormat::MusicXml);
  // The file behind the link has to survive as well, not just the link.
  EXPECT_TRUE(fs::exists(mine));
}

}  // namespace
}  // namespace morvel
