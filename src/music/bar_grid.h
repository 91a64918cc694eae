// The bar grid of a played song: bars of a fixed number of lines from the
// song's start, begun again after each cut, where a pattern break ends the
// played lines of a sequence entry early. The bar a cut ends is short and
// takes a time signature of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "music/music_score.h"

namespace morvel::music {

struct BarSpan {
  int64_t Start = 0;  ///< the bar's first line, from the song's start
  int64_t Lines = 0;

  bool operator==(const BarSpan&) const = default;
};

/// The bar that holds line `line` (0 or later), with `cuts` in ascending
/// order.
BarSpan BarAt(int64_t linesPerBar, const std::vector<int64_t>& cuts,
              int64_t line);

/// The time signature a bar of `lines` lines of 1/`lineValue` is written
/// in: whole beats of the score's beat type where it has them ("3/4"),
/// else the largest note value that counts it ("5/16", "3/8").
TimeSignature MeterOfBar(int64_t lines, int32_t lineValue, int32_t beatType);

}  // namespace morvel::music
