#include <algorithm>
#include <array>

#include "music/score_build.h"

namespace morvel::music::building {
namespace {

// Whether the music of `measure` may be repeated by simile marks: it
// sounds, and holds no tie over a bar line, bracket, dynamic or change of
// tempo, which a mark would hide. Within a group of bars a tie may cross
// the group's inner bar lines: `tiedIn` and `tiedOut` let one in at the
// bar's start or out at its end.
bool PlainMusic(const Measure& measure, bool tiedIn = false,
                bool tiedOut = false) {
  if (measure.WholeRest || !measure.Tempos.empty()) return false;
  bool sounds = false;
  for (const VoiceEvents& voice : measure.Voices)
    for (size_t e = 0; e < voice.size(); ++e) {
      const Event& event = voice[e];
      if ((event.TiedIn && !(tiedIn && e == 0)) ||
          (event.TiedOut && !(tiedOut && e + 1 == voice.size())) ||
          event.Ottava || event.Mark || event.WedgeStarts || event.WedgeEnds)
        return false;
      sounds = sounds || !event.Notes.empty();
    }
  return sounds;
}

// Whether bar `i` of a group of `bars` can stand as (part of) a simile
// mark: its music may be repeated, and it begins no meter, bears no
// rehearsal mark and starts no repeat, whose forward sign a player would
// have to look back across. Ties may cross the group's inner bar lines,
// never its ends.
bool PlainGroupBar(const Measure& measure, size_t i, size_t bars) {
  return !measure.Time && measure.Rehearsal.empty() &&
         measure.RepeatStart == 0 && !measure.ClefChange &&
         PlainMusic(measure, i > 0, i + 1 < bars);
}

// As PlainGroupBar for a bar that stands alone.
bool PlainBar(const Measure& measure) { return PlainGroupBar(measure, 0, 1); }

// Marks of a group repeat it this often at most before it is written out
// again: eight bars in all.
int32_t MostGroupRepeats(int32_t size) { return size == 2 ? 3 : 1; }

// Marks the held measure and `measure`, with the measures before them, as
// a simile mark of `size` bars (2 or 4) when they repeat the group of as
// many bars before them: bars written out whose halves differ, or the
// group of a mark of that size that itself repeats the group.
void MarkSimileGroup(PartBuild& build, Measure& measure, int32_t size) {
  const auto bars = static_cast<size_t>(size);
  if (build.Older.size() < 2 * bars - 2 || measure.Simile != 0) return;
  // The two groups: the last 2 * size - 2 measures held, the held one and
  // `measure`.
  std::array<Measure*, 8> at{};
  size_t n = 0;
  for (size_t i = build.Older.size() - (2 * bars - 2); i < build.Older.size();
       ++i)
    at[n++] = &build.Older[i];
  at[n++] = &*build.Pending;
  at[n] = &measure;
  // Most bars repeat nothing: the cheap tests come first, and the music is
  // compared last, when all else holds.
  for (size_t i = 0; i < bars; ++i) {
    const Measure& again = *at[bars + i];
    // The group and its marks stand on one side of a backward repeat sign.
    if (at[i]->RepeatEnd != 0 || (i + 1 < bars && again.RepeatEnd != 0) ||
        again.Simile != 0 || again.Voices.size() != at[i]->Voices.size())
      return;
  }
  for (size_t i = 0; i < bars; ++i)
    if (at[bars + i]->Voices != at[i]->Voices) return;
  Measure& first = *at[0];
  bool goesOn = first.Number == build.GroupStart + size * build.GroupRepeats &&
                build.GroupRepeats < MostGroupRepeats(size);
  bool starts = true;
  bool differs = false;
  for (size_t i = 0; i < bars; ++i) {
    goesOn = goesOn && at[i]->Simile == size;
    starts = starts && at[i]->Simile == 0;
    differs = differs || at[i]->Voices != at[(i + bars / 2) % bars]->Voices;
  }
  starts = starts && differs && PlainMusic(first, false, bars > 1);
  for (size_t i = 1; i < bars; ++i)
    starts = starts && PlainGroupBar(*at[i], i, bars);
  for (size_t i = 0; i < bars; ++i)
    if (!PlainGroupBar(*at[bars + i], i, bars)) return;
  if (!goesOn && !starts) return;
  if (!goesOn) {
    first.SimileGroup = size;
    build.GroupStart = first.Number;
    build.GroupRepeats = 0;
  }
  ++build.GroupRepeats;
  for (size_t i = bars; i < 2 * bars; ++i) at[i]->Simile = size;
}

// A run of simile marks is written out again after this many, so that a
// player finds the bar itself within a line or two.
constexpr int32_t kMostSimiles = 7;

}  // namespace

bool StaysSimile(const Measure& measure) {
  // The ties of a group's bars were weighed when the group was marked.
  return measure.Simile > 1 ? PlainGroupBar(measure, 1, 3) : PlainBar(measure);
}

// Marks `measure` as a simile mark of the held measure before it, or as
// the end of a two- or four-bar group that repeats the group before.
void MarkSimiles(PartBuild& build, Measure& measure) {
  const Measure& before = *build.Pending;
  const bool again =
      build.Similes < kMostSimiles && before.Simile < 2 &&
      before.Tempos.empty() && before.RepeatEnd == 0 && PlainBar(measure) &&
      !before.WholeRest && before.Voices == measure.Voices &&
      std::none_of(before.Voices.begin(), before.Voices.end(),
                   [](const VoiceEvents& voice) {
                     return !voice.empty() && voice.back().TiedOut;
                   });
  measure.Simile = again ? 1 : 0;
  MarkSimileGroup(build, measure, 2);
  MarkSimileGroup(build, measure, 4);
}

}  // namespace morvel::music::building
