/*
 * Maps pattern lines to grid units and back, and builds the grids that make this exact in whole
 * numbers. A grid's sections each hold a linear formula from their first line and unit, so a
 * lookup only has to find the last section starting at or before a position. That search is binary
 * and needs the sections in ascending order. GridOfLinesPerBeat lays the sections out, WithSteps
 * scales them, and both return nothing rather than round when the unit cannot be spelled.
 * KeepsTheBeat then tests a finished grid against the beat and the bar cuts.
 */
#include "music/line_grid.h"

#include <algorithm>
#include <numeric>

namespace morvel::music {
namespace {

// The finest unit the notation spells: a 128th, or a triplet 128th (1/192).
constexpr int64_t kFinestBinary = 128;
constexpr int64_t kFinestTriplet = 192;

bool PowerOfTwo(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

// Whether 1/`value` is a binary value or a triplet of one that notation
// spells, down to the finest.
bool Spelled(int64_t value) {
  if (PowerOfTwo(value)) return value <= kFinestBinary;
  // 96 passes as 3 * 32; 144 fails, since 48 is no power of two.
  return value % 3 == 0 && PowerOfTwo(value / 3) && value <= kFinestTriplet;
}

}  // namespace

int64_t UnitAt(const LineGrid& grid, int64_t line) {
  if (grid.Sections.empty()) return line;
  // Finds the first section starting after the line, so the one before it holds the line; a
  // section's own first line already counts at its new rate.
  auto after = std::upper_bound(
      grid.Sections.begin(), grid.Sections.end(), line,
      [](int64_t at, const GridSection& section) { return at < section.Line; });
  if (after == grid.Sections.begin()) return line;
  const GridSection& section = *std::prev(after);
  return section.Unit + (line - section.Line) * section.UnitsPerLine;
}

int64_t UnitsOf(const LineGrid& grid, int64_t line, int64_t lines) {
  if (grid.Sections.empty()) return lines;
  return UnitAt(grid, line + lines) - UnitAt(grid, line);
}

int64_t LineStartAt(const LineGrid& grid, int64_t unit) {
  auto after = std::upper_bound(
      grid.Sections.begin(), grid.Sections.end(), unit,
      [](int64_t at, const GridSection& section) { return at < section.Unit; });
  if (after == grid.Sections.begin()) return unit;
  const GridSection& section = *std::prev(after);
  const int64_t into = unit - section.Unit;
  // With 8 units a line from unit 96, unit 108 is 12 in, 4 past a line start, which gives 104.
  return unit - into % section.UnitsPerLine;
}

int64_t OnsetAt(const LineGrid& grid, int64_t line, int32_t step) {
  const int64_t start = UnitAt(grid, line);
  if (step == 0 || grid.Steps <= 1) return start;
  // Multiplying before dividing keeps this exact, as a line's units are a multiple of Steps: step
  // 1 of 2 in a 6-unit line is 3 units in.
  return start + step * (UnitAt(grid, line + 1) - start) / grid.Steps;
}

std::optional<LineGrid> WithSteps(const LineGrid& grid, int32_t lineValue,
                                  int32_t steps) {
  if (steps < 1 || lineValue < 1) return std::nullopt;
  LineGrid finer = grid;
  // A grid without sections gets one to scale; otherwise lineValue is not used.
  if (finer.Sections.empty()) {
    finer.UnitValue = lineValue;
    finer.Sections.push_back({0, 0, 1});
  }
  const int64_t value = int64_t{finer.UnitValue} * steps;
  if (!Spelled(value)) return std::nullopt;
  finer.UnitValue = static_cast<int32_t>(value);
  for (GridSection& section : finer.Sections) {
    section.Unit *= steps;
    section.UnitsPerLine *= steps;
  }
  finer.Steps = grid.Steps * steps;
  return finer;
}

std::optional<LineGrid> GridOfLinesPerBeat(
    const std::vector<std::pair<int64_t, int32_t>>& linesPerBeat,
    int32_t lineValue, int32_t beatType) {
  if (lineValue <= 0 || beatType <= 0) return std::nullopt;
  int64_t unitValue = lineValue;
  bool changes = false;
  for (const auto& [line, perBeat] : linesPerBeat) {
    if (perBeat <= 0) return std::nullopt;
    // A line at this speed is 1/(perBeat * beatType) of a whole.
    const int64_t value = int64_t{perBeat} * beatType;
    if (!Spelled(value)) return std::nullopt;
    changes = changes || value != lineValue;
    // The common multiple gives every speed whole units per line: 16 and 12 meet at 48, for 3 and
    // 4 units.
    unitValue = std::lcm(unitValue, value);
    if (unitValue > kFinestTriplet) return std::nullopt;
  }
  if (!changes || !Spelled(unitValue)) return std::nullopt;
  LineGrid grid;
  grid.UnitValue = static_cast<int32_t>(unitValue);
  int64_t perLine = unitValue / lineValue;
  int64_t line = 0, unit = 0;
  grid.Sections.push_back({0, 0, perLine});
  for (const auto& [at, perBeat] : linesPerBeat) {
    const int64_t next = unitValue / (int64_t{perBeat} * beatType);
    // Since `line` and `unit` stay at the last real change, the next one measures its whole
    // stretch from there.
    if (next == perLine) continue;
    unit += (at - line) * perLine;
    line = at;
    perLine = next;
    if (grid.Sections.back().Line == at)
      grid.Sections.back().UnitsPerLine = next;
    else
      grid.Sections.push_back({at, unit, next});
  }
  return grid;
}

bool KeepsTheBeat(const LineGrid& grid, const std::vector<int64_t>& cuts,
                  int32_t beatType) {
  const int64_t beat = grid.UnitValue / beatType;
  if (beat < 1 || grid.UnitValue % beatType != 0) return false;
  for (const GridSection& section : grid.Sections) {
    // A cut on the section's own line counts as its origin, so that section passes at distance 0.
    const auto after = std::upper_bound(cuts.begin(), cuts.end(), section.Line);
    const int64_t origin =
        after == cuts.begin() ? 0 : UnitAt(grid, *std::prev(after));
    if ((section.Unit - origin) % beat != 0) return false;
  }
  // A bar a break cuts short needs a time signature: on a grid of
  // triplets it must end on the grid's binary values (no bar of 1/3).
  if (grid.UnitValue % 3 == 0) {
    int64_t origin = 0;
    for (const int64_t cut : cuts) {
      const int64_t unit = UnitAt(grid, cut);
      if ((unit - origin) % 3 != 0) return false;
      origin = unit;
    }
  }
  return true;
}

}  // namespace morvel::music
