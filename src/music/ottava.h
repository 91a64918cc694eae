// Octave brackets of written pitches: which bracket a bar needs to keep its
// pitches near the staff of a clef. The score builder asks once a bar, for
// every writer, so that a bracket holds a bar at least and starts and ends
// on a bar line.
#pragma once

#include <cstdint>

namespace morvel {

/// The outer lines of a staff in pitch steps (7 × octave + letter, C-4 is
/// 28), as the pitches are written.
struct StaffSteps {
  int32_t Low = 30, High = 38;  // treble: E-4 to F-5
};

/// The bracket (octaves, -2 to 2; 1 is 8va) for a bar whose pitches span
/// the steps `lowest` to `highest`, on a staff whose clef sounds
/// `clefOctaves` octaves off (bass_8: -1), with `current` in force before
/// it. A bracket in force stays while the bar fits under it and would sit
/// off the staff without it; else a bar that leaves two ledger lines takes
/// the bracket that leaves it the fewest steps beyond them. Never a bracket
/// against an octave clef's direction: the two would cancel.
int32_t OttavaFor(int32_t lowest, int32_t highest, const StaffSteps& staff,
                  int32_t clefOctaves, int32_t current);

/// Whether the steps `lowest` to `highest`, written `octaves` octaves
/// lower, stay within `ledgerLines` ledger lines of the staff.
bool WithinLedgerLines(int32_t lowest, int32_t highest, const StaffSteps& staff,
                       int32_t octaves, int32_t ledgerLines);

}  // namespace morvel
