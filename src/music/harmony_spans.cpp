#include "music/harmony_spans.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace morvel::music {
namespace {

using Profile = std::array<double, 12>;

int32_t PitchClass(int32_t key) { return ((key % 12) + 12) % 12; }

// Lines of `note` within [start, end).
int64_t Overlap(const SoundingNote& note, int64_t start, int64_t end) {
  return std::max<int64_t>(
      0, std::min(end, note.Onset + note.Length) - std::max(start, note.Onset));
}

// The lowest note sounding as the span begins, else the lowest of those
// struck first within it; -1 when none sounds.
int32_t BassOf(std::span<const SoundingNote> notes, int64_t start,
               int64_t end) {
  int32_t atStart = std::numeric_limits<int32_t>::max();
  int32_t first = std::numeric_limits<int32_t>::max();
  int64_t firstOnset = end;
  for (const SoundingNote& note : notes) {
    if (Overlap(note, start, end) == 0) continue;
    if (note.Onset <= start) atStart = std::min(atStart, note.Key);
    if (note.Onset < firstOnset) {
      firstOnset = note.Onset;
      first = note.Key;
    } else if (note.Onset == firstOnset) {
      first = std::min(first, note.Key);
    }
  }
  if (atStart != std::numeric_limits<int32_t>::max()) return atStart;
  if (first != std::numeric_limits<int32_t>::max()) return first;
  return -1;
}

// What a template costs before it fits: the plain triad nothing, a power
// chord a little, a suspension or seventh more and an added ninth most, so
// that a passing tone (the ninth above all) or a suspension resolving
// within the span does not turn a triad into another chord.
double Prior(const ChordTemplate& row) {
  switch (row.Kind) {
    case ChordKind::Major:
    case ChordKind::Minor:
    case ChordKind::Diminished:
    case ChordKind::Augmented:
      return 0;
    case ChordKind::Power:
      return 0.05;
    case ChordKind::AddNinth:
      return 0.25;
    default:
      return 0.15;
  }
}

// How well `row` on `root` fits `profile` (of total `total`), or none where
// its root is silent or fewer than two of its tones sound. A silent tone
// costs its share of the template, the fifth half of that, the root twice.
std::optional<double> Fit(const ChordTemplate& row, int32_t root,
                          const Profile& profile, double total, int32_t bass,
                          const HarmonyOptions& options) {
  if (profile[static_cast<size_t>(root)] <= 0) return std::nullopt;
  double inside = 0, misses = 0;
  int sounding = 0;
  const double share = 1.0 / static_cast<double>(row.Intervals.size());
  for (const int32_t interval : row.Intervals) {
    const int32_t pitchClass = (root + interval) % 12;
    const double weight = profile[static_cast<size_t>(pitchClass)];
    inside += weight;
    if (weight > 0)
      ++sounding;
    else
      misses += interval == 7 ? share / 2 : share;
  }
  if (sounding < 2) return std::nullopt;
  const double outside = total - inside;
  double fit = (inside - outside) / total - misses - Prior(row);
  if (bass == root) fit += options.RootInBass;
  return fit;
}

}  // namespace

double MetricWeight(int64_t line, int64_t linesPerBeat, int64_t barLines) {
  if (line == 0) return 1;
  if (linesPerBeat <= 0) return 0.125;
  const int64_t beats = barLines / linesPerBeat;
  if (barLines % linesPerBeat == 0 && beats >= 4 && beats % 2 == 0 &&
      line == barLines / 2)
    return 0.75;
  if (line % linesPerBeat == 0) return 0.5;
  if (linesPerBeat % 2 == 0 && line % (linesPerBeat / 2) == 0) return 0.25;
  return 0.125;
}

SpanHarmony HarmonyOfSpan(std::span<const SoundingNote> notes, int64_t start,
                          int64_t length, const HarmonyOptions& options) {
  const int64_t end = start + length;
  Profile profile{};
  double total = 0;
  for (const SoundingNote& note : notes) {
    const double weight =
        static_cast<double>(Overlap(note, start, end)) * note.Weight;
    profile[static_cast<size_t>(PitchClass(note.Key))] += weight;
    total += weight;
  }
  // Silence fits "no chord" as well as any chord can fit its notes.
  if (total <= 0) return {kNoChord, 1 + options.RootInBass};
  const int32_t bassKey = BassOf(notes, start, end);
  const int32_t bass = bassKey < 0 ? -1 : PitchClass(bassKey);
  SpanHarmony best{kNoChord, options.NoChordBelow};
  for (const ChordTemplate& row : ChordTemplates()) {
    if (!row.InSpans) continue;
    if (row.Kind == ChordKind::Power && !options.PowerChords) continue;
    for (int32_t root = 0; root < 12; ++root) {
      const std::optional<double> fit =
          Fit(row, root, profile, total, bass, options);
      if (!fit || *fit <= best.Fit) continue;
      const bool bassHeld =
          bass >= 0 && (ChordPitchClasses(row.Kind, root) >> bass & 1u);
      best = {{row.Kind, root, bassHeld ? bass : root, false}, *fit};
    }
  }
  return best;
}

namespace {

struct Span {
  int64_t Start = 0;
  int64_t Length = 0;
};

// The spans a bar may be cut into, each a run of whole beats: the bar,
// its halves (an even number of beats, four or more), and each beat. A
// bar's last beat may be short.
std::vector<Span> CandidateSpans(const BarSpan& bar, int64_t linesPerBeat) {
  std::vector<Span> spans{{bar.Start, bar.Lines}};
  const int64_t beat = std::max<int64_t>(1, linesPerBeat);
  const int64_t beats = (bar.Lines + beat - 1) / beat;
  if (beats >= 4 && beats % 2 == 0 && bar.Lines % beat == 0) {
    spans.push_back({bar.Start, bar.Lines / 2});
    spans.push_back({bar.Start + bar.Lines / 2, bar.Lines / 2});
  }
  if (beats > 1)
    for (int64_t at = 0; at < bar.Lines; at += beat)
      spans.push_back({bar.Start + at, std::min(beat, bar.Lines - at)});
  return spans;
}

// The best cut of one bar into candidate spans, by dynamic programming over
// its beat boundaries; their harmonies in order.
std::vector<std::pair<int64_t, ChordSymbol>> CutBar(
    std::span<const SoundingNote> notes, const BarSpan& bar,
    int64_t linesPerBeat, const HarmonyOptions& options) {
  const std::vector<Span> spans = CandidateSpans(bar, linesPerBeat);
  struct Step {
    double Score = -std::numeric_limits<double>::infinity();
    int64_t From = -1;
    ChordSymbol Chord;
  };
  // Best score of a cut reaching each line offset that a span ends on.
  std::vector<Step> best(static_cast<size_t>(bar.Lines + 1));
  best[0].Score = 0;
  const double beat = static_cast<double>(std::max<int64_t>(1, linesPerBeat));
  // Spans come longest first, so a tie keeps the longer span.
  std::vector<Span> byStart = spans;
  std::stable_sort(
      byStart.begin(), byStart.end(),
      [](const Span& a, const Span& b) { return a.Start < b.Start; });
  for (const Span& span : byStart) {
    const auto from = static_cast<size_t>(span.Start - bar.Start);
    if (best[from].Score == -std::numeric_limits<double>::infinity()) continue;
    const SpanHarmony harmony =
        HarmonyOfSpan(notes, span.Start, span.Length, options);
    const double score = best[from].Score +
                         static_cast<double>(span.Length) / beat * harmony.Fit -
                         (from == 0 ? 0 : options.ChangePenalty);
    Step& to = best[from + static_cast<size_t>(span.Length)];
    if (score <= to.Score) continue;
    to = {score, static_cast<int64_t>(from), harmony.Chord};
  }
  std::vector<std::pair<int64_t, ChordSymbol>> cut;
  for (auto at = static_cast<int64_t>(bar.Lines); at > 0;
       at = best[static_cast<size_t>(at)].From)
    cut.emplace_back(bar.Start + best[static_cast<size_t>(at)].From,
                     best[static_cast<size_t>(at)].Chord);
  std::reverse(cut.begin(), cut.end());
  return cut;
}

}  // namespace

std::vector<HarmonyChange> HarmonyChanges(std::span<const SoundingNote> notes,
                                          std::span<const BarSpan> bars,
                                          int64_t linesPerBeat,
                                          const HarmonyOptions& options) {
  std::vector<SoundingNote> byOnset(notes.begin(), notes.end());
  std::stable_sort(byOnset.begin(), byOnset.end(),
                   [](const SoundingNote& a, const SoundingNote& b) {
                     return a.Onset < b.Onset;
                   });
  std::vector<HarmonyChange> changes;
  ChordSymbol current = kNoChord;
  std::vector<SoundingNote> sounding;
  size_t next = 0;
  for (const BarSpan& bar : bars) {
    if (bar.Lines <= 0) continue;
    const int64_t end = bar.Start + bar.Lines;
    std::erase_if(sounding, [&bar](const SoundingNote& note) {
      return note.Onset + note.Length <= bar.Start;
    });
    for (; next < byOnset.size() && byOnset[next].Onset < end; ++next)
      if (byOnset[next].Onset + byOnset[next].Length > bar.Start)
        sounding.push_back(byOnset[next]);
    for (const auto& [at, chord] :
         CutBar(sounding, bar, linesPerBeat, options)) {
      if (chord == current) continue;
      changes.push_back({at, chord});
      current = chord;
    }
  }
  return changes;
}

}  // namespace morvel::music
