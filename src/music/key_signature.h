// Key signatures: a key of the key list ("Fis", "Bes", "As") as a tonic and
// mode, the sharps or flats it shows, and how it spells a pitch.
#pragma once

#include <cstdint>
#include <string_view>

#include "music/music_score.h"

namespace morvel::music {

/// The key `name` of the key list in major or minor; std::invalid_argument
/// for another name.
Key KeyNamed(std::string_view name, bool major);

/// The sharps (positive) or flats (negative) of `key`'s signature.
int32_t KeyFifths(const Key& key);

/// `key` moved `semitones` up (down when negative), spelled with the
/// fewest sharps or flats, six flats before six sharps: C major moved a
/// major second up is D major.
Key TransposedKey(const Key& key, int32_t semitones);

/// The pitch `pitch` (12 × octave + semitones above C) as `key` spells it:
/// as its scale does (in minor with the raised leading note too), else a
/// white key by its letter and a black key as a sharp in sharp keys and C
/// major, as a flat in flat keys. The octave is the written letter's, so
/// B#3 sounds as C4.
Pitch SpellInKey(int32_t pitch, const Key& key);

}  // namespace morvel::music
