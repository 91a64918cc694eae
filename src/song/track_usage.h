// Track usage analysis: the highest track that holds a note in the played
// patterns (UsedTrackCount) and the number of voices the score will have.
#pragma once

#include "core/settings.h"

namespace morvel {

/// Sets state.UsedTrackCount and Statistics.Voices; true when Voices > 0.
bool AnalyseTrackUsage(ConversionState& state);

}  // namespace morvel
