#include "verify/readable_notes.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "music/line_grid.h"

namespace morvel {
namespace {

// The bar that holds unit `unit`: bars of `unitsPerBar` from the song's
// start, begun again at each of `cuts` (ascending). Kept apart from the
// builder's bar arithmetic, so that a fault there is a difference here.
std::pair<int64_t, int64_t> BarOf(int64_t unitsPerBar,
                                  const std::vector<int64_t>& cuts,
                                  int64_t unit) {
  const auto next = std::upper_bound(cuts.begin(), cuts.end(), unit);
  const int64_t origin = next == cuts.begin() ? 0 : *std::prev(next);
  const int64_t start = origin + (unit - origin) / unitsPerBar * unitsPerBar;
  int64_t end = start + unitsPerBar;
  if (next != cuts.end()) end = std::min(end, *next);
  return {start, end};
}

// The longest plain value (a power of two of units) that starts `position`
// units into a beat on a multiple of itself and fits in `room` units.
int64_t PlainValueAt(int64_t position, int64_t room) {
  int64_t value = 1;
  while (2 * value <= room && position % (2 * value) == 0) value *= 2;
  return value;
}

// The notes a pitched readable staff with ties must sound, in the units of
// `grid`: each note from the step nearest its delay, as long as its note
// column sounds it, up to the column's next note or note-off, a muted slot
// or the song's end. Of one pitch begun at once and ending at once, one
// sounds.
// Walks the rows of `tracks`, one staff's, as its player reads them: one
// track's as it plays, several as one track of all their note columns (a
// track's muted slot ending its own notes only), so that a key struck in
// two of them at once is one stroke, as in two columns of one track.
// A track it shares with a kit gives it the notes its share takes, a note
// it leaves to the kit ending the one before it in its note column.
int64_t WalkStaffRows(const SongReading& model, const std::vector<int>& tracks,
                      const PatternRowSink& sink, int32_t steps,
                      const TrackShares& shares) {
  if (tracks.size() == 1 && shares.empty())
    return WalkNoteColumnsOf(model, tracks.front(), sink, steps);
  return WalkNoteColumnsOfTracks(model, tracks, sink, steps, &shares);
}

std::vector<SongNote> ColumnNotes(const SongReading& model,
                                  const std::vector<int>& tracks,
                                  const TrackShares& shares,
                                  const music::LineGrid& grid) {
  std::vector<SongNote> notes;
  std::map<uint8_t, SongNote> sounding;  // by note column
  const auto end = [&](const SongNote& note, int64_t line) {
    SongNote played = note;
    played.Length = line - note.Start;
    if (played.Length > 0) notes.push_back(played);
  };
  const int64_t songEnd = WalkStaffRows(
      model, tracks,
      [&](const PatternRow& row) {
        const int64_t unit = music::OnsetAt(grid, row.Line, row.Step);
        if (row.Silences) {
          for (const auto& [column, note] : sounding) end(note, unit);
          sounding.clear();
          return;
        }
        for (const NoteColumnCell& cell : row.Cells) {
          const uint8_t column = cell.Column;
          if (const auto was = sounding.find(column); was != sounding.end()) {
            end(was->second, unit);
            sounding.erase(was);
          }
          if (cell.Sounds()) sounding[column] = {unit, 0, cell.Key};
        }
      },
      grid.Steps, shares);
  for (const auto& [column, note] : sounding)
    end(note, music::UnitAt(grid, songEnd));
  std::sort(notes.begin(), notes.end(),
            [](const SongNote& a, const SongNote& b) {
              return std::tie(a.Start, a.Pitch, a.Length) <
                     std::tie(b.Start, b.Pitch, b.Length);
            });
  notes.erase(std::unique(notes.begin(), notes.end(),
                          [](const SongNote& a, const SongNote& b) {
                            return a.Start == b.Start && a.Pitch == b.Pitch &&
                                   a.Length == b.Length;
                          }),
              notes.end());
  // One player strikes a key again only after letting it go: the score
  // ends a note where its key is struck anew in another voice.
  std::map<int, size_t> lastOfKey;
  for (size_t i = 0; i < notes.size(); ++i) {
    const auto before = lastOfKey.find(notes[i].Pitch);
    if (before != lastOfKey.end()) {
      SongNote& earlier = notes[before->second];
      earlier.Length = std::min(earlier.Length, notes[i].Start - earlier.Start);
    }
    lastOfKey[notes[i].Pitch] = i;
  }
  std::erase_if(notes, [](const SongNote& note) { return note.Length <= 0; });
  return notes;
}

// The notes a pitched readable staff without ties must sound, in the units
// of `grid`: each row's notes from the step nearest their delays up to the
// next row, a muted slot or the song's end (where no note sounds into a
// muted slot, it is no row). A pitch doubled in a row sounds once.
std::vector<SongNote> RowNotes(const SongReading& model,
                               const std::vector<int>& tracks,
                               const TrackShares& shares,
                               const music::LineGrid& grid) {
  std::vector<SongNote> notes;
  std::set<int> sounding;
  int64_t from = 0;
  const auto end = [&](int64_t to) {
    if (to > from)
      for (const int pitch : sounding)
        notes.push_back({from, to - from, pitch});
    sounding.clear();
    from = to;
  };
  const int64_t songEnd = WalkStaffRows(
      model, tracks,
      [&](const PatternRow& row) {
        if (row.Silences && sounding.empty()) return;
        end(music::OnsetAt(grid, row.Line, row.Step));
        for (const NoteColumnCell& cell : row.Cells)
          if (cell.Sounds()) sounding.insert(cell.Key);
      },
      grid.Steps, shares);
  end(music::UnitAt(grid, songEnd));
  return notes;
}

}  // namespace

int KitKey(const WrittenVoice& voice, int16_t instrumentNumber, int pitch) {
  const std::string instrument = InstrumentText(instrumentNumber);
  const auto& keys = voice.KeyOfInstrument;
  if (const auto byPitch = keys.find(instrument + ":" + std::to_string(pitch));
      byPitch != keys.end())
    return byPitch->second;
  const auto byName = keys.find(instrument);
  return byName != keys.end() ? byName->second : voice.OtherKey;
}

// A drum sounds the same however long it is written, so a hit's length is
// held within what an engraver writes for it, from the song and the meter
// alone: no longer than to its key's next stroke, its beat's end, its
// bar's end or the song's end; no shorter than the longest plain value that
// starts where it does and ends by the staff's next stroke of any key, its
// beat's or its bar's end.
VoiceNotes KitNotes(const SongReading& model, const WrittenVoice& voice,
                    const WrittenScore& written,
                    const ConversionSettings& units) {
  std::vector<int> tracks = {voice.Track};
  tracks.insert(tracks.end(), voice.KitTracks.begin(), voice.KitTracks.end());
  std::map<int64_t, std::set<int>> struck;  // unit → keys
  const int64_t played = WalkRowsOfTracks(
      model, tracks,
      [&](const PatternRow& row) {
        const int64_t unit = music::OnsetAt(written.Grid, row.Line, row.Step);
        for (const NoteColumnCell& cell : row.Cells)
          if (cell.Sounds())
            struck[unit].insert(KitKey(voice, cell.Instrument, cell.Key));
      },
      written.Grid.Steps, &voice.Shares);
  VoiceNotes notes;
  notes.Track = voice.Track;
  notes.Lines = music::UnitAt(written.Grid, played);
  notes.KeyShift = 0;
  const int64_t unitsPerBar = std::max(1, ComputeLinesPerBar(units));
  const int64_t beat = std::max<int64_t>(
      1, units.LineNoteValue / std::max(1, units.TimeSignatureDenominator));
  std::map<int, int64_t> nextOfKey;  // walked backwards from the song's end
  int64_t nextStroke = notes.Lines;
  for (auto hit = struck.rbegin(); hit != struck.rend(); ++hit) {
    const int64_t at = hit->first;
    const auto [barStart, barEnd] = BarOf(unitsPerBar, written.BarCuts, at);
    const int64_t inBeat = (at - barStart) % beat;
    const int64_t bound = std::min({barEnd, at + beat - inBeat, notes.Lines});
    const int64_t room = std::min(bound, nextStroke) - at;
    for (const int key : hit->second) {
      const auto next = nextOfKey.find(key);
      const int64_t longest =
          std::min(bound, next == nextOfKey.end() ? bound : next->second) - at;
      // A hit delayed to the song's end sounds no more: no event of no
      // length.
      if (room > 0)
        notes.Notes.push_back({at, longest, key, PlainValueAt(inBeat, room)});
      nextOfKey[key] = at;
    }
    nextStroke = at;
  }
  std::reverse(notes.Notes.begin(), notes.Notes.end());
  std::sort(notes.Notes.begin(), notes.Notes.end(),
            [](const SongNote& a, const SongNote& b) {
              return a.Start != b.Start ? a.Start < b.Start : a.Pitch < b.Pitch;
            });
  return notes;
}

VoiceNotes PitchedNotes(const SongReading& model, const WrittenVoice& voice,
                        const WrittenScore& written,
                        const ConversionSettings& units) {
  VoiceNotes notes;
  notes.Track = voice.Track;
  notes.KeyShift = 12 + 12 * voice.OctaveShift;
  notes.Staves = voice.Staves;
  notes.Lines = music::UnitAt(written.Grid,
                              model.Plays ? model.Plays->Lines : int64_t{0});
  // A staff of several tracks sounds the notes of them all, read as one
  // player reads them: without ties each row of any of them ends the
  // notes before it.
  std::vector<int> tracks = {voice.Track};
  tracks.insert(tracks.end(), voice.KitTracks.begin(), voice.KitTracks.end());
  notes.Notes = units.TieNotes
                    ? ColumnNotes(model, tracks, voice.Shares, written.Grid)
                    : RowNotes(model, tracks, voice.Shares, written.Grid);
  if (units.TieNotes) return notes;
  const int64_t unitsPerBar = std::max(1, ComputeLinesPerBar(units));
  for (SongNote& note : notes.Notes) {
    const int64_t barEnd =
        BarOf(unitsPerBar, written.BarCuts, note.Start).second;
    note.Length = std::min(note.Length, barEnd - note.Start);
  }
  return notes;
}

}  // namespace morvel
