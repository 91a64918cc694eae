// The harmony of a passage from the notes sounding in it, where no chord is
// struck note for note: each span of a beat, half a bar or a bar is
// matched against the chord templates, and each bar is cut into the spans
// that fit best.
//
// After Pardo and Birmingham's template matching with segmentation
// (HarmAn): a span's score for a template is the weight of its notes the
// template holds, less the weight of those it does not, less the template's
// tones that do not sound; ties go to the template whose root sounds and to
// the commoner kind. As in their optimal segmentation, the cut is the best
// path over candidate boundaries. Unlike it, boundaries lie only on beats
// (spans of a beat, half a bar or a bar, never over a bar line), every
// span beyond a bar's first costs a change penalty, a note weighs its
// length times the metric weight of its onset, scores are fractions of the
// span's weight times its beats, a root in the bass earns a bonus, and a
// span whose best fit falls below a threshold is no chord.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "music/bar_grid.h"
#include "music/chord_naming.h"

namespace morvel::music {

/// A note sounding in a passage; times in pattern lines.
struct SoundingNote {
  int32_t Key = 60;  ///< MIDI key
  int64_t Onset = 0;
  int64_t Length = 1;
  double Weight = 1;  ///< metric weight of the onset (MetricWeight)

  bool operator==(const SoundingNote&) const = default;
};

struct HarmonyOptions {
  /// A span whose best template fits less (1 is a perfect fit) is no chord.
  double NoChordBelow = 0.4;
  /// The cost, in beats of perfect fit, of cutting a bar once more.
  double ChangePenalty = 0.5;
  /// Added to a template's fit when its root is the span's lowest note.
  double RootInBass = 0.25;
  /// Two pitch classes a fifth apart may be a power chord.
  bool PowerChords = false;
};

/// The chord a span names and how well it fits (higher is better).
struct SpanHarmony {
  ChordSymbol Chord;
  double Fit = 0;
};

/// A chord symbol from line `At` on.
struct HarmonyChange {
  int64_t At = 0;
  ChordSymbol Chord;

  bool operator==(const HarmonyChange&) const = default;
};

/// The metric weight of an onset `line` lines into a bar of `barLines`:
/// 1 on the downbeat, 0.75 at half a bar of an even number of beats
/// (four or more), 0.5 on another beat, 0.25 on half a beat, 0.125
/// elsewhere.
double MetricWeight(int64_t line, int64_t linesPerBeat, int64_t barLines);

/// The harmony of lines [start, start + length) from `notes` (any order;
/// those outside the span ignored). No chord where nothing sounds or no
/// template fits well enough.
SpanHarmony HarmonyOfSpan(std::span<const SoundingNote> notes, int64_t start,
                          int64_t length, const HarmonyOptions& options = {});

/// The chord symbols of `bars` (ascending, back to back) cut into spans of
/// beats of `linesPerBeat`: one where the harmony changes, the first where
/// a chord first sounds.
std::vector<HarmonyChange> HarmonyChanges(std::span<const SoundingNote> notes,
                                          std::span<const BarSpan> bars,
                                          int64_t linesPerBeat,
                                          const HarmonyOptions& options = {});

}  // namespace morvel::music
