// How the beats of a meter gather into the groups a player counts and
// beams keep to: 5/16 as 3 + 2, 7/8 as 2 + 2 + 3, 9/16 as 3 + 3 + 3.
#pragma once

#include <cstdint>
#include <vector>

#include "music/music_score.h"

namespace morvel::music {

/// The groups of `time`'s beats, in beats of 1/BeatType, that sum to its
/// Beats; empty where the writers' defaults serve (a meter of quarters or
/// longer, and up to four eighths or sixteenths).
std::vector<int32_t> BeatGroups(const TimeSignature& time);

}  // namespace morvel::music
