#include <algorithm>
#include <optional>

#include "music/score_build.h"

namespace morvel::music::building {
namespace {

// Notes of a voice of note columns not yet written: they began together
// (or went on together from a tie) at `Start` and sound on.
struct OpenChord {
  std::vector<Note> Notes;
  std::vector<uint8_t> Columns;  // each note's note column
  int64_t Start = 0;
  bool TiedIn = false;
  Loudness Level;
};

// The part being built from its note columns, and per voice (as its
// lanes) the chord it holds.
struct ColumnBuild {
  PartBuild Part;
  std::vector<std::optional<OpenChord>> Open;
};

// The line `lane` has written up to, rests held back included.
int64_t LaneLine(const Lane& lane) {
  return lane.BarStart + lane.Position + lane.Rest;
}

// Writes the open chord of voice `v` up to line `to`, tied on when `keep`
// notes go on (their indices in the chord); those stay open from `to`.
void WriteOpen(ColumnBuild& columns, size_t v, int64_t to,
               const std::vector<bool>& keep) {
  PartBuild& build = columns.Part;
  Lane& lane = build.Lanes[v];
  OpenChord& chord = *columns.Open[v];
  AddRest(build, lane, chord.Start - LaneLine(lane));
  FlushRest(build, lane);
  const bool ties = build.Of.Timing.Ties;
  const bool goesOn =
      ties && std::find(keep.begin(), keep.end(), true) != keep.end();
  OpenChord rest{{}, {}, to, true, chord.Level};
  // A chord that ends whole, the usual case, hands its notes on as they are.
  std::vector<Note> notes;
  if (goesOn)
    notes = chord.Notes;
  else
    notes = std::move(chord.Notes);
  for (size_t n = 0; n < notes.size(); ++n) {
    if (!keep[n]) {
      notes[n].Ends = goesOn;
    } else if (goesOn) {
      rest.Notes.push_back(chord.Notes[n]);
      rest.Columns.push_back(chord.Columns[n]);
    }
  }
  AddNotes(build, lane, std::move(notes), to - chord.Start, chord.Level,
           chord.TiedIn, goesOn);
  columns.Open[v].reset();
  if (goesOn) columns.Open[v] = std::move(rest);
}

// Brings every voice up to the bar that holds `line`: a chord sounding
// since an earlier bar, and on past its start, is written up to it and
// tied on, so that no voice holds more than a bar back. (A chord may end on
// the bar line itself.)
void CatchUp(ColumnBuild& columns, int64_t line) {
  PartBuild& build = columns.Part;
  const int64_t bar = BarOf(build.Of, line).Start;
  for (size_t v = 0; v < build.Lanes.size(); ++v) {
    Lane& lane = build.Lanes[v];
    if (!lane.Used) continue;
    if (columns.Open[v] && columns.Open[v]->Start < bar && bar < line)
      WriteOpen(columns, v, bar,
                std::vector<bool>(columns.Open[v]->Notes.size(), true));
    if (!columns.Open[v] && LaneLine(lane) < bar)
      AddRest(build, lane, bar - LaneLine(lane));
  }
}

// Ends, at `row`'s line, the notes of every column the row writes in (all
// of them when it silences), and each note whose key `starting` strikes
// again on either staff: one player lets a key go to strike it again, with
// the other hand too.
void EndColumns(ColumnBuild& columns, const PatternRow& row,
                const OpenChord (&starting)[2]) {
  const auto struck = [&starting](const Pitch& key) {
    return std::any_of(
        std::begin(starting), std::end(starting),
        [&key](const OpenChord& chord) {
          return std::any_of(
              chord.Notes.begin(), chord.Notes.end(),
              [&key](const Note& note) { return note.Sound == key; });
        });
  };
  for (size_t v = 0; v < columns.Open.size(); ++v) {
    if (!columns.Open[v]) continue;
    const OpenChord& chord = *columns.Open[v];
    const auto goesOn = [&](size_t n) {
      return !row.Silences &&
             std::none_of(row.Cells.begin(), row.Cells.end(),
                          [&](const NoteColumnCell& cell) {
                            return cell.Column == chord.Columns[n];
                          }) &&
             !struck(chord.Notes[n].Sound);
    };
    size_t n = 0;
    while (n < chord.Notes.size() && goesOn(n)) ++n;
    if (n == chord.Notes.size()) continue;  // the usual row: nothing ends
    std::vector<bool> keep(chord.Notes.size(), true);
    for (; n < keep.size(); ++n) keep[n] = goesOn(n);
    WriteOpen(columns, v, row.Line, keep);
  }
}

// Starts `chord` in a free voice of staff `staff`: the first, or the next
// that is free. With none free, the voice whose notes began first is cut
// short here.
void StartChord(ColumnBuild& columns, size_t staff, OpenChord chord) {
  PartBuild& build = columns.Part;
  const size_t first = staff * build.StaffVoices;
  size_t v = first;
  while (v < first + build.StaffVoices && columns.Open[v]) ++v;
  if (v == first + build.StaffVoices) {
    v = first;
    for (size_t u = first; u < first + build.StaffVoices; ++u)
      if (columns.Open[u]->Start < columns.Open[v]->Start) v = u;
    build.Statistics.NotesCut +=
        static_cast<int32_t>(columns.Open[v]->Notes.size());
    WriteOpen(columns, v, chord.Start,
              std::vector<bool>(columns.Open[v]->Notes.size(), false));
  }
  Lane& lane = build.Lanes[v];
  if (!lane.Used) {
    // It joins at the first bar not yet held, silent up to there.
    lane.Used = true;
    const BarSpan bar = BarOf(build.Of, build.HeldStart);
    lane.BarStart = bar.Start;
    lane.BarLines = bar.Lines;
  }
  columns.Open[v] = std::move(chord);
}

}  // namespace

// Builds a pitched part from its note columns, on one staff or two: each
// note lasts until its column plays again, a chord is the notes that begin
// together in a row, and a chord that begins while another still sounds
// takes another voice of its staff.
void BuildColumnMeasures(const SongReading& model, const Score& score,
                         size_t part, ConversionStatistics& statistics,
                         const MeasureSink& sink) {
  const Part& staff = score.Parts.at(part);
  const auto staves = static_cast<size_t>(StaffCount(staff));
  const auto perStaff = static_cast<size_t>(std::max(1, staff.StaffVoices));
  ColumnBuild columns{
      StartPart(score, part, statistics, sink, staves * perStaff), {}};
  PartBuild& build = columns.Part;
  build.StaffVoices = perStaff;
  TakeSong(build, model);
  columns.Open.resize(build.Lanes.size());
  for (size_t v = 0; v < build.Lanes.size(); ++v)
    build.Lanes[v].Used = v % perStaff == 0;
  const bool dynamics = !staff.Dynamics.Marks.empty() || !staff.Level.empty();
  OpenChord starting[2];
  size_t nextSplit = 0;  // of the staff's BarSplits
  const LineGrid& grid = score.Timing.Grid;
  const int64_t played = WalkNoteColumnsOfTracks(
      model, StaffTracks(staff),
      [&](const PatternRow& at) {
        PatternRow row = at;
        row.Line = OnsetAt(grid, at.Line, at.Step);
        CatchUp(columns, row.Line);
        if (row.Silences) {
          EndColumns(columns, row, starting);
          return;
        }
        CountRounding(statistics, row.Cells, grid.Steps);
        const std::vector<Note> notes = SpellNotes(build, row.Cells);
        size_t n = 0;
        const int32_t below = LowerStaffBelow(
            row.Cells, staff, BarSplitAt(staff, row.Line, nextSplit));
        for (const NoteColumnCell& cell : row.Cells) {
          if (!cell.Sounds()) continue;
          OpenChord& chord = starting[cell.Key < below ? 1 : 0];
          chord.Notes.push_back(notes[n++]);
          chord.Columns.push_back(cell.Column);
          TakeEffects(build, chord.Level, cell, at.Effects, at.Line);
          if (dynamics)
            chord.Level.Volume =
                std::max(chord.Notes.size() == 1 ? 0 : chord.Level.Volume,
                         VolumeOf(cell.Volume));
        }
        EndColumns(columns, row, starting);
        for (size_t on = 0; on < staves; ++on) {
          if (starting[on].Notes.empty()) continue;
          starting[on].Start = row.Line;
          StartChord(columns, on, std::move(starting[on]));
          starting[on] = OpenChord{};
        }
      },
      grid.Steps, &staff.Shares);
  const int64_t end = UnitAt(grid, played);
  CatchUp(columns, end);
  for (size_t v = 0; v < build.Lanes.size(); ++v) {
    if (columns.Open[v])
      WriteOpen(columns, v, end,
                std::vector<bool>(columns.Open[v]->Notes.size(), false));
    Lane& lane = build.Lanes[v];
    if (!lane.Used) continue;
    AddRest(build, lane, end - LaneLine(lane));
    FlushRest(build, lane);
  }
  FinishPart(build);
}

}  // namespace morvel::music::building
