/*
 * Finds the bar around a line when cuts restart the count, and the time signature for a bar's
 * length. Neither function keeps state.
 */
#include "music/bar_grid.h"

#include <algorithm>

namespace morvel::music {

BarSpan BarAt(int64_t linesPerBar, const std::vector<int64_t>& cuts,
              int64_t line) {
  const auto next = std::upper_bound(cuts.begin(), cuts.end(), line);
  const int64_t origin = next == cuts.begin() ? 0 : *std::prev(next);
  const int64_t start = origin + (line - origin) / linesPerBar * linesPerBar;
  int64_t end = start + linesPerBar;
  if (next != cuts.end()) end = std::min(end, *next);
  return {start, end - start};
}

TimeSignature MeterOfBar(int64_t lines, int32_t lineValue, int32_t beatType) {
  // On a grid of triplets three lines make its finest binary value.
  if (lineValue % 3 == 0 && lines % 3 == 0)
    return MeterOfBar(lines / 3, lineValue / 3, beatType);
  if (lines * beatType % lineValue == 0)
    return {static_cast<int32_t>(lines * beatType / lineValue), beatType};
  // Six lines of 1/16 are 1.5 quarters, so 6/16 halves once to 3/8.
  int64_t beats = lines;
  int32_t type = lineValue;
  while (beats % 2 == 0 && type > beatType) beats /= 2, type /= 2;
  return {static_cast<int32_t>(beats), type};
}

}  // namespace morvel::music
