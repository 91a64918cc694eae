// Each player's part: the one staff of the full score, heading its own score
// with what the full score gives its first staff alone.
#include "run/score_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "core/text.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

// A player's part of a transposing instrument is written as the player
// reads it; the full score keeps only an octave's transposition.
TEST(PartPlan, WritesATransposingInstrumentsPartAtItsWrittenPitch) {
  struct Case {
    const char* instrument;
    int inScore;
    int inPart;
  };
  const Case cases[] = {
      {"trumpet", 0, 2},    {"alto-sax", 0, 9}, {"bass-guitar", 12, 12},
      {"tenor-sax", 0, 14}, {"piano", 0, 0},    {"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instrument);
    ReadablePlan plan;
    ReadableVoice voice;
    voice.Track = 1;
    voice.Instrument = c.instrument;
    voice.Transposition = c.inScore;
    plan.Voices = {voice, voice};
    EXPECT_EQ(c.inPart, PartPlan(plan, 1).Voices.front().Transposition);
    EXPECT_EQ(c.inScore, plan.Voices[1].Transposition);
  }
}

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

// A song's name may fill a file name on its own: its parts, and their PDF
// and MIDI files, still fit, keep apart and never split a character.
TEST(PartPath, CutsALongScoreNameToFitTheFileSystemsLimit) {
  const std::string umlauts = [] {
    std::string text;
    for (int i = 0; i < 125; ++i) text += "\xC3\xA4";
    return text;
  }();
  const std::string names[] = {std::string(250, 's'), umlauts,
                               "a" + umlauts.substr(0, 248)};
  for (const std::string& stem : names) {
    SCOPED_TRACE(stem.size());
    std::vector<std::string> files;
    for (const size_t index : {size_t{0}, size_t{1}, size_t{99999}}) {
      const std::string path = PartPath("out/" + stem + ".ly", index,
                                        "abcdefghijklmnopqrstuvwxyz0123456789");
      const std::string file = std::filesystem::path(path).filename().string();
      EXPECT_LE(file.size() - 3 + 5, kLongestPartFileName) << file;
      EXPECT_EQ("out", std::filesystem::path(path).parent_path().string());
      EXPECT_EQ(file, CleanText(file)) << "a character was split";
      EXPECT_TRUE(IsPartFileName("out/" + stem + ".ly", file)) << file;
      files.push_back(file);
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files.end(), std::adjacent_find(files.begin(), files.end()));
  }
}

TEST(IsPartFileName, KnowsTheScoresPartsAndTheirEngravingsOnly) {
  const struct {
    const char* file;
    bool part;
  } cases[] = {
      {"song-01-Bass.ly", true},      {"song-01-Bass.pdf", true},
      {"song-01-Bass.midi", true},    {"song-100-Lead-Pad-2.ly", true},
      {"song-01-part.ly", true},      {"song.ly", false},
      {"song-01-Bass.txt", false},    {"song-1-Bass.ly", false},
      {"song-01-.ly", false},         {"song-01-My Bass.ly", false},
      {"song-01Bass.ly", false},      {"other-01-Bass.ly", false},
      {"song-two-01-Bass.ly", false}, {"song-01-Bass.ly.bak", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.part, IsPartFileName("out/song.ly", c.file)) << c.file;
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
  const std::string score = (dir.Path() / "two.ly").string();
  RunChoices choices;
  choices.Readable.Enabled = true;
  std::deque<AtomicFile> staged;
  const std::vector<PartFile> parts =
      WriteParts(song.Model, choices, song.Settings, song.Readable, score,
                 "song.xrns", staged);
  ASSERT_EQ(2u, parts.size());
  // Nothing is in place before the set is committed.
  for (const PartFile& part : parts)
    EXPECT_FALSE(std::filesystem::exists(part.Path)) << part.Path;
  std::vector<AtomicFile*> set;
  for (AtomicFile& file : staged) set.push_back(&file);
  CommitTogether(set);
  EXPECT_EQ("T1", parts[0].Name);
  EXPECT_EQ((dir.Path() / "two-02-T2.ly").string(), parts[1].Path);
  for (const PartFile& part : parts)
    EXPECT_NE(std::string::npos,
              test::ReadFile(part.Path).find("instrument = \"" + part.Name))
        << part.Path;
}

// A keyboard's part (a track that names no instrument plays the piano)
// shows the score's chord symbols when the score asks for them, and only
// then: naming costs a build of every pitched part.
TEST(WriteParts, AChordInstrumentsPartShowsTheChordsTheScoreAsksFor) {
  const ConversionResult song = TwoPlayers();
  for (const bool chords : {false, true}) {
    SCOPED_TRACE(chords);
    test::TempDir dir;
    RunChoices choices;
    choices.Readable.Enabled = true;
    choices.Readable.Chords = chords;
    std::deque<AtomicFile> staged;
    const std::vector<PartFile> parts =
        WriteParts(song.Model, choices, song.Settings, song.Readable,
                   (dir.Path() / "two.ly").string(), "song.xrns", staged);
    std::vector<AtomicFile*> set;
    for (AtomicFile& file : staged) set.push_back(&file);
    CommitTogether(set);
    ASSERT_EQ(2u, parts.size());
    EXPECT_EQ(chords, test::ReadFile(parts[0].Path).find("\\new ChordNames") !=
                          std::string::npos);
  }
}

// A rerun replaces the set of parts as a whole: the parts it did not write
// go with their engravings; what is not named as a part of this score stays.
TEST(RemoveEarlierParts, RemovesOnlyThisScoresPartsThatWereNotKept) {
  test::TempDir dir;
  const std::string score = (dir.Path() / "s.ly").string();
  const char* earlier[] = {"s-01-Bass.ly",   "s-01-Bass.pdf", "s-03-Drums.ly",
                           "s-03-Drums.pdf", "s-04-Pad.midi", "s.ly",
                           "s-04 notes.txt", "s-05-x.ly.bak", "t-03-Drums.ly"};
  for (const char* name : earlier) test::WriteFile(dir.Path() / name, "x");
  std::filesystem::create_directory(dir.Path() / "s-06-Dir.ly");
  std::filesystem::create_symlink("t-03-Drums.ly", dir.Path() / "s-07-Ln.ly");
  RemoveEarlierParts(score, {{"Bass", (dir.Path() / "s-01-Bass.ly").string()}});
  std::vector<std::string> left;
  for (const auto& item : std::filesystem::directory_iterator(dir.Path()))
    left.push_back(item.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(
      (std::vector<std::string>{
          "s-01-Bass.ly", "s-01-Bass.pdf", "s-04 notes.txt", "s-05-x.ly.bak",
          "s-06-Dir.ly", "s-07-Ln.ly", "s.ly", "t-03-Drums.ly"}),
      left);
}

}  // namespace
}  // namespace morvel
