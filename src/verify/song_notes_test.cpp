/*
 * Checks how cells become pitches, how events become timed notes, and which MIDI key a voice's
 * first note gets. The tests are mostly tables whose failures print the cell or case name.
 * Expected notes are written as text by Describe, so one comparison covers start, length, pitch
 * and order.
 */
#include "verify/song_notes.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

// Each note ends in a space, the last one too, so expected strings need it as well; no notes give
// an empty string.
std::string Describe(const std::vector<SongNote>& notes) {
  std::string text;
  for (const SongNote& note : notes)
    text += std::to_string(note.Start) + "+" + std::to_string(note.Length) +
            ":" + std::to_string(note.Pitch) + " ";
  return text;
}

TEST(CellPitch, ReadsNoteCellsOnly) {
  struct Case {
    const char* Cell;
    int Expected;  // -1: no note
  };
  // "B#4" is 4 * 12 + 11 + 1 = 60, carried past its own octave digit, and a small letter reads
  // like a capital.
  const Case cases[] = {{"C-0", 0},  {"C-4", 48},  {"C#4", 49}, {"B-4", 59},
                        {"B#4", 60}, {"A#9", 118}, {"g-3", 43}, {"OFF", -1},
                        {"---", -1}, {"H-4", -1},  {"C-", -1},  {"Cb4", -1}};
  // -1 can stand for no note because the lowest pitch, "C-0", is 0.
  for (const Case& c : cases)
    EXPECT_EQ(c.Expected, CellPitch(c.Cell).value_or(-1)) << c.Cell;
}

TEST(SongVoices, TimesEveryEventAsTheWalkerHandsItOn) {
  struct Case {
    const char* Name;
    std::vector<RecordedEvent> Events;
    bool TieNotes;
    std::string Expected;  // start+length:pitch for every note
    int64_t Lines;
  };
  const Case cases[] = {
      {"leading rest, two notes",
       {{1, "OFF", 4}, {1, "C-4", 8}, {1, "E-4", 4}},
       true,
       "4+8:48 12+4:52 ",
       16},
      {"a chord sounds each pitch once, cells in any order",
       {{1, "G-4C-4C-4", 6}},
       true,
       "0+6:48 0+6:55 ",
       6},
      {"a note-off beside a note is lost",
       {{1, "OFFE-4---", 3}},
       true,
       "0+3:52 ",
       3},
      {"note-offs alone make a rest",
       {{1, "OFFOFF", 5}, {1, "D-4", 3}},
       true,
       "5+3:50 ",
       8},
      {"an event of no length sounds nothing",
       {{1, "C-4", 0}, {1, "D-4", 2}},
       true,
       "0+2:50 ",
       2},
      {"tied over the bar line",
       {{1, "OFF", 12}, {1, "C-4", 40}},
       true,
       "12+40:48 ",
       52},
      {"without ties the bar line ends it",
       {{1, "OFF", 12}, {1, "C-4", 40}},
       false,
       "12+4:48 ",
       52},
      {"without ties a note inside a bar keeps its length",
       {{1, "C-4", 3}, {1, "D-4", 13}},
       false,
       "0+3:48 3+13:50 ",
       16},
  };
  for (const Case& c : cases) {
    const std::vector<VoiceNotes> voices =
        SongVoices(c.Events, {1}, 16, c.TieNotes);
    // Stops the test before voices[0] is read from an empty result.
    ASSERT_EQ(1u, voices.size()) << c.Name;
    EXPECT_EQ(c.Expected, Describe(voices[0].Notes)) << c.Name;
    EXPECT_EQ(c.Lines, voices[0].Lines) << c.Name;
  }
}

TEST(SongVoices, KeepsVoicesApartInScoreOrder) {
  // Track 3 has no events and must still come back, empty and in its place. Each track counts its
  // own lines, so track 5's chord starts at 8, after its own rest.
  const std::vector<VoiceNotes> voices = SongVoices(
      {{2, "C-4", 8}, {2, "D-4", 8}, {5, "OFF", 8}, {5, "E-3G-3", 8}},
      {2, 3, 5}, 16, true);
  ASSERT_EQ(3u, voices.size());
  EXPECT_EQ(2, voices[0].Track);
  EXPECT_EQ("C-4", voices[0].FirstCell);
  EXPECT_EQ(3, voices[1].Track);
  EXPECT_TRUE(voices[1].Notes.empty());
  EXPECT_EQ(0, voices[1].Lines);
  EXPECT_EQ("E-3", voices[2].FirstCell);
  EXPECT_EQ(40, voices[2].FirstPitch);
  EXPECT_EQ("8+8:40 8+8:43 ", Describe(voices[2].Notes));
}

TEST(SongVoices, RefusesCellsThatAreNoNotes) {
  EXPECT_THROW(SongVoices({{1, "X-4", 4}}, {1}, 16, true),
               std::invalid_argument);
}

TEST(FirstMidiKey, PlacesTheFirstNoteWithinAFourthOfTheStart) {
  struct Case {
    const char* Cell;
    int Shift;
    bool Sharps;
    int Expected;
  };
  // The octave digit plays no part: "C-4" and "C-9" both give 60. Only the shift moves the start,
  // so "E-4" at shift 3 is 48 + 36 + 4 = 88, and "G-4" at shift 0 falls below its start to 48 - 12
  // + 7 = 43.
  const Case cases[] = {
      {"C-4", 1, true, 60},  {"C-9", 1, true, 60},  {"F-2", 1, true, 65},
      {"G-4", 1, true, 55},  {"B-4", 1, true, 59},  {"F#4", 1, true, 66},
      {"F#4", 1, false, 54},  // ges lies below c'
      {"C#4", 1, false, 61},  // des
      {"A#4", 1, true, 58},  {"A#4", 1, false, 58}, {"E-4", 3, true, 88},
      {"D-4", -3, true, 14}, {"G-4", 0, true, 43},  {"B#4", 1, true, 60},
      {"B#4", 1, false, 60},  // bis and c are the same key
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.Expected, FirstMidiKey(c.Cell, c.Shift, c.Sharps))
        << c.Cell << " shift " << c.Shift << (c.Sharps ? " sharps" : " flats");
}

}  // namespace
}  // namespace morvel
