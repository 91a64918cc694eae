// Which voices of a bar a writer shows as one whole-bar rest.
#pragma once

#include "music/music_score.h"

namespace morvel::music {

/// Whether `events` rest throughout their bar in rests a player sees, with
/// nothing standing on them: the voice is written as one whole-bar rest in
/// any meter (a 5/16 bar's "r4 r16" is one rest of the bar).
bool RestsThroughout(const VoiceEvents& events);

}  // namespace morvel::music
