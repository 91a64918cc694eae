// Tempo hiccups: a tempo that slows for a beat or less and then comes back
// is, to a player, a held moment rather than two metronome marks a beat
// apart. Asked for, the plan shows it as a fermata and lets the return go
// unmarked; the MIDI still plays both changes exactly.
#pragma once

#include <cstdint>

#include "music/score_plan.h"

namespace morvel {

/// Marks the hiccups among `plan`'s tempo changes (song lines; a beat is
/// 1/`beatType` of a whole, a line 1/`lineValue` unless the plan's grid
/// says otherwise): the slower change shown as a fermata, the return to
/// the tempo before it not shown.
void MarkTempoHiccups(int32_t beatType, int32_t lineValue, ReadablePlan& plan);

}  // namespace morvel
