#include "music/ottava.h"

#include <algorithm>

namespace morvel {

int32_t OttavaFor(int32_t lowest, int32_t highest, const StaffSteps& staff,
                  int32_t current) {
  // Two ledger lines are four steps beyond the staff's outer lines.
  const int32_t low = staff.Low - 4, high = staff.High + 4;
  const auto fits = [&](int32_t octaves) {
    return lowest - 7 * octaves >= low && highest - 7 * octaves <= high;
  };
  if (fits(current)) return current;
  int32_t wanted = 0;
  if (highest > high) wanted = std::min(2, (highest - high + 6) / 7);
  if (lowest < low) wanted = -std::min(2, (low - lowest + 6) / 7);
  return wanted;
}

}  // namespace morvel
