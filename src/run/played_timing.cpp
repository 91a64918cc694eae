#include "run/played_timing.h"

#include <algorithm>
#include <cmath>

namespace morvel {

int32_t ScoreTempo(double beatsPerMinute, int32_t linesPerBeat,
                   const ConversionSettings& settings) {
  // Lines a minute over the lines of one score beat.
  const double beat = static_cast<double>(settings.LineNoteValue) /
                      settings.TimeSignatureDenominator;
  return static_cast<int32_t>(
      std::lround(beatsPerMinute * linesPerBeat / beat));
}

void PlanPlayedTiming(const Playback& playback, const SongIndex& index,
                      std::optional<double> header,
                      const ConversionSettings& settings, ReadableScore& plan) {
  if (plan.BeatsPerMinute && !playback.Tempos.empty()) {
    const TempoChange& first = playback.Tempos.front();
    // The header's own tempo as the plan took it (a tempo Renoise cannot
    // play is replaced), unless a command on the first line sets another.
    const double start = header && first.BeatsPerMinute == *header
                             ? *plan.BeatsPerMinute
                             : first.BeatsPerMinute;
    plan.BeatsPerMinute = ScoreTempo(start, first.LinesPerBeat, settings);
    int32_t before = *plan.BeatsPerMinute;
    for (size_t i = 1; i < playback.Tempos.size(); ++i) {
      const TempoChange& change = playback.Tempos[i];
      const int32_t tempo =
          ScoreTempo(change.BeatsPerMinute, change.LinesPerBeat, settings);
      if (tempo == before) continue;
      plan.TempoChanges.push_back(
          {change.Line,
           music::Tempo{settings.TimeSignatureDenominator, tempo, true}});
      before = tempo;
    }
  }
  int64_t line = 0;
  std::vector<music::EntryStart> starts;
  for (size_t entry = 0; entry < playback.Entries.size(); ++entry) {
    const PlayedEntry& plays = playback.Entries[entry];
    const PlayedPattern played = PatternOfEntry(index, entry);
    starts.push_back(
        {line, played.Pattern, plays.SectionStart, plays.SectionName});
    line += plays.EndLine - plays.FirstLine;
    const bool broken = plays.EndLine < played.LineCount;
    if (broken && entry + 1 < playback.Entries.size())
      plan.BarCuts.push_back(line);
  }
  plan.Rehearsals =
      music::PlanRehearsalMarks(starts, ComputeLinesPerBar(settings));
}

}  // namespace morvel
