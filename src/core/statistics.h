// The counters a run accumulates, the figures derived from them, and the
// final message that shows them. Every report (window, text, JSON) takes its
// figures from here.
#pragma once

#include <cstdint>
#include <string>

#include "core/effect_kinds.h"

namespace morvel {

struct ConversionStatistics {
  int32_t SoundingEvents = 0;
  int32_t Rests = 0;
  int32_t ChordEvents = 0;
  int32_t NoteTies = 0;
  int32_t ChordTies = 0;
  int32_t Bars = 0;
  int32_t Voices = 0;
  /// Readable scores: notes cut short where a staff had no voice left for
  /// the notes that began while they sounded.
  int32_t NotesCut = 0;
  /// Readable scores: notes whose delay column puts them off the grid of
  /// the score, written on its nearest step, and the farthest any of them
  /// moved, in 256ths of a line; the steps of a line that grid has (1: the
  /// lines themselves).
  int32_t NotesRounded = 0;
  int32_t LargestRounding = 0;
  int32_t DelaySteps = 1;
  /// Chord symbols written: chords named, and spans of no chord ("N.C.").
  int32_t ChordsNamed = 0;
  int32_t NoChordSpans = 0;
  /// Readable scores: the notes the song does each kind of thing to while
  /// they sound (a note of several kinds counts in each).
  EffectCounts EffectNotes{};

  bool operator==(const ConversionStatistics&) const = default;
};

/// Single notes as printed: sounding events less tie continuations and chords.
int64_t NoteCount(const ConversionStatistics& statistics);

/// Chords as printed: chord events less their tie continuations.
int64_t ChordCount(const ConversionStatistics& statistics);

/// Sounding events per beat in percent, halves rounded to even; 0 when no
/// bar was written.
int64_t NoteDensity(const ConversionStatistics& statistics, int32_t numerator);

/// Where rounded notes went: "line", "half line", "third of a line" or
/// "quarter of a line" for `steps` of 1 to 4.
std::string DelayStepName(int32_t steps);

/// What the song does to its notes, by kind, shown kinds first: "glides
/// shown: 427; sample offsets not shown: 2,050"; empty when it does nothing.
std::string EffectsSummary(const ConversionStatistics& statistics);

/// A count with its thousands grouped: "2,050".
std::string GroupedCount(int64_t count);

/// The final "Conversion finished!" message built from the counters.
std::string BuildStatisticsMessage(const ConversionStatistics& statistics,
                                   int32_t numerator);

}  // namespace morvel
