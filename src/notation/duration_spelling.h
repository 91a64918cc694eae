// Duration spelling: one event (row text or "OFF") of a number of pattern
// lines to LilyPond text with durations, dots and ties; counts notes, rests
// and chords and sets EventIsRest / EventIsChord.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "notation/conversion_state.h"
#include "notation/score_model.h"

namespace morvel {

/// Text of an event of `lines` pattern lines (0 or more). A rest's parts
/// stand side by side ("r4 r16"); a note's or chord's are tied ("c4~c16").
std::string SpellEvent(ConversionState& state, std::string_view eventText,
                       int32_t lines);

}  // namespace morvel
