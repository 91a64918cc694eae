// How a part reads at sight, measured from the model a writer renders:
// where each head sits on its staff as the staff's clef and octave bracket
// place it (LilyPond's staff positions: the treble staff's middle line is
// B4, the bass staff's D3, an octave clef moves them seven steps), how wide
// a chord one hand plays, and octave brackets held over notes that would
// fit the staff without them.
#pragma once

#include <cstdint>
#include <vector>

#include "music/music_score.h"

namespace morvel::music {

/// What one staff of a part shows.
struct StaffReading {
  int64_t Heads = 0;
  int64_t NearHeads = 0;  ///< within two ledger lines of the staff
  /// Semitones between the outer heads of the widest chord on the staff.
  int32_t WidestChord = 0;
  bool OctaveClef = false;  ///< an octave clef stands on it somewhere
  /// Octave brackets longer than kLongestNeedlessBracket bars whose notes
  /// would sit within two ledger lines without them.
  int32_t NeedlessBrackets = 0;
  /// The first kFarHeadsKept heads beyond two ledger lines: the measure's
  /// number and the head's staff position, to name them.
  std::vector<std::pair<int32_t, int32_t>> FarHeads;
};

/// Far heads a staff's reading names.
inline constexpr size_t kFarHeadsKept = 6;

/// Bars an octave bracket may hold over notes that fit the staff anyway.
inline constexpr int32_t kLongestNeedlessBracket = 8;

/// The reading of a part in progress: each staff's clef and bracket in
/// force, and the open bracket's bars.
struct PartReading {
  std::vector<StaffReading> Staves;
  std::vector<Clef> Clefs;
  std::vector<int32_t> Ottavas;
  std::vector<int32_t> BracketBars;  ///< bars the open bracket has held
  std::vector<bool> BracketNeeded;   ///< a note under it needs it
  int32_t StaffVoices = 1;
};

/// The reading of `part` before its first measure.
PartReading StartReading(const Part& part);

/// Takes the part's next measure into `reading`.
void ReadMeasure(PartReading& reading, const Measure& measure);

/// Ends the reading: a bracket still open is judged.
void FinishReading(PartReading& reading);

/// The staff position of `pitch` written in `clef` under a bracket of
/// `ottava` octaves: 0 is the middle line, 1 the space above it.
int32_t StaffPosition(const Pitch& pitch, const Clef& clef, int32_t ottava);

/// The MIDI key `pitch` sounds as written (middle C is 60).
int32_t KeyOf(const Pitch& pitch);

/// Whether a note of written MIDI key `key` (spelled with sharps) sits
/// within two ledger lines of a staff in `clef`, no bracket over it.
bool NearStaff(int32_t key, const Clef& clef);

}  // namespace morvel::music
