#include "music/clef.h"

#include <gtest/gtest.h>

#include "song/arrangement.h"

namespace morvel::music {
namespace {

// Steps count 7 to the octave from C-0: C-4 is 28, E-4 30, F-5 38.
TEST(Clef, NamesReadBackAndGiveTheStaffsOuterLines) {
  struct Case {
    const char* clef;
    int32_t low, high;
  };
  const Case cases[] = {
      {"treble", 30, 38},  // E-4 to F-5
      {"bass", 18, 26},    // G-2 to A-3
      {"alto", 24, 32},    // F-3 to G-4
      {"tenor", 22, 30},   // D-3 to E-4
      // An octave clef shows the pitches an octave or two off.
      {"treble^8", 37, 45},
      {"treble_8", 23, 31},
      {"bass_8", 11, 19},
      {"bass_15", 4, 12},
      {"treble^15", 44, 52},
  };
  for (const Case& c : cases) {
    const Clef clef = ClefNamed(c.clef);
    EXPECT_EQ(c.clef, NameOfClef(clef));
    const StaffSteps steps = StaffStepsOf(clef);
    EXPECT_EQ(c.low, steps.Low) << c.clef;
    EXPECT_EQ(c.high, steps.High) << c.clef;
  }
  EXPECT_EQ(ClefSign::Percussion, ClefNamed("percussion").Sign);
  for (const char* name : {"", "soprano", "treble^7", "bass_", "Treble"})
    EXPECT_THROW(ClefNamed(name), std::invalid_argument) << name;
}

// The arrangement file checks its clefs before the music layer sees them:
// the two lists must be one.
TEST(Clef, ReadsEveryClefAnArrangementMayName) {
  for (const std::string_view name : kArrangementClefs)
    EXPECT_EQ(name, NameOfClef(ClefNamed(name)));
}

TEST(ClefForKeys, KeepsNotesNearTheStaff) {
  const std::pair<std::vector<int>, const char*> cases[] = {
      {{60, 64, 67, 72}, "treble"},
      {{36, 40, 43, 48}, "bass"},
      {{84, 88, 91, 96}, "treble^8"},
      {{24, 28, 31}, "bass_8"},
      {{}, "treble"},
  };
  for (const auto& [keys, clef] : cases)
    EXPECT_EQ(clef, NameOfClef(ClefForKeys(keys)))
        << ::testing::PrintToString(keys);
  // A keyboard's staff is treble or bass, whatever its notes.
  EXPECT_EQ(kTrebleClef, ClefForKeys({84, 88, 91, 96}, false));
  EXPECT_EQ(kBassClef, ClefForKeys({24, 28, 31}, false));
}

}  // namespace
}  // namespace morvel::music
