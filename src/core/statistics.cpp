/*
 * Turns a run's raw counters into the figures and texts shown to the user. The functions keep no
 * state; the final message calls the density, note and chord functions, so its figures match
 * theirs.
 */
#include "core/statistics.h"

#include <cmath>

namespace morvel {

int64_t NoteCount(const ConversionStatistics& statistics) {
  // Widened first, so the subtraction runs in 64 bits: 10 sounding events, 2 note ties and 3 chord
  // events give 5.
  return int64_t{statistics.SoundingEvents} - statistics.NoteTies -
         statistics.ChordEvents;
}

int64_t ChordCount(const ConversionStatistics& statistics) {
  return int64_t{statistics.ChordEvents} - statistics.ChordTies;
}

int64_t NoteDensity(const ConversionStatistics& statistics, int32_t numerator) {
  const int64_t a = int64_t{statistics.SoundingEvents} - statistics.NoteTies;
  const int64_t b = int64_t{statistics.Bars} * statistics.Voices;
  // Zero bars, voices or numerator would make a divisor below zero.
  if (b == 0 || numerator == 0) return 0;
  // The type and the order of these steps affect halfway results: 47 events in 20 bars at
  // numerator 2 make 117.5 on paper, but the rounded quotient lands just under it, and the test
  // expects 117.
  long double x = static_cast<long double>(a) / b;
  x = x * 100;
  x = x / numerator;
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<int64_t>(std::nearbyint(x));
}

std::string DelayStepName(int32_t steps) {
  switch (steps) {
    case 2:
      return "half line";
    case 3:
      return "third of a line";
    case 4:
      return "quarter of a line";
    default:
      return "line";
  }
}

std::string BuildStatisticsMessage(const ConversionStatistics& statistics,
                                   int32_t numerator) {
  const auto n = [](int64_t value) { return std::to_string(value); };
  const ConversionStatistics& s = statistics;
  // Optional lines appear only for counts above 0. The largest rounding is rounded up to a whole
  // percent, so a move of 1/256 line shows as 1%, not 0%.
  return "Conversion finished!\n\nNote density: " +
         n(NoteDensity(s, numerator)) + "%\nVoices: " + n(s.Voices) +
         "\nBars: " + n(s.Bars) + "\n\nNotes: " + n(NoteCount(s)) +
         "\nRests: " + n(s.Rests) + "\nChords: " + n(ChordCount(s)) +
         "\n\nNote ties: " + n(s.NoteTies) + "\nChord ties: " + n(s.ChordTies) +
         (s.NotesCut > 0 ? "\nNotes cut short: " + n(s.NotesCut) : "") +
         (s.NotesRounded > 0
              ? "\nNotes put on the nearest " + DelayStepName(s.DelaySteps) +
                    ": " + n(s.NotesRounded) + " (up to " +
                    n((s.LargestRounding * 100 + 255) / 256) + "% of a line)"
              : "") +
         (s.ChordsNamed + s.NoChordSpans > 0
              ? "\nChord symbols: " + n(s.ChordsNamed) + " named, " +
                    n(s.NoChordSpans) + " N.C."
              : "");
}

std::string GroupedCount(int64_t count) {
  std::string digits = std::to_string(count < 0 ? -count : count);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits remains: 2050 gets one before the 0, while
    // i > 0 keeps 427 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return count < 0 ? "-" + grouped : grouped;
}

std::string EffectsSummary(const ConversionStatistics& statistics) {
  std::string summary;
  // One pass per group puts all shown kinds before the others; k indexes both the kind and its
  // count.
  for (const bool shown : {true, false})
    for (size_t k = 0; k < kEffectKinds; ++k) {
      const auto kind = static_cast<EffectKind>(k);
      const int32_t notes = statistics.EffectNotes[k];
      if (notes == 0 || ReadableScoreShows(kind) != shown) continue;
      if (!summary.empty()) summary += "; ";
      summary += EffectKindName(kind);
      summary += shown ? " shown: " : " not shown: ";
      summary += GroupedCount(notes);
    }
  return summary;
}

}  // namespace morvel
