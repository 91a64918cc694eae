// Short notes as a player reads them: a note that a rest follows, written
// as a staccato of twice its length where the beat allows ("c16 r8." is
// "c8-. r8"), which sounds half its written value.
#pragma once

#include <cstdint>

#include "music/music_score.h"
#include "music/note_values.h"

namespace morvel::music {

/// Spells each short note of the bar `events` (in units of 1/`unitValue`)
/// that a plain rest at least as long follows as a staccato note of twice
/// its length, the rest shortened by as much: where the doubled value is
/// one plain value no longer than a quarter or the beat of `time`, which
/// starts on a multiple of itself. A note tied, of several values or with
/// a head that ends apart keeps its spelling. `speller` spells the rests.
void SpellShortNotes(VoiceEvents& events, int32_t unitValue,
                     const TimeSignature& time, GridSpeller& speller);

}  // namespace morvel::music
