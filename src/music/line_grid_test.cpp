#include "music/line_grid.h"

#include <gtest/gtest.h>

namespace morvel::music {
namespace {

TEST(GridOfLinesPerBeat, GivesEachLineAWholeNumberOfUnits) {
  struct Case {
    std::vector<std::pair<int64_t, int32_t>> LinesPerBeat;
    std::optional<LineGrid> Grid;
  };
  const Case cases[] = {
      // The lines per beat the line value stands for throughout: no grid.
      {{{0, 4}}, std::nullopt},
      {{{0, 4}, {32, 4}}, std::nullopt},
      // 3 to a beat: triplet eighths, a 48th of a whole the unit.
      {{{0, 4}, {16, 3}, {28, 4}},
       LineGrid{48, {{0, 0, 3}, {16, 48, 4}, {28, 96, 3}}}},
      // 8 to a beat: 32nds.
      {{{0, 4}, {16, 8}}, LineGrid{32, {{0, 0, 2}, {16, 32, 1}}}},
      // 6 to a beat: triplet sixteenths.
      {{{0, 4}, {8, 6}}, LineGrid{48, {{0, 0, 3}, {8, 24, 2}}}},
      // A command on the first line sets the first section's.
      {{{0, 4}, {0, 2}}, LineGrid{16, {{0, 0, 2}}}},
      // No value spells a fifth of a beat, nor a 256th.
      {{{0, 4}, {16, 5}}, std::nullopt},
      {{{0, 4}, {16, 64}}, std::nullopt},
      {{{0, 4}, {16, 0}}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<LineGrid> grid =
        GridOfLinesPerBeat(c.LinesPerBeat, 16, 4);
    EXPECT_EQ(grid, c.Grid) << "changes: " << c.LinesPerBeat.size()
                            << ", the last to " << c.LinesPerBeat.back().second;
  }
}

TEST(UnitAt, CountsEachSectionsUnitsPerLine) {
  const LineGrid grid{48, {{0, 0, 3}, {16, 48, 4}, {28, 96, 3}}};
  struct Case {
    int64_t Line, Unit;
  };
  for (const Case& c : {Case{0, 0}, Case{5, 15}, Case{16, 48}, Case{20, 64},
                        Case{28, 96}, Case{30, 102}})
    EXPECT_EQ(UnitAt(grid, c.Line), c.Unit) << "line " << c.Line;
  // A length over a section's start counts both sides.
  EXPECT_EQ(UnitsOf(grid, 14, 4), 6 + 8);
  // No sections: a unit is a line.
  EXPECT_EQ(UnitAt(LineGrid{}, 37), 37);
  EXPECT_EQ(UnitsOf(LineGrid{}, 37, 5), 5);
}

// Steps split every line, whatever its section's units; the unit must
// stay a value notation spells.
TEST(WithSteps, SplitsEachLineIntoWholeUnits) {
  struct Case {
    const char* name;
    LineGrid grid;
    int32_t lineValue;
    int32_t steps;
    std::optional<LineGrid> finer;
  };
  const LineGrid triplets{48, {{0, 0, 3}, {16, 48, 4}}};
  const Case cases[] = {
      {"sixteenths in halves", LineGrid{}, 16, 2, LineGrid{32, {{0, 0, 2}}, 2}},
      {"eighths in thirds", LineGrid{}, 8, 3, LineGrid{24, {{0, 0, 3}}, 3}},
      {"a triplet grid in halves", triplets, 16, 2,
       LineGrid{96, {{0, 0, 6}, {16, 96, 8}}, 2}},
      {"a triplet grid in thirds", triplets, 16, 3, std::nullopt},
      {"128ths in halves", LineGrid{}, 128, 2, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithSteps(c.grid, c.lineValue, c.steps), c.finer) << c.name;
  const LineGrid finer = *WithSteps(triplets, 16, 2);
  EXPECT_EQ(OnsetAt(finer, 2, 0), 12);
  EXPECT_EQ(OnsetAt(finer, 2, 1), 15);
  EXPECT_EQ(OnsetAt(finer, 17, 1), 96 + 8 + 4);
  EXPECT_EQ(OnsetAt(triplets, 17, 0), 52);
  EXPECT_EQ(LineStartAt(finer, 15), 12);
  EXPECT_EQ(LineStartAt(finer, 108), 104);
  EXPECT_EQ(LineStartAt(LineGrid{}, 7), 7);
}

TEST(KeepsTheBeat, AsksEverySectionToStartOnABeat) {
  // 12 lines at 3 to a beat are four beats; 4 lines a beat and a third.
  const LineGrid whole{48, {{0, 0, 3}, {16, 48, 4}, {28, 96, 3}}};
  const LineGrid third{48, {{0, 0, 3}, {16, 48, 4}, {20, 64, 3}}};
  EXPECT_TRUE(KeepsTheBeat(whole, {}, 4));
  EXPECT_FALSE(KeepsTheBeat(third, {}, 4));
  // Triplets from line 5 on: a break there, after a bar of 5/16, begins
  // the bars again.
  const LineGrid afterBreak{48, {{0, 0, 3}, {5, 15, 4}}};
  EXPECT_FALSE(KeepsTheBeat(afterBreak, {}, 4));
  EXPECT_TRUE(KeepsTheBeat(afterBreak, {5}, 4));
  EXPECT_FALSE(KeepsTheBeat(afterBreak, {4}, 4));
  // A break after a beat and a triplet eighth would leave a bar of 5/12.
  const LineGrid triplets{48, {{0, 0, 3}, {16, 48, 4}}};
  EXPECT_FALSE(KeepsTheBeat(triplets, {20}, 4));
  EXPECT_TRUE(KeepsTheBeat(triplets, {19}, 4));
  // In 3/8 the beat is an eighth: a triplet eighth is a third of it.
  EXPECT_FALSE(KeepsTheBeat(LineGrid{48, {{0, 0, 3}, {1, 3, 4}}}, {}, 8));
}

}  // namespace
}  // namespace morvel::music
