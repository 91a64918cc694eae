#include "music/ottava.h"

#include <algorithm>

namespace morvel {

bool WithinLedgerLines(int32_t lowest, int32_t highest, const StaffSteps& staff,
                       int32_t octaves, int32_t ledgerLines) {
  // A ledger line is two steps beyond the one before.
  return lowest - 7 * octaves >= staff.Low - 2 * ledgerLines &&
         highest - 7 * octaves <= staff.High + 2 * ledgerLines;
}

int32_t OttavaFor(int32_t lowest, int32_t highest, const StaffSteps& staff,
                  int32_t clefOctaves, int32_t current) {
  const auto fits = [&](int32_t octaves, int32_t ledgerLines) {
    return WithinLedgerLines(lowest, highest, staff, octaves, ledgerLines);
  };
  if (current != 0 && fits(current, 2) && !fits(0, 0)) return current;
  if (fits(0, 2)) return 0;
  // Else the bracket that leaves the fewest steps beyond two ledger lines,
  // the smaller on a tie.
  const auto beyond = [&](int32_t octaves) {
    return std::max({0, staff.Low - 4 - (lowest - 7 * octaves),
                     highest - 7 * octaves - (staff.High + 4)});
  };
  int32_t best = 0;
  for (const int32_t octaves : {1, -1, 2, -2}) {
    const bool against = clefOctaves != 0 && (octaves > 0) != (clefOctaves > 0);
    if (!against && beyond(octaves) < beyond(best)) best = octaves;
  }
  return best;
}

}  // namespace morvel
