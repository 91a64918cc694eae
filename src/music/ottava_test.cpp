#include "music/ottava.h"

#include <gtest/gtest.h>

#include "music/clef.h"

namespace morvel {
namespace {

// Two ledger lines reach four steps beyond the staff: A-3 to C-6 around
// the treble staff, B-1 to C-4 around the bass staff.
TEST(OttavaFor, BracketsWhatLeavesTwoLedgerLines) {
  struct Case {
    const char* name;
    int32_t lowest, highest;
    const char* clef;
    int32_t current, expected;
  };
  const Case cases[] = {
      {"on the staff", 35, 35, "treble", 0, 0},
      {"on the second ledger line above", 42, 42, "treble", 0, 0},
      {"one step higher: 8va", 43, 43, "treble", 0, 1},
      {"two octaves up: 15ma", 56, 56, "treble", 0, 2},
      {"never beyond 15ma", 70, 70, "treble", 0, 2},
      {"on the second ledger line below", 26, 26, "treble", 0, 0},
      {"one step lower: 8vb", 25, 25, "treble", 0, -1},
      {"never beyond 15mb", 0, 0, "treble", 0, -2},
      {"a chord that fits", 26, 42, "treble", 0, 0},
      {"the bracket stays while the note fits it", 36, 36, "treble", 1, 1},
      {"and ends when it does not", 26, 26, "treble", 1, 0},
      {"low on the bass staff", 14, 14, "bass", 0, 0},
      {"below it", 13, 13, "bass", 0, -1},
      {"an octave clef moves the staff", 43, 43, "treble^8", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        c.expected,
        OttavaFor(c.lowest, c.highest,
                  music::StaffStepsOf(music::ClefNamed(c.clef)), c.current))
        << c.name;
}

}  // namespace
}  // namespace morvel
