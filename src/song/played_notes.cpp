#include "song/played_notes.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>

#include "song/track_walker.h"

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

// Turns the rows of one walk into the edges of its notes: each column's
// note sounding until its next cell, or its cut where that comes first.
class EdgeWalk {
 public:
  EdgeWalk(const PlayedEdgeSink& sink, const Playback* plays, uint32_t base)
      : sink_(sink), plays_(plays), base_(base) {}

  void Row(const PatternRow& row) {
    const int64_t at = row.Line * kPlayedLine + row.Step;
    EndCutBy(at);
    if (row.Silences) {
      EndAll(at);
      return;
    }
    for (const NoteColumnCell& cell : row.Cells) {
      const uint32_t source = base_ + cell.Column;
      if (const auto was = sounding_.find(source); was != sounding_.end()) {
        End(was->second, at);
        sounding_.erase(was);
      }
      const int64_t cut = CutOf(cell, row.Line, plays_).value_or(INT64_MAX);
      if (!cell.Sounds() || cut <= at) continue;
      const PlayedEdge start{
          at, true, source, cell.Key, cell.Instrument, cell.Volume.Level};
      sink_(start);
      sounding_[source] = {start, cut};
      nextCut_ = std::min(nextCut_, cut);
    }
  }
  void Finish(int64_t end) {
    EndCutBy(end);
    EndAll(end);
  }

 private:
  struct Sounding {
    PlayedEdge Edge;
    int64_t Cut = INT64_MAX;
  };
  void End(const Sounding& note, int64_t at) {
    PlayedEdge end = note.Edge;
    end.At = std::min(at, note.Cut);
    end.Start = false;
    sink_(end);
  }
  // Ends the notes cut by `at`, in the order of their cuts.
  void EndCutBy(int64_t at) {
    if (at < nextCut_) return;
    std::vector<Sounding> cut;
    nextCut_ = INT64_MAX;
    for (auto note = sounding_.begin(); note != sounding_.end();) {
      if (note->second.Cut > at) {
        nextCut_ = std::min(nextCut_, note->second.Cut);
        ++note;
        continue;
      }
      cut.push_back(note->second);
      note = sounding_.erase(note);
    }
    std::stable_sort(
        cut.begin(), cut.end(),
        [](const Sounding& a, const Sounding& b) { return a.Cut < b.Cut; });
    for (const Sounding& note : cut) End(note, note.Cut);
  }
  void EndAll(int64_t at) {
    for (const auto& [source, note] : sounding_) End(note, at);
    sounding_.clear();
    nextCut_ = INT64_MAX;
  }

  const PlayedEdgeSink& sink_;
  const Playback* plays_;
  uint32_t base_;
  std::map<uint32_t, Sounding> sounding_;
  int64_t nextCut_ = INT64_MAX;
};

int64_t WalkGroup(const SongReading& model, const std::vector<int>& tracks,
                  const PlayedEdgeSink& sink, uint32_t base) {
  const Playback* plays = model.Plays ? &*model.Plays : nullptr;
  EdgeWalk walk(sink, plays, base);
  const int64_t lines = WalkPlayedColumns(
      model.Lines, model.Index, tracks,
      [&walk](const PatternRow& row) { walk.Row(row); }, plays);
  walk.Finish(lines * kPlayedLine);
  return lines * kPlayedLine;
}

}  // namespace

int64_t WalkPlayedNotes(const SongReading& model,
                        const std::vector<int>& tracks,
                        const PlayedEdgeSink& sink) {
  if (tracks.size() <= kMostMergedTracks)
    return WalkGroup(model, tracks, sink, 0);
  // More tracks than one walk takes: each group's notes, gathered and put
  // in time order.
  std::vector<PlayedEdge> edges;
  int64_t end = 0;
  for (size_t first = 0; first < tracks.size(); first += kMostMergedTracks) {
    const std::vector<int> group(
        tracks.begin() + static_cast<std::ptrdiff_t>(first),
        tracks.begin() + static_cast<std::ptrdiff_t>(std::min(
                             tracks.size(), first + kMostMergedTracks)));
    end = std::max(
        end, WalkGroup(
                 model, group,
                 [&edges](const PlayedEdge& edge) { edges.push_back(edge); },
                 static_cast<uint32_t>(first / kMostMergedTracks) << 8));
  }
  std::stable_sort(edges.begin(), edges.end(),
                   [](const PlayedEdge& a, const PlayedEdge& b) {
                     return a.At != b.At ? a.At < b.At : !a.Start && b.Start;
                   });
  for (const PlayedEdge& edge : edges) sink(edge);
  return end;
}

}  // namespace morvel
