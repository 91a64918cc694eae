// Octave brackets of written pitches: which bracket keeps an event's pitches
// within two ledger lines of the staff of a clef. The score builder asks it
// once for every writer.
#pragma once

#include <cstdint>

namespace morvel {

/// The outer lines of a staff in pitch steps (7 × octave + letter, C-4 is
/// 28), as the pitches are written.
struct StaffSteps {
  int32_t Low = 30, High = 38;  // treble: E-4 to F-5
};

/// The bracket (octaves, -2 to 2; 1 is 8va) for an event whose pitches span
/// the steps `lowest` to `highest`: `current` while it still fits, else the
/// smallest that brings the event within two ledger lines.
int32_t OttavaFor(int32_t lowest, int32_t highest, const StaffSteps& staff,
                  int32_t current);

}  // namespace morvel
