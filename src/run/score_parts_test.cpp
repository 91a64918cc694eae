// Each player's part: the one staff of the full score, heading its own score
// with what the full score gives its first staff alone.
#include "run/score_parts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/song_builder.h"

namespace morvel {
namespace {

// The index counts from zero and the file number from one, so index 11 gives 12, padded to two
// digits. Each run of characters outside plain letters and digits becomes one hyphen, with none
// kept at either end: "../../etc/passwd" ends as "etc-passwd". A name with nothing left becomes
// "part", and a long one is cut to 32 characters.
TEST(PartPath, NamesThePartBesideTheScoreWithoutLeavingItsFolder) {
  const struct {
    const char* score;
    size_t index;
    const char* name;
    const char* expected;
  } cases[] = {
      {"out/song.ly", 0, "Bass", "out/song-01-Bass.ly"},
      {"song.ly", 11, "Lead / Pad 2", "song-12-Lead-Pad-2.ly"},
      {"/a/b.c/song.ly", 2, "../../etc/passwd", "/a/b.c/song-03-etc-passwd.ly"},
      {"song.ly", 0, "-o x", "song-01-o-x.ly"},
      {"song.ly", 0,
       "\xC3\x91"
       "and\xC3\xBA",
       "song-01-and.ly"},
      {"song.ly", 0, "", "song-01-part.ly"},
      {"song.ly", 0, "::", "song-01-part.ly"},
      {"song.ly", 0, "abcdefghijklmnopqrstuvwxyz0123456789",
       "song-01-abcdefghijklmnopqrstuvwxyz012345.ly"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, PartPath(c.score, c.index, c.name)) << c.name;
}

// Two tracks in two sections, the tempo changing in the second.
ConversionResult TwoPlayers() {
  test::PlayedSong song;
  test::FixturePattern pattern;
  pattern.Lines = 32;
  pattern.Tracks = {{{{0, {"C-4"}}, {16, {"E-4"}}}},
                    {{{0, {"C-3"}}, {16, {"G-3"}}}}};
  song.Patterns = {pattern};
  // The value is hexadecimal: A0 is 160, the second tempo the part is searched for below.
  song.Effects = {{{1, 16, "ZT", "A0"}}};
  // Playing the one pattern twice gives each section name a pass of its own.
  song.Sequence = {0, 0};
  song.Sections = {"Intro", "Verse"};
  ReadableRequest request;
  request.Enabled = true;
  request.FileTitle = "two";
  std::ostringstream full;
  // The score text goes to a string that only serves the failure message; callers use the model,
  // settings and readable plan kept in the result.
  ConversionResult result = ConvertDocument(
      test::MakePlayedSong(song), OpenRun({}, {}, request).Choices, {2026, "x"},
      {"memory", [&full]() -> std::ostream& { return full; }});
  // An ASSERT cannot stand in a function that returns a value, so each caller asserts the count
  // again before it indexes the voices.
  EXPECT_EQ(2u, result.Readable.Voices.size()) << full.str();
  return result;
}

TEST(WritePartScore, GivesThePartTheTempoMarksAndItsNameInTheHeader) {
  const ConversionResult song = TwoPlayers();
  ASSERT_EQ(2u, song.Readable.Voices.size());
  RunChoices choices;
  choices.Readable.Enabled = true;
  std::ostringstream out;
  // Index 1 picks the second voice, hence "T2", "StimmeB" and the bass clef for its notes C-3 and
  // G-3.
  WritePartScore(song.Model, choices, song.Settings, song.Readable, 1, out,
                 "part");
  const std::string part = out.str();
  for (const char* wanted :
       {"  instrument = \"T2\"\n", "\\tempo 4 = 125", "\\tempo 4 = 160",
        "\\mark \\markup \\box \"Verse\"", "StimmeB = {", "\\clef \"bass\""})
    EXPECT_NE(std::string::npos, part.find(wanted)) << wanted << '\n' << part;
  // The header names the player: the staff does not, nor is it hidden when
  // it rests a whole system.
  for (const char* unwanted :
       {"StimmeA", "instrumentName", "RemoveEmptyStaves"})
    EXPECT_EQ(std::string::npos, part.find(unwanted)) << unwanted << '\n'
                                                      << part;
  // With two voices, index 2 is the first past the end and must throw.
  EXPECT_THROW(WritePartScore(song.Model, choices, song.Settings, song.Readable,
                              2, out, "part"),
               std::out_of_range);
}

TEST(WriteParts, WritesEachPartBesideTheScore) {
  const ConversionResult song = TwoPlayers();
  test::TempDir dir;
  // No score is written at this path; it only gives the parts their folder and the stem "two".
  const std::string score = (dir.Path() / "two.ly").string();
  RunChoices choices;
  choices.Readable.Enabled = true;
  const std::vector<PartFile> parts = WriteParts(
      song.Model, choices, song.Settings, song.Readable, score, "song.xrns");
  ASSERT_EQ(2u, parts.size());
  EXPECT_EQ("T1", parts[0].Name);
  EXPECT_EQ((dir.Path() / "two-02-T2.ly").string(), parts[1].Path);
  // Reading each file back proves that the returned path is where that player's part was written.
  for (const PartFile& part : parts)
    EXPECT_NE(std::string::npos,
              test::ReadFile(part.Path).find("instrument = \"" + part.Name))
        << part.Path;
}

}  // namespace
}  // namespace morvel
