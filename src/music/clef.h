// Clefs: the names the user and the arrangement file give them ("treble",
// "bass_8", "treble^15"), the staff each one gives in pitch steps, and the
// clef that suits a part's notes. Plans and the model hold clefs as values;
// each writer spells them its own way.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "music/music_score.h"
#include "music/ottava.h"

namespace morvel::music {

/// The clef of `name`: treble, bass, alto or tenor, with "^8", "_8", "^15"
/// or "_15" for octave clefs, or "percussion". std::invalid_argument for
/// another name.
Clef ClefNamed(std::string_view name);

/// The name of `clef`, as ClefNamed reads it (an arrangement file's).
std::string NameOfClef(const Clef& clef);

/// The outer lines of the staff of `clef`, as its notes are written; an
/// octave clef shows the pitches an octave or two off.
StaffSteps StaffStepsOf(const Clef& clef);

/// How often each MIDI key is played: a long song's notes in the room of
/// the keys they use.
using KeyCounts = std::map<int, int64_t>;

/// The plain clefs, and a percussion staff's.
inline constexpr Clef kTrebleClef{ClefSign::G, 2, 0};
inline constexpr Clef kBassClef{ClefSign::F, 4, 0};
inline constexpr Clef kPercussionClef{ClefSign::Percussion, 3, 0};

/// The clef that keeps the MIDI keys `keys` nearest to two ledger lines of
/// its staff (the sum of the semitones they lie beyond); plain clefs before
/// octave clefs on a tie, treble when there are none. `octaveClefs`: an
/// octave clef may serve; else treble or bass (a keyboard's).
Clef ClefForKeys(const KeyCounts& keys, bool octaveClefs = true);
Clef ClefForKeys(const std::vector<int>& keys, bool octaveClefs = true);

}  // namespace morvel::music
