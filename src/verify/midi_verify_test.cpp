/*
 * Tests CompareVoice and the two text helpers against one short song of four notes in a single 4/4
 * bar. Song gives it in pattern lines and Heard gives the same music in quarter notes, an octave
 * higher; the cases then alter the MIDI side and check the exact texts. Compare fixes the grid and
 * the voice name, so a case states only its notes and whether lengths count.
 */
#include "verify/midi_verify.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace morvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// C-4 for a quarter, then E-4 G-4 for a half, then D-4 for a quarter (4/4,
// line value 16): the song and the MIDI LilyPond makes of it an octave up.
VoiceNotes Song() {
  VoiceNotes voice;
  voice.Track = 1;
  voice.Notes = {{0, 4, 48}, {4, 8, 52}, {4, 8, 55}, {12, 4, 50}};
  voice.Lines = 16;
  return voice;
}
std::vector<MidiNote> Heard() {
  return {{0, 1, 60}, {1, 2, 64}, {1, 2, 67}, {3, 1, 62}};
}

// The grid's slack stays 0, so times must meet the pattern lines exactly but for rounding error.
std::vector<std::string> Compare(const std::vector<MidiNote>& midi,
                                 bool lengths = true) {
  return CompareVoice(Song(), midi, TimeGrid{16, 16, lengths},
                      "StimmeA (track 1)");
}

// Two octaves more make the shift 84 - 48 = 36, still a multiple of 12, so no difference is told.
TEST(CompareVoice, AcceptsTheSameNotesInAnotherOctave) {
  EXPECT_THAT(Compare(Heard()), IsEmpty());
  std::vector<MidiNote> twoUp = Heard();
  for (MidiNote& note : twoUp) note.Key += 24;
  EXPECT_THAT(Compare(twoUp), IsEmpty());
}

TEST(CompareVoice, NamesVoiceBarAndPlaceOfEachDifference) {
  struct Case {
    const char* Name;
    std::vector<MidiNote> Midi;
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {"a wrong pitch in the chord",
       {{0, 1, 60}, {1, 2, 64}, {1, 2, 65}, {3, 1, 62}},
       {"StimmeA (track 1), bar 1 at 1/4: the song plays E-4 G-4, the MIDI has "
        "E-4 F-4"}},
      {"a missing note",
       {{0, 1, 60}, {1, 2, 64}, {1, 2, 67}},
       {"StimmeA (track 1), bar 1 at 3/4: the song plays D-4, the MIDI has "
        "nothing"}},
      {"a note too many, in the next bar",
       {{0, 1, 60}, {1, 2, 64}, {1, 2, 67}, {3, 1, 62}, {4.5, 0.5, 62}},
       {"StimmeA (track 1), bar 2 at 1/8: the song plays nothing, the MIDI has "
        "D-4"}},
      {"a note that starts late",
       {{0, 1, 60}, {1.25, 1.75, 64}, {1.25, 1.75, 67}, {3, 1, 62}},
       {"StimmeA (track 1), bar 1 at 1/4: the song plays E-4 G-4, the MIDI has "
        "nothing",
        "StimmeA (track 1), bar 1 at 5/16: the song plays nothing, the MIDI "
        "has E-4 G-4"}},
      {"a tie lost",
       {{0, 1, 60}, {1, 1, 64}, {1, 2, 67}, {3, 1, 62}},
       {"StimmeA (track 1), bar 1 at 1/4: E-4 lasts 1/2 in the song, 1/4 in "
        "the MIDI"}},
      {"a start that is no octave of the song's",
       {{0, 1, 61}, {1, 2, 65}, {1, 2, 68}, {3, 1, 63}},
       {"StimmeA (track 1), bar 1: the voice starts on C-4, the MIDI on C#4 "
        "(not "
        "the same note in another octave)"}},
      {"a note between two pattern lines",
       {{0, 1, 60}, {1, 2, 64}, {1, 2, 67}, {3, 1, 62}, {3.1, 0.5, 60}},
       {"StimmeA (track 1), bar 1 at 3/4: the MIDI has a note off the "
        "pattern-line "
        "grid"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Expected, Compare(c.Midi)) << c.Name;
}

TEST(CompareVoice, IgnoresLengthsWhenToldTo) {
  // The E-4 has lost its tie as in the case above, but with lengths off only starts and pitches
  // count.
  EXPECT_THAT(Compare({{0, 1, 60}, {1, 1, 64}, {1, 2, 67}, {3, 1, 62}}, false),
              IsEmpty());
}

TEST(CompareVoice, CountsWhatItLeavesOut) {
  std::vector<MidiNote> shifted;
  for (int i = 0; i < 20; ++i) shifted.push_back({i + 0.25, 0.5, 60});
  VoiceNotes song = Song();
  const std::vector<std::string> report =
      CompareVoice(song, shifted, TimeGrid{16, 16, true}, "StimmeA", 3);
  // Twenty MIDI starts and three song starts make 23 differences: three are told and the fourth
  // text counts the other 20.
  ASSERT_EQ(4u, report.size());
  EXPECT_EQ("StimmeA: 20 more differences", report.back());
}

TEST(WholeNoteFraction, Reduces) {
  EXPECT_EQ("1/4", WholeNoteFraction(4, 16));
  EXPECT_EQ("3/16", WholeNoteFraction(3, 16));
  EXPECT_EQ("5/4", WholeNoteFraction(20, 16));
  EXPECT_EQ("1/1", WholeNoteFraction(32, 32));
  // Covers both ends of the range that has names, 0 and 119, and a sharp between them.
  EXPECT_THAT(
      std::vector<std::string>({PitchName(0), PitchName(49), PitchName(119)}),
      ElementsAre("C-0", "C#4", "B-9"));
}

}  // namespace
}  // namespace morvel
