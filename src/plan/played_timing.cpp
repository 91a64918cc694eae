#include "plan/played_timing.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace morvel {

double ScoreTempo(const TempoChange& change,
                  const ConversionSettings& settings) {
  // Lines a minute over the lines of one score beat.
  const double beat = static_cast<double>(settings.LineNoteValue) /
                      settings.TimeSignatureDenominator;
  return LinesPerMinute(change) / beat;
}

namespace {

// The lines where a pattern break ends a sequence entry early and the bars
// begin again.
std::vector<int64_t> BarCutsOf(const Playback& playback,
                               const SongIndex& index) {
  std::vector<int64_t> cuts;
  int64_t line = 0;
  for (size_t entry = 0; entry + 1 < playback.Entries.size(); ++entry) {
    const PlayedEntry& plays = playback.Entries[entry];
    line += plays.EndLine - plays.FirstLine;
    // After a stop no bar follows.
    if (line >= playback.Lines) break;
    if (plays.EndLine < PatternOfEntry(index, entry).LineCount)
      cuts.push_back(line);
  }
  return cuts;
}

}  // namespace

void PlanPlayedTiming(const Playback& playback, const SongIndex& index,
                      const ConversionSettings& settings, bool lineValueFollows,
                      ReadablePlan& plan) {
  plan.BarCuts = BarCutsOf(playback, index);
  if (lineValueFollows) {
    std::vector<std::pair<int64_t, int32_t>> linesPerBeat;
    for (const TempoChange& change : playback.Tempos)
      linesPerBeat.emplace_back(change.Line, change.LinesPerBeat);
    plan.Grid = music::GridOfLinesPerBeat(linesPerBeat, settings.LineNoteValue,
                                          settings.TimeSignatureDenominator);
    if (plan.Grid && !music::KeepsTheBeat(*plan.Grid, plan.BarCuts,
                                          settings.TimeSignatureDenominator))
      plan.Grid.reset();
  }
  // On a grid a line is 1/(lines per beat * beat) of a whole.
  const auto tempoOf = [&](const TempoChange& change) {
    return plan.Grid ? LinesPerMinute(change) / change.LinesPerBeat
                     : ScoreTempo(change, settings);
  };
  if (plan.BeatsPerMinute && !playback.Tempos.empty()) {
    plan.BeatsPerMinute = tempoOf(playback.Tempos.front());
    double before = *plan.BeatsPerMinute;
    for (size_t i = 1; i < playback.Tempos.size(); ++i) {
      const TempoChange& change = playback.Tempos[i];
      const double tempo = tempoOf(change);
      if (tempo == before) continue;
      plan.TempoChanges.push_back(
          {change.Line,
           music::Tempo{settings.TimeSignatureDenominator, tempo, true}});
      before = tempo;
    }
  }
  // The marks fall on section starts, or else where a pattern is first
  // heard: only those entries are handed on, not every one of a long song.
  int64_t line = 0;
  std::vector<music::EntryStart> starts;
  std::set<int32_t> heard;
  for (size_t entry = 0; entry < playback.Entries.size(); ++entry) {
    const PlayedEntry& plays = playback.Entries[entry];
    const PlayedPattern played = PatternOfEntry(index, entry);
    if (heard.insert(played.Pattern).second || StartsSection(plays))
      starts.push_back({line, played.Pattern, StartsSection(plays),
                        std::string(SectionNameOf(playback, plays))});
    line += plays.EndLine - plays.FirstLine;
  }
  plan.Rehearsals =
      music::PlanRehearsalMarks(starts, ComputeLinesPerBar(settings));
}

}  // namespace morvel
