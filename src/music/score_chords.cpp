#include "music/score_chords.h"

#include <algorithm>
#include <exception>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "core/statistics.h"
#include "music/harmony_spans.h"
#include "music/line_grid.h"
#include "music/note_values.h"
#include "music/score_builder.h"
#include "song/note_cell.h"

namespace morvel::music {
namespace {

// A note as written, in whole notes from the written score's start; the
// notes a tie joins are one.
struct WrittenNote {
  Fraction Onset;
  Fraction Length;
  int32_t Key = 60;
};

// The notes one part strikes together at one point.
struct Strike {
  Fraction At;
  std::vector<size_t> Notes;  // into the written notes
};

struct WrittenBar {
  Fraction Start;
  Fraction Length;
  int32_t Number = 1;
};

// An explicit chord, in ticks, until `End`.
struct StruckChord {
  int64_t Start = 0;
  int64_t End = 0;
  size_t Keys = 0;
  ChordSymbol Chord;
};

struct Collected {
  std::vector<WrittenNote> Notes;
  std::vector<std::vector<Strike>> Strikes;  // per pitched part, in order
  std::vector<WrittenBar> Bars;
};

// The MIDI key a written pitch sounds, the part's octave shift undone.
int32_t KeyOf(const Pitch& pitch, int32_t octaveShift) {
  return (pitch.Octave + 1 - octaveShift) * 12 +
         kLetterSemitones[static_cast<size_t>(pitch.Step)] + pitch.Alter;
}

Fraction Minus(const Fraction& a, const Fraction& b) {
  return Sum(a, {-b.Numerator, b.Denominator});
}

bool Before(const Fraction& a, const Fraction& b) {
  return a.Numerator * b.Denominator < b.Numerator * a.Denominator;
}

// The notes and strikes of one pitched part, and with `bars` its measures.
void CollectPart(const SongReading& model, const Score& score, size_t index,
                 bool bars, Collected& into) {
  const Part& part = score.Parts[index];
  std::vector<Strike>& strikes = into.Strikes.emplace_back();
  // Per voice, the notes tied on into the next event, by key.
  std::vector<std::map<int32_t, size_t>> open;
  TimeSignature meter = score.Time;
  Fraction barStart{0, 1};
  ConversionStatistics scratch;
  BuildMeasures(model, score, index, scratch, [&](Measure&& measure) {
    meter = measure.Time.value_or(meter);
    const Fraction barLength = Sum({meter.Beats, meter.BeatType}, {0, 1});
    if (bars) into.Bars.push_back({barStart, barLength, measure.Number});
    if (open.size() < measure.Voices.size()) open.resize(measure.Voices.size());
    std::map<std::pair<int64_t, int64_t>, size_t> strikeAt;
    for (size_t v = 0; v < measure.Voices.size(); ++v) {
      Fraction at = barStart;
      for (const Event& event : measure.Voices[v]) {
        std::map<int32_t, size_t> tiedOn;
        for (const Note& note : event.Notes) {
          if (note.Drum != nullptr || event.Hidden) continue;
          const int32_t key = KeyOf(note.Sound, part.OctaveShift);
          const auto tied = open[v].find(key);
          size_t written = 0;
          if (event.TiedIn && tied != open[v].end()) {
            written = tied->second;
            into.Notes[written].Length =
                Sum(into.Notes[written].Length, event.Length);
          } else {
            written = into.Notes.size();
            into.Notes.push_back({at, event.Length, key});
            const auto [slot, added] = strikeAt.try_emplace(
                {at.Numerator, at.Denominator}, strikes.size());
            if (added) strikes.push_back({at, {}});
            strikes[slot->second].Notes.push_back(written);
          }
          if (event.TiedOut && !note.Ends) tiedOn.emplace(key, written);
        }
        open[v] = std::move(tiedOn);
        at = Sum(at, event.Length);
      }
    }
    barStart = Sum(barStart, barLength);
  });
  std::stable_sort(
      strikes.begin(), strikes.end(),
      [](const Strike& a, const Strike& b) { return Before(a.At, b.At); });
}

// The notes and strikes of every pitched part, and the measures of the
// first. Each part is built on a thread of its own, as a score's parts
// stream side by side; a part's notes then follow the earlier parts'.
Collected CollectPitchedParts(const SongReading& model, const Score& score) {
  std::vector<size_t> pitched;
  for (size_t i = 0; i < score.Parts.size(); ++i)
    if (!score.Parts[i].Percussion) pitched.push_back(i);
  std::vector<Collected> parts(pitched.size());
  std::vector<std::exception_ptr> failures(pitched.size());
  {
    std::vector<std::jthread> builders;
    for (size_t k = 0; k < pitched.size(); ++k)
      builders.emplace_back([&, k] {
        try {
          CollectPart(model, score, pitched[k], k == 0, parts[k]);
        } catch (...) {
          failures[k] = std::current_exception();
        }
      });
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  Collected all;
  for (Collected& part : parts) {
    const size_t offset = all.Notes.size();
    all.Notes.insert(all.Notes.end(), part.Notes.begin(), part.Notes.end());
    for (std::vector<Strike>& strikes : part.Strikes) {
      for (Strike& strike : strikes)
        for (size_t& note : strike.Notes) note += offset;
      all.Strikes.push_back(std::move(strikes));
    }
    if (all.Bars.empty()) all.Bars = std::move(part.Bars);
  }
  return all;
}

// Ticks of the written score: a whole note holds `PerWhole`, a whole
// number of them for every onset, length and bar.
struct Ticks {
  int64_t PerWhole = 1;

  void Take(const Fraction& f) { PerWhole = std::lcm(PerWhole, f.Denominator); }
  int64_t Of(const Fraction& f) const {
    return f.Numerator * (PerWhole / f.Denominator);
  }
  Fraction Back(int64_t ticks) const {
    const int64_t common = std::gcd(ticks, PerWhole);
    return {ticks / common, PerWhole / common};
  }
};

// The explicit chords of each part: three pitch classes or more struck
// together, each until the part strikes again or its notes end. One that
// holds less than `least` ticks (a beat) is a riff's or a passing chord,
// and the harmony of its span names it.
std::vector<StruckChord> StruckChords(const Collected& collected,
                                      const Ticks& ticks, int64_t least) {
  std::vector<StruckChord> chords;
  for (const std::vector<Strike>& strikes : collected.Strikes) {
    for (size_t s = 0; s < strikes.size(); ++s) {
      std::vector<int32_t> keys;
      int64_t end = 0;
      for (const size_t n : strikes[s].Notes) {
        const WrittenNote& note = collected.Notes[n];
        keys.push_back(note.Key);
        end = std::max(end, ticks.Of(Sum(note.Onset, note.Length)));
      }
      const std::optional<ChordSymbol> chord = NameChord(keys);
      if (!chord) continue;
      if (s + 1 < strikes.size())
        end = std::min(end, ticks.Of(strikes[s + 1].At));
      const int64_t start = ticks.Of(strikes[s].At);
      if (end - start < least) continue;
      chords.push_back({start, end, keys.size(), *chord});
    }
  }
  std::stable_sort(chords.begin(), chords.end(),
                   [](const StruckChord& a, const StruckChord& b) {
                     return a.Start < b.Start ||
                            (a.Start == b.Start && a.Keys > b.Keys);
                   });
  return chords;
}

// The most bars of a song its chords are named over: naming holds every
// note the pitched parts write, a few hundred bytes each, and a song
// longer than any song is played would take gigabytes.
constexpr int64_t kMostChordBars = 4096;

// The explicit chord sounding at `tick`: of those struck by then and not
// yet over, the latest struck (the fullest of those struck at once).
const StruckChord* StruckAt(const std::vector<StruckChord>& chords,
                            int64_t tick, int64_t longest) {
  auto after = std::upper_bound(
      chords.begin(), chords.end(), tick,
      [](int64_t t, const StruckChord& chord) { return t < chord.Start; });
  // Looked for from the latest struck back, no further than the longest
  // chord reaches: a song of many chords is not searched whole each time.
  const StruckChord* found = nullptr;
  for (auto it = after; it != chords.begin();) {
    --it;
    if (found != nullptr ? it->Start < found->Start
                         : it->Start + longest <= tick)
      break;
    if (it->End > tick) found = &*it;
  }
  return found;
}

}  // namespace

std::vector<ScoreChord> ScoreChords(const SongReading& model,
                                    const Score& score) {
  if (model.Plays &&
      UnitAt(score.Timing.Grid, model.Plays->Lines) >
          kMostChordBars * std::max<int64_t>(1, score.Timing.LinesPerBar))
    return {};
  const Collected collected = CollectPitchedParts(model, score);
  if (collected.Bars.empty()) return {};

  Ticks ticks;
  ticks.Take({1, score.Time.BeatType});
  for (const WrittenNote& note : collected.Notes) {
    ticks.Take(note.Onset);
    ticks.Take(note.Length);
  }
  for (const WrittenBar& bar : collected.Bars) {
    ticks.Take(bar.Start);
    ticks.Take(bar.Length);
  }
  std::vector<BarSpan> bars;
  for (const WrittenBar& bar : collected.Bars)
    bars.push_back({ticks.Of(bar.Start), ticks.Of(bar.Length)});
  const int64_t perBeat = ticks.PerWhole / score.Time.BeatType;
  const auto barOf = [&bars](int64_t tick) {
    const auto after = std::upper_bound(
        bars.begin(), bars.end(), tick,
        [](int64_t t, const BarSpan& bar) { return t < bar.Start; });
    return static_cast<size_t>(
        std::max<std::ptrdiff_t>(0, std::distance(bars.begin(), after) - 1));
  };
  std::vector<SoundingNote> sounding;
  for (const WrittenNote& note : collected.Notes) {
    const int64_t onset = ticks.Of(note.Onset);
    const BarSpan& bar = bars[barOf(onset)];
    sounding.push_back({note.Key, onset, ticks.Of(note.Length),
                        MetricWeight(onset - bar.Start, perBeat, bar.Lines)});
  }
  const std::vector<HarmonyChange> spans =
      HarmonyChanges(sounding, bars, perBeat);
  const std::vector<StruckChord> struck =
      StruckChords(collected, ticks, perBeat);

  int64_t longest = 0;
  for (const StruckChord& chord : struck)
    longest = std::max(longest, chord.End - chord.Start);
  std::set<int64_t> points;
  for (const HarmonyChange& change : spans) points.insert(change.At);
  for (const StruckChord& chord : struck) {
    points.insert(chord.Start);
    points.insert(chord.End);
  }
  std::vector<ScoreChord> chords;
  const int64_t end = bars.back().Start + bars.back().Lines;
  size_t span = 0;
  for (const int64_t point : points) {
    if (point >= end) break;
    while (span < spans.size() && spans[span].At <= point) ++span;
    std::optional<ChordSymbol> chord;
    if (const StruckChord* held = StruckAt(struck, point, longest))
      chord = held->Chord;
    else if (span > 0)
      chord = spans[span - 1].Chord;
    if (!chord) continue;
    if (chords.empty() ? *chord == kNoChord : chords.back().Chord == *chord)
      continue;
    const WrittenBar& bar = collected.Bars[barOf(point)];
    const Fraction at = ticks.Back(point);
    chords.push_back({at, bar.Number, Minus(at, bar.Start), *chord});
  }
  return chords;
}

}  // namespace morvel::music
