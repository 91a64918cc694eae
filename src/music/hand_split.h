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

/// Keys here are written MIDI keys (middle C is 60), where the hands of a
/// grand staff part by default.
inline constexpr int kHandsPart = 60;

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

/// Semitones the hands' parting may move from a part's split key for a
/// bar.
inline constexpr int kBarSplitReach = 12;

/// The chords of a bar's rows, one after another: the keys of each row
/// ascending, and where each row's keys end.
struct BarChords {
  std::vector<int> Keys;
  std::vector<size_t> Ends;
};

/// The key near which the hands part in a bar whose rows strike the chords
/// `rows`, on a grand staff parted near `splitKey`: of the
/// keys within kBarSplitReach of it, the one that leaves each staff's notes
/// within the span one staff and an octave bracket show, then the most of
/// them within two ledger lines of the treble and the bass staff without a
/// bracket, then the nearest `splitKey`. So a bar of a high tune over one
/// middle C gives the C to the left hand, as a pianist takes it.
int BarSplitKey(const BarChords& rows, int splitKey);

/// The chords a part strikes (ascending keys, as written) and how often;
/// single notes are chords of one.
using ChordCounts = std::map<std::vector<int>, int64_t>;

/// The most distinct chords a part's count keeps; later new ones are left
/// out, so that the count never grows with a song's length.
inline constexpr size_t kMostCountedChords = 4096;

/// Counts the chord `keys` (ascending) `times` more in `chords`.
void CountChord(ChordCounts& chords, const std::vector<int>& keys,
                int64_t times = 1);

/// Semitones a bar's notes span at most on one staff: two octaves. Two
/// ledger lines below and above it reach 27 (A3 to C6 in the treble clef),
/// but a bracket moves by whole octaves, and a bar that a clef does not
/// hold as it stands keeps heads off the staff.
inline constexpr int kWidestBar = 24;

/// Whether a part striking `chords` needs a grand staff parted at
/// `splitKey`: some chord spans more than kWidestStaffChord, or 5% of its
/// `bars` with notes at least (`wideBars` of them) span more than
/// kWidestBar, which no clef or bracket of one staff holds; and each hand
/// then plays 5% of the notes at least (one outlier is a ledger-line note
/// or an octave bracket, not a staff of its own). A part that changes
/// register passage by passage keeps one staff, and changes clef.
bool NeedsGrandStaff(const ChordCounts& chords, int splitKey, int64_t bars,
                     int64_t wideBars);

}  // namespace morvel::music
