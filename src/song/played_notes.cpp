#include "song/played_notes.h"

#include <algorithm>
#include <map>

namespace morvel {

int64_t CollectPlayedNotes(const ScoreModel& model, int track,
                           std::vector<PlayedNote>& into) {
  const size_t first = into.size();
  std::map<uint8_t, PlayedNote> sounding;  // by note column
  const auto end = [&](PlayedNote note, int64_t at) {
    note.End = at;
    if (note.End > note.Start) into.push_back(note);
  };
  // A grid of 256 steps a line puts every cell at its exact delay.
  const int64_t lines = WalkNoteColumnsOf(
      model, track,
      [&](const PatternRow& row) {
        const int64_t at = row.Line * kPlayedLine + row.Step;
        if (row.Silences) {
          for (const auto& [column, note] : sounding) end(note, at);
          sounding.clear();
          return;
        }
        for (const NoteColumnCell& cell : row.Cells) {
          if (const auto was = sounding.find(cell.Column);
              was != sounding.end()) {
            end(was->second, at);
            sounding.erase(was);
          }
          if (cell.Sounds())
            sounding[cell.Column] = {
                at,         0, cell.Key, cell.Instrument, cell.Volume.Level,
                cell.Column};
        }
      },
      static_cast<int32_t>(kPlayedLine));
  const int64_t songEnd = lines * kPlayedLine;
  for (const auto& [column, note] : sounding) end(note, songEnd);
  std::stable_sort(into.begin() + static_cast<std::ptrdiff_t>(first),
                   into.end(), [](const PlayedNote& a, const PlayedNote& b) {
                     return a.Start != b.Start ? a.Start < b.Start
                                               : a.Column < b.Column;
                   });
  return songEnd;
}

}  // namespace morvel
