// Dynamics by the phrase: the marks of a voice's levels read as a player
// reads them. A steady rise or fall of marks becomes one hairpin from the
// first to the last; a level that holds less than a bar is a wiggle, left
// out (an accent where it stood out loud), so that no two marks stand
// within a bar of each other but a hairpin's ends.
#pragma once

#include <cstdint>

#include "music/dynamics.h"

namespace morvel::music {

/// The lengths, in the lines the marks are counted in, that a phrase is
/// measured by.
struct PhraseLines {
  int64_t Bar = 16;
  int64_t Beat = 4;
};

/// Marks in one direction, each a step on from the one before, that make a
/// hairpin; and the most bars between two of them.
inline constexpr size_t kRampMarks = 3;
inline constexpr int64_t kRampStepBars = 2;

/// Shapes `plan` (PlanDynamics's) into phrases: ramps into hairpins, then
/// wiggles left out. The first mark stays where it is, with the level
/// that holds from it; a hairpin whose last mark another follows within a
/// beat ends at that one.
void ShapePhrases(DynamicsPlan& plan, const PhraseLines& lines);

}  // namespace morvel::music
