#include "music/score_build.h"

namespace morvel::music::building {
// Builds a pitched part without ties from its rows as the song plays them,
// on one staff or two: a row's notes sound from the step nearest their
// delays up to the next row, a muted slot or the song's end, and end at
// their bar line. On two staves each event's notes from the split key up
// go on the upper staff, the rest on the lower, each resting while the
// other plays.
void BuildRowMeasures(const SongReading& model, const Score& score, size_t part,
                      ConversionStatistics& statistics,
                      const MeasureSink& sink) {
  const Part& staff = score.Parts.at(part);
  const auto staves = static_cast<size_t>(StaffCount(staff));
  PartBuild build = StartPart(score, part, statistics, sink, staves);
  TakeSong(build, model);
  const LineGrid& grid = score.Timing.Grid;
  std::vector<NoteColumnCell> sounding;  // the row sounding since `from`
  Playing plays;                         // and what the song does to it
  bool begun = false;  // a row came; the rest up to it is written
  int64_t from = 0;
  std::vector<Note> on[2];
  size_t nextSplit = 0;  // of the staff's BarSplits
  // Writes the row sounding since `from` up to `to`, where the next begins.
  const auto write = [&](int64_t to) {
    const int64_t units = to - from;
    from = to;
    if (!begun) {
      begun = true;
      if (units == 0) return;
    }
    const std::vector<Note> notes = SpellNotes(build, sounding);
    Loudness loudness = LoudnessOf(sounding);
    loudness.Plays = plays;
    on[0].clear();
    on[1].clear();
    size_t n = 0;
    const int32_t below = LowerStaffBelow(
        sounding, staff, BarSplitAt(staff, to - units, nextSplit));
    for (const NoteColumnCell& cell : sounding)
      if (cell.Sounds()) on[cell.Key < below ? 1 : 0].push_back(notes[n++]);
    if (staves == 1) {
      AddNotes(build, build.Lanes.front(), std::move(on[0]), units, loudness);
      return;
    }
    for (size_t i = 0; i < staves; ++i) {
      Lane& lane = build.Lanes[i];
      if (on[i].empty()) {
        AddRest(build, lane, units);
        continue;
      }
      FlushRest(build, lane);
      AddNotes(build, lane, std::move(on[i]), units, loudness);
    }
  };
  const int64_t played = WalkNoteColumnsOfTracks(
      model, StaffTracks(staff),
      [&](const PatternRow& row) {
        // A muted slot ends the notes sounding into it; a rest goes on.
        if (row.Silences && !AnySounds(sounding)) return;
        write(OnsetAt(grid, row.Line, row.Step));
        sounding.assign(row.Cells.begin(), row.Cells.end());
        Loudness taken;
        for (const NoteColumnCell& cell : row.Cells)
          TakeEffects(build, taken, cell, row.Effects, row.Line);
        plays = taken.Plays;
        CountRounding(statistics, row.Cells, grid.Steps);
      },
      grid.Steps, &staff.Shares);
  if (begun) write(UnitAt(grid, played));
  for (Lane& lane : build.Lanes) FlushRest(build, lane);
  FinishPart(build);
}

}  // namespace morvel::music::building
