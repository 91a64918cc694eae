/*
 * Checks reading and keeping parts on a three-track song written to a temporary folder. Most tests
 * read the parts, edit a copy of the rows and keep them, then load the file or read the song again
 * to see what was stored. The others cover a broken file, a folder that is missing and the
 * instrument names.
 */
#include "run/song_parts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "run/chosen_arrangement.h"
#include "song/arrangement.h"
#include "song/arrangement_file.h"
#include "support/song_builder.h"

namespace morvel {

// GoogleTest finds this by the argument's namespace, so it must stay in morvel, outside the
// unnamed namespace.
void PrintTo(const PartRow& row, std::ostream* out) {
  *out << "{tracks";
  for (const int track : row.Tracks) *out << ' ' << track;
  *out << ", \"" << row.Name << "\", \"" << row.Instrument << "\", octave "
       << row.Octave << (row.Drums ? ", drums}" : "}");
}

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A bass line, a lead and a pad, each named for what it plays.
struct BandSong {
  // Declared before the two paths, which are built from it in member order.
  test::TempDir dir;
  std::string song = (dir.Path() / "tune.xrns").string();
  // The constructor writes only the song; a test that needs an arrangement writes it here itself.
  std::string file = (dir.Path() / "tune.arrangement.toml").string();

  BandSong() {
    test::WriteSong(
        song, test::SongWithHead(
                  {"Tune", "By Zenon", 125, 4, {"bassline", "lead", "pad"}, {}},
                  {test::FixtureTrack{{{0, {"C-3"}}, {8, {"G-2"}}}},
                   test::FixtureTrack{{{0, {"E-5"}}, {4, {"G-5"}}}},
                   test::FixtureTrack{{{0, {"C-4"}}, {8, {"E-4"}}}}}));
  }
  SongParts Read() const { return ReadSongParts(song, {}, {}, {}); }
};

std::vector<std::vector<int>> TracksOf(const SongParts& parts) {
  std::vector<std::vector<int>> tracks;
  for (const PartRow& row : parts.Rows) tracks.push_back(row.Tracks);
  return tracks;
}

TEST(SongParts, WithoutAFileTheyAreTheFirstGuessAndKeptAsItIsWritten) {
  BandSong band;
  const SongParts guess = band.Read();
  ASSERT_EQ("", guess.Problem);
  EXPECT_FALSE(guess.FromFile);
  EXPECT_EQ(band.file, guess.File);
  EXPECT_EQ((std::vector<PartRow>{{{1}, "bassline", "Bass Guitar", 0, false},
                                  {{2}, "lead", "Synth Lead", 0, false},
                                  {{3}, "pad", "Synth Pad", 0, false}}),
            guess.Rows);
  std::vector<PartRow> edited = guess.Rows;
  edited[1].Name = "Trumpet 1";
  edited[1].Instrument = "Trumpet in B\u266D";
  KeepSongParts(guess, edited, band.file, band.song);

  // The file is the first guess with exactly the edit, and reads back so.
  const std::string firstGuess = (band.dir.Path() / "guess.toml").string();
  // Written to a second file because band.file already holds the edit. It supplies the fields no
  // row shows, so the comparison covers the whole arrangement.
  ASSERT_TRUE(WriteFirstArrangement(band.song, {}, {}, {}, firstGuess).Written);
  Arrangement expected = *LoadArrangement(firstGuess);
  expected.Parts[1].Name = "Trumpet 1";
  // The guess made this short name for the old name, so the rename must drop it.
  expected.Parts[1].ShortName.reset();
  expected.Parts[1].Instrument = "Trumpet in B\u266D";
  EXPECT_EQ(expected, *LoadArrangement(band.file));
  const SongParts kept = band.Read();
  EXPECT_TRUE(kept.FromFile);
  EXPECT_EQ(edited, kept.Rows);
}

TEST(SongParts, EditsKeepWhatTheFileSaysAndTheOrderOfTheParts) {
  BandSong band;
  test::WriteFile(band.file,
                  "version = 1\n"
                  "[song]\n"
                  "title = \"Rehearsal\"\n"
                  "[[parts]]\n"
                  "tracks = [3, 1]\n"
                  "name = \"Keys\"\n"
                  "short_name = \"K.\"\n"
                  "staves = 2\n"
                  "[drums.samples]\n"
                  "\"ho066\" = \"open hi-hat\"\n");
  const SongParts shown = band.Read();
  ASSERT_EQ("", shown.Problem);
  EXPECT_TRUE(shown.FromFile);
  ASSERT_EQ((std::vector<std::vector<int>>{{3, 1}, {2}}), TracksOf(shown));
  EXPECT_EQ("Keys", shown.Rows[0].Name);
  std::vector<PartRow> edited = shown.Rows;
  // One edit falls on the part the file does not list, the other on the part it does, so both ways
  // through the merge are tried.
  edited[1].Octave = -1;
  edited[0].Name = "Piano";
  KeepSongParts(shown, edited, band.file, band.song);

  const Arrangement kept = *LoadArrangement(band.file);
  EXPECT_EQ("Rehearsal", kept.Title);
  ASSERT_EQ(1u, kept.DrumsBySample.size());
  EXPECT_EQ("open hi-hat", kept.DrumsBySample.at("ho066").Piece);
  ASSERT_EQ(2u, kept.Parts.size());
  EXPECT_EQ((std::vector<int32_t>{3, 1}), kept.Parts[0].Tracks);
  EXPECT_EQ("Piano", kept.Parts[0].Name);
  EXPECT_EQ("K.", kept.Parts[0].ShortName);  // the user's own stays
  EXPECT_EQ(2, kept.Parts[0].Staves);
  // The part the file did not list gets the changed field alone.
  ArrangementPart second;
  // Compared whole: the name and instrument the row showed came from the converter and must not be
  // written along with the octave.
  second.Tracks = {2};
  second.Octave = -1;
  EXPECT_EQ(second, kept.Parts[1]);
  EXPECT_EQ(edited, band.Read().Rows);
}

TEST(SongParts, APartAddedToTheFileKeepsTheUnlistedBeforeItInPlace) {
  BandSong band;
  test::WriteFile(band.file, "version = 1\n[[parts]]\ntracks = [2]\n");
  const SongParts shown = band.Read();
  ASSERT_EQ((std::vector<std::vector<int>>{{2}, {1}, {3}}), TracksOf(shown));
  std::vector<PartRow> edited = shown.Rows;
  // Only the last row changes, yet track 1 must enter the file too. Otherwise the file would list
  // 2 and 3, and track 1 would move behind them.
  edited[2].Name = "Strings";
  KeepSongParts(shown, edited, band.file, band.song);
  const SongParts kept = band.Read();
  EXPECT_EQ(TracksOf(shown), TracksOf(kept));
  EXPECT_EQ(edited, kept.Rows);
  // Emptied, the name is the converter's own again.
  edited[2].Name.clear();
  // The returned rows show the empty name as edited; only the fresh read below has the converter's
  // name in its place.
  const SongParts again = KeepSongParts(kept, edited, band.file, band.song);
  EXPECT_EQ(edited, again.Rows);
  EXPECT_TRUE(again.FromFile);
  EXPECT_EQ(shown.Rows, band.Read().Rows);
}

TEST(SongParts, ABrokenFileGivesItsErrorAndNoPartsToKeep) {
  BandSong band;
  const std::string broken =
      "version = 1\n[[parts]]\ntracks = [1]\noctave = \"high\"\n";
  test::WriteFile(band.file, broken);
  const SongParts shown = band.Read();
  EXPECT_TRUE(shown.BrokenFile);
  EXPECT_THAT(shown.Problem, HasSubstr("tune.arrangement.toml:4: "
                                       "parts[1].octave"));
  EXPECT_TRUE(shown.Rows.empty());
  // No rows are passed for no rows shown, so the sizes agree and the missing arrangement alone
  // causes the throw.
  EXPECT_THROW(KeepSongParts(shown, {}, band.file, band.song),
               std::invalid_argument);
  EXPECT_EQ(broken, test::ReadFile(band.file));
}

TEST(SongParts, AFolderThatCannotBeWrittenIsNamed) {
  BandSong band;
  const SongParts shown = band.Read();
  // The folder "gone" is never created, so the file cannot be opened for writing there.
  const std::string elsewhere =
      (band.dir.Path() / "gone" / "tune.arrangement.toml").string();
  try {
    // Unchanged rows pass the checks on `edited`, so the failure comes from the writing. A
    // std::invalid_argument would not be caught below, as it is no std::runtime_error.
    KeepSongParts(shown, shown.Rows, elsewhere, band.song);
    ADD_FAILURE() << "written to " << elsewhere;
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), HasSubstr(elsewhere));
  }
}

TEST(SongParts, EveryInstrumentIsOfferedAndTheKitsKnown) {
  const std::vector<std::string> names = InstrumentNames();
  // A sample of names, one of them with a flat sign beyond ASCII and one a kit, not the whole
  // table.
  for (const char* name :
       {"Piano", "Bass Guitar", "Trumpet in B\u266D", "Drum Kit"})
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), name)) << name;
  EXPECT_TRUE(IsKitName("Drum Kit"));
  EXPECT_FALSE(IsKitName("Piano"));
  EXPECT_FALSE(IsKitName(""));
}

}  // namespace
}  // namespace morvel
