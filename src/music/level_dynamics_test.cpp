#include "music/level_dynamics.h"

#include <gtest/gtest.h>

namespace morvel::music {
namespace {

constexpr double kMinusTen = 0.31622776601683794;  // -10 dB

// A swell down and up again in every 64-line pattern, each envelope's
// last point a line before its pattern's end, then a fade to nothing.
std::vector<LevelSpan> Swells() {
  return {{0, 32, 1, kMinusTen},  {32, 63, kMinusTen, 1},  {63, 64, 1, 1},
          {64, 96, 1, kMinusTen}, {96, 127, kMinusTen, 1}, {127, 128, 1, 1},
          {128, 191, 1, 0.5},     {191, 192, 0.5, 0.5},    {192, 255, 0.5, 0},
          {255, 256, 0, 0}};
}

TEST(RampsOf, JoinsOneWayAcrossAHeldLineAndLeavesOutSmallMoves) {
  std::vector<LevelSpan> spans = Swells();
  spans.push_back({256, 300, 1, 0.9});  // under a decibel: no hairpin
  const std::vector<LevelRamp> ramps = RampsOf(spans);
  ASSERT_EQ(ramps.size(), 5u);
  EXPECT_EQ(ramps[0].End, 32);
  EXPECT_EQ(ramps[1].Start, 32);
  EXPECT_EQ(ramps[1].End, 64);  // over the line the envelope holds
  EXPECT_EQ(ramps[4].Start, 128);
  EXPECT_EQ(ramps[4].End, 256);  // one fade over two patterns
  EXPECT_DOUBLE_EQ(ramps[4].EndGain, 0);
}

TEST(OverlayRamps, HairpinsFromTheFirstNoteToTheLastOrToNothing) {
  std::vector<LevelRamp> ramps = RampsOf(Swells());
  size_t next = 0;
  for (int64_t line : {0, 16, 31, 40, 128, 200})
    NoteInRamps(ramps, next, line, kFullVolume);
  DynamicsPlan plan;
  plan.Marks = {{16, Dynamic::P}, {300, Dynamic::MF}};
  plan.Hairpins = {{16, {31, Wedge::Crescendo, false}}};
  const std::vector<LevelHairpin> hairpins = OverlayRamps(plan, ramps);
  const std::vector<LevelHairpin> expected = {
      {0, 31, Wedge::Diminuendo, false, false},
      {40, 64, Wedge::Crescendo, false, true},   // one note holds through
      {64, 96, Wedge::Diminuendo, false, true},  // no note starts in it
      {96, 128, Wedge::Crescendo, false, true},
      {128, 256, Wedge::Diminuendo, true, true}};  // al niente
  EXPECT_EQ(hairpins, expected);
  // The ramps' ends marked, the notes' own marks and hairpins within
  // them gone, those outside kept.
  const std::map<int64_t, Dynamic> marks = {{0, Dynamic::F},
                                            {31, Dynamic::P},
                                            {40, DynamicOfVolume(56)},
                                            {128, Dynamic::F},
                                            {300, Dynamic::MF}};
  EXPECT_EQ(plan.Marks, marks);
  EXPECT_TRUE(plan.Hairpins.empty());
}

}  // namespace
}  // namespace morvel::music
