// Where a note that the delay column holds back sounds. Renoise delays a
// note column's note by 0 to 255 256ths of a line ("<Delay>80</Delay>":
// half a line). A score shows onsets on a grid that splits each line into
// a few steps (halves, thirds or quarters of a line); a note goes to the
// nearest step, the next line's start included.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "song/pattern_row.h"

namespace morvel {

struct DelayedOnset {
  int32_t Lines = 0;  ///< 1: the note sounds from the next line's start
  int32_t Step = 0;   ///< else the step of its own line, 0 its start
  /// How far the step lies from where the note sounds, in 256ths of a line
  /// (rounded down); 0: exact to the delay column's precision.
  int32_t Moved = 0;
};

/// The onset of a note delayed by `delay` (0 to 255) on a grid of `steps`
/// steps a line (1 or more).
DelayedOnset OnsetOfDelay(int32_t delay, int32_t steps);

/// As above, for the delay column's two hex digits; ".." (or anything but
/// two hex digits) is no delay.
DelayedOnset OnsetOfDelay(std::string_view delay, int32_t steps);

/// How many notes the song delays by each value, 0 to 255.
using DelayUse = std::array<int64_t, 256>;

/// Counts the delays of the cells of `cells` that sound (a note-off does
/// not).
void CountDelays(std::span<const NoteColumnCell> cells, DelayUse& use);

/// The steps a line is split into for the delays of `use`: of `candidates`
/// (each 2 or more), the one that puts the most of the notes delayed off
/// the line exact, the earlier one when two do as well, so long as at least
/// half of them are; else 1, and each note sounds on its nearest line. A
/// note within an eighth of a line of a line is a played feel and is not
/// counted; at up to four steps a line it sounds on that line.
int32_t DelayStepsOf(const DelayUse& use,
                     const std::vector<int32_t>& candidates);

}  // namespace morvel
