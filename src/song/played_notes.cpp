#include "song/played_notes.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>

namespace morvel {
namespace {

// A note the volume column cuts (Renoise's "Cx": the note stops x ticks
// into its line, at the song's ticks per line there): where it stops, in
// 256ths of a line; none where it sounds on.
std::optional<int64_t> CutOf(const NoteColumnCell& cell, int64_t line,
                             const Playback* plays) {
  if (cell.Volume.Text[0] != 'C' || plays == nullptr || plays->Tempos.empty())
    return std::nullopt;
  const char digit[] = {'0', cell.Volume.Text[1]};
  const int16_t ticks = HexPair(std::string_view(digit, 2));
  const auto tempo = std::upper_bound(
      plays->Tempos.begin(), plays->Tempos.end(), line,
      [](int64_t at, const TempoChange& change) { return at < change.Line; });
  const int32_t perLine = std::prev(tempo)->TicksPerLine;
  if (ticks < 0 || perLine < 1 || ticks >= perLine) return std::nullopt;
  return line * kPlayedLine + ticks * kPlayedLine / perLine;
}

}  // namespace

int64_t CollectPlayedNotes(const ScoreModel& model, int track,
                           std::vector<PlayedNote>& into) {
  const size_t first = into.size();
  std::map<uint8_t, PlayedNote> sounding;  // by note column, End its cut
  const auto end = [&](PlayedNote note, int64_t at) {
    note.End = std::min(note.End, at);
    if (note.End > note.Start) into.push_back(note);
  };
  const Playback* plays = model.Plays ? &*model.Plays : nullptr;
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
                at,
                CutOf(cell, row.Line, plays).value_or(INT64_MAX),
                cell.Key,
                cell.Instrument,
                cell.Volume.Level,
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
