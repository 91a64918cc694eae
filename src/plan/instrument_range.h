// Notes a part's instrument cannot sound: the report names them, so that a
// player is not handed a note below or above the instrument's range.
#pragma once

#include <string>
#include <vector>

#include "music/clef.h"
#include "music/score_plan.h"

namespace morvel {

/// Adds to `notes` a line naming how many of the MIDI keys `keys` (as the
/// song sounds them) lie beyond the range of `voice`'s instrument, and the
/// lowest and highest of them; nothing for a drum voice, a voice without an
/// instrument, or one within its range.
void NoteKeysBeyondRange(const ReadableVoice& voice,
                         const music::KeyCounts& keys,
                         std::vector<std::string>& notes);

}  // namespace morvel
