// The register of a staff bar by bar: which clef and octave bracket each
// bar is written in. A passage that lies in another clef's staff for
// kClefBars bars or more changes the clef at its first bar; a bar whose
// notes leave two ledger lines takes a bracket, which ends as soon as
// the notes come back. The score builder plans a staff once, before its
// bars, from the heads each bar holds.
#pragma once

#include <cstdint>
#include <vector>

#include "music/music_score.h"

namespace morvel::music {

/// Bars of another clef's register that make a clef change: a phrase.
inline constexpr int32_t kClefBars = 4;

/// The written heads of one bar of a staff, as pitch steps (7 × octave +
/// letter): its lowest and highest.
struct BarSteps {
  int64_t Start = 0;   ///< the bar's first line
  int64_t Number = 0;  ///< its place among the staff's bars, from 0
  int32_t Low = 1000, High = -1000;

  bool operator==(const BarSteps&) const = default;
};

/// Takes a head on `step` into `bar`.
void AddHead(BarSteps& bar, int32_t step);

/// The registers of the bars `bars` (those that hold heads, in order) on a
/// staff in `clef`. `clefChanges`: a plain treble or bass staff may change
/// to the other where a passage lies there; else `clef` holds throughout.
std::vector<BarRegister> PlanRegisters(const std::vector<BarSteps>& bars,
                                       const Clef& clef, bool clefChanges);

}  // namespace morvel::music
