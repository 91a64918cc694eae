/*
 * Checks the three steps from delay column to grid: placing one delay on a given grid, choosing
 * the grid for a song's counted delays, and counting those delays from cells.
 */
#include "song/delay_onset.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

TEST(OnsetOfDelay, GoesToTheNearestStep) {
  struct Case {
    const char* delay;
    int32_t steps;
    int32_t lines, step, moved;
  };
  // For "58" in 3 steps, 88 * 3 = 264 is nearest to step 1 at 256, and the 8 left over, divided by
  // 3, gives 2 moved. "C0" in 2 steps lies halfway and rounds up to the next line.
  const Case cases[] = {
      {"..", 2, 0, 0, 0},
      {"00", 4, 0, 0, 0},
      // One step a line: the nearest line, as far as the delay is from it.
      {"10", 1, 0, 0, 16},
      {"7F", 1, 0, 0, 127},
      {"80", 1, 1, 0, 128},
      {"F0", 1, 1, 0, 16},
      {"80", 2, 0, 1, 0},
      {"7F", 2, 0, 1, 1},
      {"C0", 2, 1, 0, 64},
      {"C0", 4, 0, 3, 0},
      {"40", 4, 0, 1, 0},
      // A third of a line is no whole 256th: 55, 56, AA and AB are exact.
      {"55", 3, 0, 1, 0},
      {"56", 3, 0, 1, 0},
      {"AA", 3, 0, 2, 0},
      {"AB", 3, 0, 2, 0},
      {"58", 3, 0, 1, 2},
      // A played feel stays on the line at every fineness.
      {"1F", 4, 0, 0, 31},
      {"E1", 4, 1, 0, 31},
  };
  for (const Case& c : cases) {
    const DelayedOnset onset = OnsetOfDelay(c.delay, c.steps);
    EXPECT_EQ(onset.Lines, c.lines) << c.delay << " in " << c.steps;
    EXPECT_EQ(onset.Step, c.step) << c.delay << " in " << c.steps;
    EXPECT_EQ(onset.Moved, c.moved) << c.delay << " in " << c.steps;
  }
}

TEST(DelayStepsOf, ChoosesTheStepsThatPutMostDelaysExact) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int64_t>> delays;  // value, notes
    int32_t steps;
  };
  // In "thirds", 3 steps make six of the seven notes exact, against one for 2 or 4. Two of five
  // exact is too few and falls back to 1, while two of four is just enough.
  const Case cases[] = {
      {"no delays", {}, 1},
      {"a played feel", {{0x04, 30}, {0x10, 12}, {0xF8, 3}}, 1},
      {"halves", {{0x80, 2}, {0x08, 40}}, 2},
      {"halves and quarters", {{0x80, 5}, {0x40, 4}}, 4},
      {"thirds", {{0x55, 3}, {0xAB, 3}, {0x80, 1}}, 3},
      {"halves win a tie with thirds", {{0x55, 2}, {0x80, 2}}, 2},
      {"fewer than half exact", {{0x80, 2}, {0x37, 2}, {0x63, 1}}, 1},
      {"half exact", {{0x80, 2}, {0x37, 2}}, 2},
  };
  for (const Case& c : cases) {
    DelayUse use{};
    for (const auto& [delay, notes] : c.delays) use[delay] = notes;
    EXPECT_EQ(DelayStepsOf(use, {2, 3, 4}), c.steps) << c.name;
  }
  // 0x40 is a quarter of a line, which neither halves nor thirds hit exactly.
  DelayUse quarters{};
  quarters[0x40] = 1;
  EXPECT_EQ(DelayStepsOf(quarters, {2, 3}), 1) << "no fine enough steps";
}

TEST(CountDelays, CountsTheCellsThatSound) {
  DelayUse use{};
  const auto cell = [](std::string_view note, uint8_t delay) {
    NoteColumnCell c = *CellOfText(note);
    c.Delay = delay;
    return c;
  };
  // Two cells must go uncounted for different reasons: "OFF" does not sound, and the E-4 has no
  // delay.
  const NoteColumnCell row[] = {cell("C-4", 0x80), cell("OFF", 0xC0),
                                cell("E-4", 0), cell("G-4", 0x40)};
  CountDelays(row, use);
  EXPECT_EQ(use[0x80], 1);
  EXPECT_EQ(use[0xC0], 0);  // a note-off sounds nothing
  EXPECT_EQ(use[0x40], 1);
}

}  // namespace
}  // namespace morvel
