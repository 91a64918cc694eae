#include "music/bar_grid.h"

#include <gtest/gtest.h>

namespace morvel::music {
namespace {

TEST(BarAt, RunsBarsFromTheStartAndAgainAfterEachCut) {
  // Bars of 16 lines; breaks cut the played lines at 21 and 45.
  const std::vector<int64_t> cuts = {21, 45};
  struct Case {
    int64_t Line;
    BarSpan Bar;
  };
  const Case cases[] = {
      {0, {0, 16}},  {15, {0, 16}},  {16, {16, 5}},
      {20, {16, 5}}, {21, {21, 16}}, {37, {37, 8}},
      {44, {37, 8}}, {45, {45, 16}}, {61, {61, 16}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BarAt(16, cuts, c.Line), c.Bar) << "line " << c.Line;
  // A cut on a bar line changes nothing.
  EXPECT_EQ(BarAt(16, {32}, 40), (BarSpan{32, 16}));
  EXPECT_EQ(BarAt(16, {}, 40), (BarSpan{32, 16}));
}

TEST(MeterOfBar, CountsWholeBeatsOrTheLargestValueThatFits) {
  struct Case {
    int64_t Lines;
    int32_t LineValue, BeatType, Beats, Type;
  };
  const Case cases[] = {
      {12, 16, 4, 3, 4},
      {5, 16, 4, 5, 16},
      {6, 16, 4, 3, 8},
      {10, 16, 4, 5, 8},
      {4, 16, 4, 1, 4},
      {3, 8, 8, 3, 8},
      {7, 32, 4, 7, 32},
      // On a grid of triplets (units of 1/48) three units are a 16th.
      {36, 48, 4, 3, 4},
      {18, 48, 4, 3, 8},
      {15, 48, 4, 5, 16},
  };
  for (const Case& c : cases) {
    const TimeSignature meter = MeterOfBar(c.Lines, c.LineValue, c.BeatType);
    EXPECT_EQ(meter.Beats, c.Beats) << c.Lines << " lines of 1/" << c.LineValue;
    EXPECT_EQ(meter.BeatType, c.Type)
        << c.Lines << " lines of 1/" << c.LineValue;
  }
}

}  // namespace
}  // namespace morvel::music
