// The names and short names of a readable score's staves, told apart.
#pragma once

#include <vector>

#include "music/score_plan.h"

namespace morvel {

/// Names and short names for `voices` that no two share, from each one's
/// NameSources; again after voices are left out, as in a score of the
/// opening bars. A name or short name the user chose is kept.
void NameReadableVoices(std::vector<ReadableVoice>& voices);

}  // namespace morvel
