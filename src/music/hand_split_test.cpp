/*
 * Checks where LeftHandBelow parts a chord and when NeedsGrandStaff asks for two staves. The chord
 * counts for the second question are built with CountChord, as plain lists of keys and times, and
 * the cap on distinct chords is tested at the end.
 */
#include "music/hand_split.h"

#include <gtest/gtest.h>

namespace morvel::music {
namespace {

// Each chord's left hand, parted near middle C: the notes below the key
// found. Keys are MIDI keys (middle C 60).
TEST(HandSplit, PartsEachChordWhereItReads) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    int below;
  };
  // A chord whole in the right hand gives its lowest key, one whole in the left its highest key
  // plus one: 58 gives 59. E3 to G#4 lies 5 semitones too low for the upper staff and 4 too high
  // for the lower, so it parts, and 59 | 64 is the gap around 60. In the octaves the two 60s are
  // never parted; leaving 60 to 84 to one hand would span 24, more than a twelfth, so the cut
  // falls at 72.
  const Case cases[] = {
      {"D4 alone: right hand", {62}, 62},
      {"A#3 alone: left hand", {58}, 59},
      {"G3 is off the treble staff: left", {55}, 56},
      {"F#4 is off the bass staff: right", {66}, 66},
      {"a close triad over middle C stays whole", {57, 60, 64}, 57},
      {"E5 A5 C6 high up stays whole", {76, 81, 84}, 76},
      {"a close chord low down stays whole", {40, 43, 48}, 49},
      {"E3 to G#4 fits no staff whole: parted", {52, 56, 59, 64, 68}, 64},
      {"an open chord of two octaves: at the gap", {36, 48, 55, 64, 67}, 55},
      {"a tenth in each hand", {41, 48, 57, 65, 72, 77}, 65},
      {"octaves: an octave in each hand", {48, 60, 60, 72, 84}, 72},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.below, LeftHandBelow(c.keys, 60)) << c.what;
}

TEST(HandSplit, AGrandStaffOnlyWhereBothHandsPlay) {
  const auto counted = [](std::vector<std::pair<std::vector<int>, int>> list) {
    ChordCounts chords;
    for (const auto& [keys, times] : list) CountChord(chords, keys, times);
    return chords;
  };
  struct Case {
    const char* what;
    ChordCounts chords;
    int64_t wideBars;  // of 100
    bool grand;
  };
  // Bass and melody struck together span 36 semitones, so they need no wide bars; struck in turn,
  // they need 5 wide bars in 100. The two registers have only 1, so one staff stays although each
  // hand would play half the notes.
  const Case cases[] = {
      {"a melody in the treble", counted({{{72}, 50}, {{76}, 50}}), 0, false},
      {"one high outlier", counted({{{72}, 96}, {{104}, 1}}), 1, false},
      {"one low outlier", counted({{{72, 76}, 96}, {{36}, 1}}), 1, false},
      {"bass and melody together", counted({{{36, 72}, 40}, {{43, 76}, 40}}), 0,
       true},
      {"bass and melody in turn, bar by bar", counted({{{36}, 40}, {{72}, 40}}),
       50, true},
      {"chords wider than a twelfth, each hand plays",
       counted({{{48, 55, 64, 72}, 30}, {{60, 64}, 10}}), 0, true},
      {"two registers passage by passage: one staff, clefs change",
       counted({{{40}, 50}, {{79}, 50}}), 1, false},
      {"nothing", {}, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.grand, NeedsGrandStaff(c.chords, 60, 100, c.wideBars))
        << c.what;
  // The count stops growing at kMostCountedChords distinct chords.
  ChordCounts many;
  // Quotient and remainder make each pair distinct, and the second key is at least 128, so the
  // keys ascend. The last ten find the map full.
  for (int key = 0; key < static_cast<int>(kMostCountedChords) + 10; ++key)
    CountChord(many, {key % 128, key / 128 + 128});
  // A chord already counted still grows when the map is full.
  CountChord(many, {0, 128});
  EXPECT_EQ(kMostCountedChords, many.size());
  EXPECT_EQ(2, many.at({0, 128}));
}

}  // namespace
}  // namespace morvel::music
