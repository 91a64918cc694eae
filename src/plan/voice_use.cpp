/*
 * Gathers, in one walk of each voice's track, the counts that later planning decides from. UsesOf
 * shares the voices between two threads, each running UseOf on every second voice and storing the
 * result in that voice's own slot, so the walks need no lock. PlanDelaySteps then works on the
 * finished uses: it sums their delay counts and may make the plan's grid finer.
 */
#include "plan/voice_use.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>

#include "music/line_grid.h"
#include "song/note_cell.h"

namespace morvel {
namespace {

// `linesPerBar`: the lines of a bar, whose span of keys is measured;
// `keepLevels`: whether the rows' levels are kept besides their dynamics.
VoiceUse UseOf(const SongReading& model, int track, int64_t linesPerBar,
               bool keepLevels, std::vector<music::LevelRamp> ramps) {
  VoiceUse use;
  use.Ramps = std::move(ramps);
  int64_t line = 0, bar = -1;
  // High below low marks a bar without notes so far; endBar skips such a bar, which also covers
  // the call made before the first bar.
  int low = 0, high = -1;  // the keys of bar `bar`
  // The bar's span is counted once it ends.
  const auto endBar = [&] {
    if (high < low) return;
    ++use.Bars;
    if (high - low > music::kWidestBar) ++use.WideBars;
  };
  std::vector<int> chord;  // the event's keys
  WalkTrackCellsOf(
      model, track,
      [&](const NoteEvent& event) {
        const int64_t lines = event.Lines;
        const int64_t start = line;
        const int64_t atBar = line / std::max<int64_t>(1, linesPerBar);
        line += lines;
        if (atBar != bar) {
          endBar();
          bar = atBar, low = 0, high = -1;
        }
        // Stays empty when no cell sounds, which tells a rest from a note at volume 0.
        std::optional<int32_t> loudest;
        chord.clear();
        for (const NoteColumnCell& cell : event.Cells) {
          if (!cell.Sounds()) continue;
          const int pitch = cell.Key;
          ++use.Keys[pitch + 12];
          chord.push_back(pitch + 12);
          // Must run before `high` is updated: the bar's first note is recognised by high still
          // being below low.
          low = high < low ? pitch : std::min(low, pitch);
          high = std::max(high, pitch);
          const auto pitchClass = static_cast<size_t>(pitch % 12);
          use.PitchClasses.Lines[pitchClass] += lines;
          ++use.PitchClasses.Heads[pitchClass];
          const std::string instrument = InstrumentText(cell.Instrument);
          ++use.NotesOfInstrument[instrument];
          use.PitchesOfInstrument[instrument].insert(pitch);
          loudest = std::max(loudest.value_or(0), music::VolumeOf(cell.Volume));
        }
        // A rest adds no chord or level, but `line` has already moved past it.
        if (!loudest) return;
        // Sorted, 64 then 60 and 60 then 64 are the same chord.
        std::sort(chord.begin(), chord.end());
        music::CountChord(use.Chords, chord);
        music::AddNoteLevel(use.Dynamics, {start, *loudest});
        if (keepLevels) use.Levels.push_back({start, *loudest});
        if (!use.Ramps.empty())
          music::NoteInRamps(use.Ramps, use.NextRamp, start, *loudest);
      },
      &use.Delays);
  // No later event closes the last bar.
  endBar();
  return use;
}

}  // namespace

void PlanDelaySteps(const std::vector<VoiceUse>& uses,
                    const ConversionSettings& settings, ReadablePlan& plan) {
  DelayUse delays{};
  for (const VoiceUse& use : uses)
    for (size_t delay = 0; delay < delays.size(); ++delay)
      delays[delay] += use.Delays[delay];
  const music::LineGrid base = plan.Grid.value_or(music::LineGrid{});
  std::vector<int32_t> candidates;
  for (const int32_t steps : {2, 3, 4})
    if (music::WithSteps(base, settings.LineNoteValue, steps))
      candidates.push_back(steps);
  const int32_t steps = DelayStepsOf(delays, candidates);
  if (steps > 1)
    plan.Grid = music::WithSteps(base, settings.LineNoteValue, steps);
}

// Each walk reads the whole song, so the voices are shared out between two
// threads.
std::vector<VoiceUse> UsesOf(const SongReading& model, int64_t linesPerBar,
                             const std::vector<bool>& keepLevels,
                             std::vector<std::vector<music::LevelRamp>> ramps) {
  // Gives voices without ramps an empty list, so the walks can index by voice. `keepLevels` is not
  // filled up and needs an entry for each voice.
  ramps.resize(model.Voices.size());
  std::vector<VoiceUse> uses(model.Voices.size());
  struct Failure {
    size_t Voice = 0;
    std::exception_ptr Error;
  };
  const auto walk = [&](size_t first, Failure& failure) {
    for (size_t voice = first; voice < uses.size(); voice += 2) {
      // An exception leaving the second thread's function would end the program, so it is stored
      // and rethrown after the join.
      try {
        uses[voice] = UseOf(model, model.Voices[voice].Track, linesPerBar,
                            keepLevels[voice], std::move(ramps[voice]));
      } catch (...) {
        failure = {voice, std::current_exception()};
        return;
      }
    }
  };
  Failure even, odd;
  {
    // The jthread joins at the end of this block, before `odd` and `uses` are read.
    std::optional<std::jthread> second;
    if (uses.size() > 1) second.emplace([&walk, &odd] { walk(1, odd); });
    walk(0, even);
  }
  // Each half stops at its own first failure, so the lower index is the first overall: with 4 and
  // 3 failing, voice 3's error is thrown.
  if (even.Error && (!odd.Error || even.Voice < odd.Voice))
    std::rethrow_exception(even.Error);
  if (odd.Error) std::rethrow_exception(odd.Error);
  return uses;
}

}  // namespace morvel
