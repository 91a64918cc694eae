// Several tracks the arrangement gives one pitched part, played on one
// staff.
#pragma once

#include <vector>

#include "music/score_plan.h"
#include "plan/voice_staves.h"
#include "plan/voice_use.h"
#include "song/arrangement.h"

namespace morvel {

/// Puts the pitched voices of each part of `arrangement` with several tracks
/// on the staff of its first: that voice plays them all, its clef or staves
/// chosen for all their keys and its dynamics over all their notes when the
/// song `plays`; the others leave the plan. `voices` stand as `uses` do, one
/// for each.
void MergeArrangedTracks(const Arrangement& arrangement,
                         const std::vector<VoiceUse>& uses,
                         const StaffChoices& choices, bool plays,
                         std::vector<ReadableVoice>& voices);

}  // namespace morvel
