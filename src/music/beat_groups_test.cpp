/*
 * Compares BeatGroups with a table of meters, from those that give no groups to odd and even ones.
 */
#include "music/beat_groups.h"

#include <gtest/gtest.h>

namespace morvel::music {
namespace {

TEST(BeatGroups, GathersEighthsAndSixteenthsAsAPlayerCounts) {
  struct Case {
    TimeSignature Time;
    std::vector<int32_t> Groups;
  };
  // For 11/16, 11 / 2 gives five twos, and the last becomes 3 to take up the odd beat: 2 + 2 + 2 +
  // 2 + 3 = 11.
  const Case cases[] = {
      {{4, 4}, {}},
      {{5, 4}, {}},
      {{3, 8}, {}},
      {{4, 16}, {}},
      {{5, 16}, {3, 2}},
      {{5, 8}, {3, 2}},
      {{6, 8}, {3, 3}},
      {{7, 8}, {2, 2, 3}},
      {{9, 16}, {3, 3, 3}},
      {{8, 8}, {2, 2, 2, 2}},
      {{11, 16}, {2, 2, 2, 2, 3}},
      {{12, 8}, {3, 3, 3, 3}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.Groups, BeatGroups(c.Time))
        << c.Time.Beats << "/" << c.Time.BeatType;
}

}  // namespace
}  // namespace morvel::music
