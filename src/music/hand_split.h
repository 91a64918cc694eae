// A keyboard part's two hands: which notes of each chord the left hand
// plays on the lower staff of a grand staff, and whether a part needs a
// grand staff at all. A chord is split where it is struck, not by one key
// for the whole part: a close chord stays in one hand wherever it lies,
// and a wide one parts at the gap that keeps each hand within a tenth.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace morvel::music {

/// Semitones a hand spans at most in a chord it plays alone: a tenth.
inline constexpr int kHandSpan = 16;

/// Semitones a chord on one staff may span and still be read: a twelfth.
inline constexpr int kWidestStaffChord = 19;

/// The key below which the notes of the chord `keys` (ascending, struck
/// at once) go to the left hand, on a grand staff parted near `splitKey`:
/// each hand within kWidestStaffChord, then within kHandSpan with the notes
/// next to the other staff near their own, a chord kept whole where it
/// reads so, then the parting nearest `splitKey` at the widest gap.
int LeftHandBelow(std::span<const int> keys, int splitKey);

/// The chords a part strikes (ascending keys, as written) and how often;
/// single notes are chords of one.
using ChordCounts = std::map<std::vector<int>, int64_t>;

/// The most distinct chords a part's count keeps; later new ones are left
/// out, so that the count never grows with a song's length.
inline constexpr size_t kMostCountedChords = 4096;

/// Counts the chord `keys` (ascending) `times` more in `chords`.
void CountChord(ChordCounts& chords, const std::vector<int>& keys,
                int64_t times = 1);

/// Whether a part striking `chords` needs a grand staff parted at
/// `splitKey`: some chord spans more than kWidestStaffChord, or fewer
/// than 97% of its notes lie within two ledger lines of one treble or bass
/// staff; and each hand then plays 5% of the notes at least (one outlier
/// is a ledger-line note or an octave bracket, not a staff of its own).
bool NeedsGrandStaff(const ChordCounts& chords, int splitKey);

}  // namespace morvel::music
