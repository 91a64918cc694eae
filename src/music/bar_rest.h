// Which voices of a bar a writer shows as one whole-bar rest, and which
// whole-bar rests join a run written as one multi-bar rest.
#pragma once

#include "music/music_score.h"

namespace morvel::music {

/// Whether `events` rest throughout their bar in rests a player sees, with
/// nothing standing on them: the voice is written as one whole-bar rest in
/// any meter (a 5/16 bar's "r4 r16" is one rest of the bar).
bool RestsThroughout(const VoiceEvents& events);

/// Whether `measure` may join a run of whole-bar rests that a writer shows
/// as one multi-bar rest: silent throughout, with nothing of its own that a
/// run would hide (a change of meter, tempo or clef, a rehearsal mark, the
/// start of a repeat). A writer may keep more out where its format marks
/// something on the measure itself.
bool JoinsRestRun(const Measure& measure);

}  // namespace morvel::music
