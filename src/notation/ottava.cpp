/*
 * Works in diatonic steps, seven to the octave: one function places a clef's staff, the other
 * picks how many octaves to shift notes so they stay near it.
 */
#include "notation/ottava.h"

#include <algorithm>

namespace morvel {

StaffSteps StaffStepsOf(std::string_view clef) {
  StaffSteps steps;
  if (clef.starts_with("bass")) steps = {18, 26};  // G-2 to A-3
  if (clef == "alto") steps = {24, 32};
  if (clef == "tenor") steps = {22, 30};
  int32_t shift = 0;
  if (clef.ends_with("^8")) shift = 7;
  if (clef.ends_with("^15")) shift = 14;
  if (clef.ends_with("_8")) shift = -7;
  if (clef.ends_with("_15")) shift = -14;
  return {steps.Low + shift, steps.High + shift};
}

int32_t OttavaFor(int32_t lowest, int32_t highest, const StaffSteps& staff,
                  int32_t current) {
  // Two ledger lines are four steps beyond the staff's outer lines.
  const int32_t low = staff.Low - 4, high = staff.High + 4;
  const auto fits = [&](int32_t octaves) {
    return lowest - 7 * octaves >= low && highest - 7 * octaves <= high;
  };
  // A shift that still fits is kept, even when zero would fit too.
  if (fits(current)) return current;
  int32_t wanted = 0;
  // Rounds up to whole octaves, at most two: in bass, high is 30, so 31 gives 1 and 38 gives 2.
  if (highest > high) wanted = std::min(2, (highest - high + 6) / 7);
  if (lowest < low) wanted = -std::min(2, (low - lowest + 6) / 7);
  return wanted;
}

}  // namespace morvel
