#include "notation/midi_tempo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvel {
namespace {

constexpr int32_t kMostScale = 64;
// MIDI counts a tempo in microseconds a quarter note, and LilyPond divides
// them out whole: beyond this many quarters a minute a tempo loses more
// than a thousandth.
constexpr double kFastestMidiTempo = 60000;
// How near a whole number a stretched tempo must come to count as one: a
// tempo is computed in doubles, 250/3 is not held exactly.
constexpr double kWhole = 1e-9;

}  // namespace

double QuarterTempo(const music::Tempo& tempo) {
  return tempo.PerMinute * 4 / tempo.BeatBase;
}

int32_t MidiTimeScale(const std::vector<double>& quarterTempos) {
  int32_t best = 1;
  double bestError = std::numeric_limits<double>::infinity();
  for (int32_t scale = 1; scale <= kMostScale; ++scale) {
    double error = 0;
    bool fits = true;
    for (const double tempo : quarterTempos) {
      const double scaled = tempo * scale;
      if (!(scaled > 0)) continue;
      fits = fits && (scale == 1 || scaled <= kFastestMidiTempo);
      error = std::max(error, std::abs(scaled - std::round(scaled)) / scaled);
    }
    // A larger factor only makes the tempi faster.
    if (!fits) break;
    if (error < kWhole) return scale;
    if (error < bestError) best = scale, bestError = error;
  }
  return best;
}

int32_t MidiTimeScale(const music::Score& score) {
  std::vector<double> tempi;
  if (score.StartTempo) tempi.push_back(QuarterTempo(*score.StartTempo));
  for (const music::LineTempo& change : score.TempoChanges)
    tempi.push_back(QuarterTempo(change.Speed));
  return MidiTimeScale(tempi);
}

std::string LilyPondTempo(const music::Tempo& tempo, int32_t scale) {
  const auto shown = std::max<int64_t>(1, std::llround(tempo.PerMinute));
  const auto midi =
      std::max<int64_t>(1, std::llround(QuarterTempo(tempo) * scale));
  // A fermata stands in for the mark, and a mark not shown only plays.
  std::string mark = tempo.Fermata ? "\\once \\set Score.tempoHideNote = ##t "
                     : tempo.Shown ? ""
                                   : "\\once \\omit Score.MetronomeMark ";
  mark += "\\tempo ";
  if (tempo.Fermata) mark += "\\markup \\musicglyph \"scripts.ufermata\" ";
  mark += std::to_string(tempo.BeatBase);
  mark += " = ";
  mark += std::to_string(shown);
  // The mark plays shown / BeatBase wholes a minute, when that is whole
  // quarters and the MIDI is not stretched.
  if (scale == 1 && shown * 4 == midi * tempo.BeatBase) return mark;
  return mark + " \\set Score.tempoWholesPerMinute = #(ly:make-moment " +
         std::to_string(midi) + " 4)";
}

}  // namespace morvel
