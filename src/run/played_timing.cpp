#include "run/played_timing.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace morvel {

int32_t ScoreTempo(double beatsPerMinute, int32_t linesPerBeat,
                   const ConversionSettings& settings) {
  // Lines a minute over the lines of one score beat.
  const double beat = static_cast<double>(settings.LineNoteValue) /
                      settings.TimeSignatureDenominator;
  return static_cast<int32_t>(
      std::lround(beatsPerMinute * linesPerBeat / beat));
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
    if (plays.EndLine < PatternOfEntry(index, entry).LineCount)
      cuts.push_back(line);
  }
  return cuts;
}

}  // namespace

void PlanPlayedTiming(const Playback& playback, const SongIndex& index,
                      std::optional<double> header,
                      const ConversionSettings& settings, bool lineValueFollows,
                      ReadableScore& plan) {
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
  // On a grid a line is 1/(lines per beat * beat) of a whole, so the beat's
  // tempo is the song's own.
  const auto tempoOf = [&](const TempoChange& change, double beatsPerMinute) {
    return plan.Grid
               ? static_cast<int32_t>(std::lround(beatsPerMinute))
               : ScoreTempo(beatsPerMinute, change.LinesPerBeat, settings);
  };
  if (plan.BeatsPerMinute && !playback.Tempos.empty()) {
    const TempoChange& first = playback.Tempos.front();
    // The header's own tempo as the plan took it (a tempo Renoise cannot
    // play is replaced), unless a command on the first line sets another.
    const double start = header && first.BeatsPerMinute == *header
                             ? *plan.BeatsPerMinute
                             : first.BeatsPerMinute;
    plan.BeatsPerMinute = tempoOf(first, start);
    int32_t before = *plan.BeatsPerMinute;
    for (size_t i = 1; i < playback.Tempos.size(); ++i) {
      const TempoChange& change = playback.Tempos[i];
      const int32_t tempo = tempoOf(change, change.BeatsPerMinute);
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
