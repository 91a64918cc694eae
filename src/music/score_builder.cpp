/*
 * Picks the walk that fits a part and runs the plainest one, a single voice fed by timed events,
 * itself. Measures go to the sink as they are built, and counts gather in the caller's statistics.
 */
#include "music/score_builder.h"

#include "music/bar_grid.h"
#include "music/score_build.h"

namespace morvel::music {

using namespace building;

void BuildPartMeasures(const Score& score, size_t part,
                       const EventSource& events,
                       ConversionStatistics& statistics,
                       const MeasureSink& sink) {
  PartBuild build = StartPart(score, part, statistics, sink, 1);
  int64_t line = 0;
  // UnitsOf needs the line the event starts on, so `line` moves on only after the call.
  events([&build, &line](const NoteEvent& event) {
    const int64_t lines = UnitsOf(build.Of.Timing.Grid, line, event.Lines);
    line += event.Lines;
    AddNotes(build, build.Lanes.front(), SpellNotes(build, event.Cells), lines,
             LoudnessOf(event.Cells));
  });
  // Hands on the measures still held back; without it the part's end would never reach the sink.
  FinishPart(build);
}

void BuildMeasures(const SongReading& model, const Score& score, size_t part,
                   ConversionStatistics& statistics, const MeasureSink& sink) {
  const Part& staff = score.Parts.at(part);
  // Tested first, so a kit takes its own walk even when it has several voices or the song is
  // walked as it plays.
  if (staff.Percussion) {
    BuildKitMeasures(model, score, part, statistics, sink);
    return;
  }
  if (staff.StaffVoices > 1) {
    BuildColumnMeasures(model, score, part, statistics, sink);
    return;
  }
  // A song walked as it plays is a readable score's, whose notes without
  // ties sound from their rows' delays; so is a part on two staves.
  if (model.Plays || staff.SplitKey != 0) {
    BuildRowMeasures(model, score, part, statistics, sink);
    return;
  }
  // Left here are pitched parts of one voice and no split key, in a song not walked as it plays.
  BuildPartMeasures(
      score, part,
      [&model, &staff](const CellEventSink& to) {
        WalkTrackCellsOf(model, staff.Track, to);
      },
      statistics, sink);
}

PartMeasures MeasuresOf(const SongReading& model, const Score& score,
                        ConversionStatistics& statistics) {
  // Builds nothing until a writer asks for a part, and each request starts that part afresh.
  return [&model, &score, &statistics](size_t part, const MeasureSink& sink) {
    BuildMeasures(model, score, part, statistics, sink);
  };
}

}  // namespace morvel::music
