// Drum tracks as a drummer reads them: the drum voices of a readable plan
// gathered onto shared kit staves, one kit while it stays readable.
#pragma once

#include <cstddef>
#include <vector>

#include "music/score_plan.h"

namespace morvel {

/// The most pieces one kit staff holds; a busier kit takes a second staff.
inline constexpr size_t kMostKitPieces = 8;

/// Gathers the drum voices of `voices` onto kit staves, in place: each joins
/// the first kit that strikes none of its instruments as another piece and
/// stays within kMostKitPieces pieces with it, or starts a kit of its own
/// where it stands. A kit of several tracks is named "Drums" ("Drums 2"
/// for a second such kit).
void ShareKitStaves(std::vector<ReadableVoice>& voices);

/// Puts drum voice `voice` on kit `kit`'s staff when the kit keeps its
/// sounds apart with it (as ShareKitStaves does); false when it cannot.
bool JoinKit(ReadableVoice& kit, const ReadableVoice& voice);

/// Every track `voice` plays as its own: its own, then its kit's further
/// ones, but those it takes only some notes of from another part.
std::vector<int> PlayedTracks(const ReadableVoice& voice);

}  // namespace morvel
