// Pitch spelling: note cells ("C-4", "C#5", chords "C-4E-4G-4") to LilyPond
// relative pitch text ("c", "cis'", "<c e g>"). Reads SharpAccidentals, keeps
// Cursor.PreviousPitch.
#pragma once

#include <string>
#include <string_view>

#include "notation/conversion_state.h"
#include "song/note_cell.h"

namespace morvel {

/// Pitch text of the note cells of one event; moves PreviousPitch.
std::string SpellPitches(ConversionState& state, std::string_view cells);

/// Octave marks of `current` relative to `previous` (none when previous is
/// empty); sets PreviousPitch to `current`.
std::string SpellOctaveMarks(ConversionState& state, std::string_view previous,
                             std::string_view current);

/// Name of the black key above a lower-case letter: "cis" or "des".
std::string BlackKeyName(char letter, bool sharpAccidentals);

}  // namespace morvel
