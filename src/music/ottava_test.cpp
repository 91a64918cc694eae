/*
 * Checks which octave bracket OttavaFor picks for a bar's lowest and highest step, given a named
 * clef and the bracket already in force.
 */
#include "music/ottava.h"

#include <gtest/gtest.h>

#include "music/clef.h"

namespace morvel {
namespace {

// Two ledger lines reach four steps beyond the staff: A-3 to C-6 around
// the treble staff, B-1 to C-4 around the bass staff.
TEST(OttavaFor, BracketsBarsThatLeaveTheStaff) {
  struct Case {
    const char* name;
    int32_t lowest, highest;
    const char* clef;
    int32_t current, expected;
  };
  // On the treble staff (30 to 38) two ledger lines reach 42. Step 44 leaves them and 8va brings
  // it to 37; step 56 would still be at 49 under 8va, so it takes 15ma. Step 40 keeps a bracket in
  // force but would not start one, as it fits within the ledger lines.
  const Case cases[] = {
      {"on the staff", 35, 35, "treble", 0, 0},
      {"on the third ledger line above: 8va", 44, 44, "treble", 0, 1},
      {"two octaves up: 15ma", 56, 56, "treble", 0, 2},
      {"never beyond 15ma", 70, 70, "treble", 0, 2},
      {"on the third ledger line below: 8vb", 24, 24, "treble", 0, -1},
      {"never beyond 15mb", 0, 0, "treble", 0, -2},
      {"a chord that fits", 26, 42, "treble", 0, 0},
      {"the bracket stays while the bar sits off the staff", 40, 40, "treble",
       1, 1},
      {"and ends when the bar is on the staff", 33, 36, "treble", 1, 0},
      {"or when it does not fit under it", 26, 40, "treble", 1, 0},
      {"low on the bass staff", 14, 14, "bass", 0, 0},
      {"below it", 13, 13, "bass", 0, -1},
      {"an octave clef moves the staff", 45, 45, "treble^8", 0, 0},
      {"no 8vb under an octave-up clef", 30, 30, "treble^8", 0, 0},
      {"but 8va over it", 55, 55, "treble^8", 0, 1},
  };
  for (const Case& c : cases) {
    // Staff steps and octave change must come from the same clef, since the change decides which
    // bracket direction is ruled out.
    const music::Clef clef = music::ClefNamed(c.clef);
    EXPECT_EQ(c.expected,
              OttavaFor(c.lowest, c.highest, music::StaffStepsOf(clef),
                        clef.OctaveChange, c.current))
        << c.name;
  }
}

}  // namespace
}  // namespace morvel
