#include "song/delay_onset.h"

#include <cstdlib>

#include "core/text.h"

namespace morvel {
namespace {

constexpr int32_t kLine = 256;

// Delays closer than this to a line are a player's feel, not a rhythm.
constexpr int32_t kFeel = kLine / 8;

}  // namespace

DelayedOnset OnsetOfDelay(int32_t delay, int32_t steps) {
  if (delay <= 0 || steps < 1) return {};
  // The nearest step k / steps of a line, halves rounded up, as Renoise
  // plays a note at the moment it names.
  const int32_t step = (2 * delay * steps + kLine) / (2 * kLine);
  DelayedOnset onset;
  onset.Moved = std::abs(delay * steps - step * kLine) / steps;
  if (step >= steps)
    onset.Lines = 1;
  else
    onset.Step = step;
  return onset;
}

DelayedOnset OnsetOfDelay(std::string_view delay, int32_t steps) {
  const std::optional<int32_t> value =
      delay.size() == 2 ? ParseHexNumber(delay) : std::nullopt;
  return value ? OnsetOfDelay(*value, steps) : DelayedOnset{};
}

void CountDelays(std::span<const NoteColumnCell> cells, DelayUse& use) {
  for (const NoteColumnCell& cell : cells)
    if (cell.Sounds() && cell.Delay > 0) ++use[cell.Delay];
}

int32_t DelayStepsOf(const DelayUse& use,
                     const std::vector<int32_t>& candidates) {
  // Only the delays off the line count.
  int64_t off = 0;
  for (int32_t delay = kFeel; delay <= kLine - kFeel; ++delay)
    off += use[delay];
  int32_t best = 1;
  int64_t bestExact = 0;
  for (const int32_t steps : candidates) {
    int64_t exact = 0;
    for (int32_t delay = kFeel; delay <= kLine - kFeel; ++delay)
      if (OnsetOfDelay(delay, steps).Moved == 0) exact += use[delay];
    if (exact > bestExact) best = steps, bestExact = exact;
  }
  return 2 * bestExact >= off && bestExact > 0 ? best : 1;
}

}  // namespace morvel
