// The user's arrangement laid over a readable plan: which part plays a
// track, and the parts' order, names, title and composer.
#pragma once

#include <string>
#include <vector>

#include "music/score_plan.h"
#include "song/arrangement.h"

namespace morvel {

/// The part of `arrangement` that plays track `track`; null when there is
/// no arrangement or none of its parts does.
const ArrangementPart* ArrangedPartOf(const Arrangement* arrangement,
                                      int track);

/// Gives `plan` the arrangement's title and composer, its voices the
/// names of the parts they open, and puts them in the parts' order (voices
/// of no part after them, as they were).
void ArrangeVoices(const Arrangement& arrangement, ReadablePlan& plan);

}  // namespace morvel
