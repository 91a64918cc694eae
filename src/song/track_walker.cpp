#include "song/track_walker.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/song_document_error.h"
#include "core/text.h"
#include "song/note_cell.h"
#include "song/row_reader.h"
#include "song/track_rows.h"

namespace morvel {
namespace {

// Where the voice being walked stands between rows, each of type `Row`.
// Lengths and positions are 64-bit so that no sum of 32-bit pattern
// lengths can overflow.
template <typename Row>
struct WalkState {
  Row Read;  // the row just read
  bool HasPending = false;
  Row Pending;
  int64_t PendingLine = 0;
  size_t PendingEntry = 0;
  bool PendingInEntry = false;
  int64_t CarriedLines = 0;
};

// Identifies a row in error texts; the text is built only for an error.
struct RowPlace {
  const PlayedPattern* Played = nullptr;  // null: the end of the song
  int64_t Row = 0;
  size_t Entry = 0;
  int64_t DocumentLine = 0;

  [[noreturn]] void Fail(const std::string& problem) const {
    if (Played == nullptr)
      throw SongDocumentError("at the end of the song, " + problem);
    throw SongDocumentError(
        DocumentLine, "the row at line " + std::to_string(Row) +
                          " of pattern " + std::to_string(Played->Pattern) +
                          " (sequence entry " + std::to_string(Entry) + ") " +
                          problem);
  }
};

// Refuses the row at `place` when its line index is negative or below
// `last`, the line of the row before it in its track.
void CheckRowOrder(const RowPlace& place, int64_t last) {
  if (place.Row < 0) place.Fail("has a negative line index");
  if (place.Row < last)
    place.Fail("comes after the row at line " + std::to_string(last) +
               ": rows out of line order");
}

// The default score's rows: their cells' text as written ("C-4OFF").
struct TextRows {
  using Row = std::string;
  const EventSink& Sink;
  const std::vector<bool>* Off = nullptr;

  void Read(const SongLines& lines, const TrackRow& row, Row& into) const {
    ReadRowText(lines, row, into, Off);
  }
  static bool Empty(const Row& row) { return row.empty(); }
  static bool Sounds(const Row& row) { return !SoundingCells(row).empty(); }
  static void NoteOff(Row& row) { row = kNoteOffCell; }
  void Rest(int64_t lines) const { Sink(kRestMarker, lines); }
  void Hand(const Row& row, int64_t lines) const { Sink(row, lines); }
};

// Every other walk's rows: their cells with all their fields.
struct CellRows {
  using Row = RowCells;
  const CellEventSink& Sink;
  const std::vector<bool>* Off = nullptr;
  DelayUse* Delays = nullptr;  // counts the delays of the notes that play

  void Read(const SongLines& lines, const TrackRow& row, Row& into) const {
    ReadRowCells(lines, row, into, Off);
    if (Delays != nullptr) CountDelays(into.Cells, *Delays);
  }
  static bool Empty(const Row& row) { return row.Empty(); }
  static bool Sounds(const Row& row) {
    return std::any_of(
        row.Cells.begin(), row.Cells.end(),
        [](const NoteColumnCell& cell) { return cell.Sounds(); });
  }
  static void NoteOff(Row& row) {
    row.Cells.assign(1, NoteOffCell());
    row.Effects.clear();
  }
  void Rest(int64_t lines) const { Sink({{}, {}, lines}); }
  void Hand(const Row& row, int64_t lines) const {
    Sink({row.Cells, row.Effects, lines});
  }
};

// Hands on `row`, or a rest when it is null, lasting `lines` lines.
template <typename Rows>
void HandOn(const Rows& rows, const typename Rows::Row* row, int64_t lines,
            const RowPlace& place) {
  if (lines < 0)
    place.Fail("gives the event before it a negative length of " +
               std::to_string(lines) +
               " lines: rows out of line order or negative pattern lengths");
  if (row == nullptr)
    rows.Rest(lines);
  else
    rows.Hand(*row, lines);
}

template <typename Rows>
void TakeRow(const Rows& rows, WalkState<typename Rows::Row>& walk, int64_t row,
             size_t entry, const RowPlace& place) {
  if (row < 0) place.Fail("has a negative line index");
  if (!walk.HasPending) {
    if (row > 0 || entry > 0) {
      HandOn(rows, nullptr, row + walk.CarriedLines, place);
      walk.CarriedLines = 0;
      walk.PendingInEntry = true;
    }
    walk.HasPending = true;
  } else {
    const int64_t length =
        (walk.PendingInEntry ? row - walk.PendingLine : row) +
        walk.CarriedLines;
    walk.CarriedLines = 0;
    HandOn(rows, &walk.Pending, length, place);
    walk.PendingInEntry = true;
  }
  // Swapped, not copied: Read is refilled before it is read again.
  std::swap(walk.Pending, walk.Read);
  walk.PendingLine = row;
  walk.PendingEntry = entry;
}

// The lines a sequence entry plays of its pattern: all of them, unless the
// song's playback says otherwise (a break, a muted slot).
struct Span {
  int64_t First = 0;
  int64_t End = 0;
  bool Muted = false;

  int64_t Lines() const { return End - First; }
  // Whether a row of the pattern is heard; a negative line index is let
  // through, for the walk to refuse it.
  bool Plays(int64_t row) const {
    return row < 0 || (row >= First && row < End);
  }
};

Span SpanOf(const Playback* playback, size_t entry, const PlayedPattern& played,
            int track) {
  if (playback == nullptr || entry >= playback->Entries.size())
    return {0, played.LineCount, false};
  const PlayedEntry& plays = playback->Entries[entry];
  // A shortened copy of the song (the preview's opening) cuts patterns.
  const int64_t end = std::min(plays.EndLine, played.LineCount);
  return {std::min(plays.FirstLine, end), end,
          IsMuted(*playback, plays, track)};
}

// Whether no line follows sequence entry `entry` for track `track`: the
// song ends after it, or the next entry that plays a line mutes the track.
bool SilentAfter(const Playback* playback, const SongIndex& index, size_t entry,
                 int track) {
  for (size_t next = entry + 1; next < index.SequencePatterns.size(); ++next) {
    const Span span =
        SpanOf(playback, next, PatternOfEntry(index, next), track);
    if (span.Muted) return true;
    if (span.Lines() > 0) return false;
  }
  return true;
}

// The onset of a cell delayed past its line's end where no line follows it
// for its track: the last step of its own line, the nearest the score
// shows, so that the note Renoise plays there is not lost.
DelayedOnset WithinLine(DelayedOnset onset, int32_t steps) {
  if (onset.Lines > 0) onset = {0, std::max(1, steps) - 1, onset.Moved};
  return onset;
}

// Where a cell delayed by `delay` sounds, on a grid of `steps` steps a
// line; `lastLine`: no line follows its own for its track.
DelayedOnset CellOnset(uint8_t delay, int32_t steps, bool lastLine) {
  const DelayedOnset onset = OnsetOfDelay(delay, steps);
  return lastLine ? WithinLine(onset, steps) : onset;
}

// Scans one played pattern for the rows of track `track` within `span`.
template <typename Rows>
void ScanPattern(const SongLines& lines, const Rows& rows,
                 WalkState<typename Rows::Row>& walk, int track, size_t entry,
                 const PlayedPattern& played, const Span& span) {
  TrackRowScan scan(lines, played.StartLine, played.LineCount, track);
  TrackRow row;
  while (scan.Next(row)) {
    if (!span.Plays(row.Index)) continue;
    rows.Read(lines, row, walk.Read);
    if (!Rows::Empty(walk.Read))
      TakeRow(rows, walk, row.Index - span.First, entry,
              {&played, row.Index, entry, row.DocumentLine});
  }
}

// A muted slot silences the note sounding into it, as a note-off on its
// first line would.
template <typename Rows>
void SilenceSlot(const Rows& rows, WalkState<typename Rows::Row>& walk,
                 size_t entry, const PlayedPattern& played) {
  if (!walk.HasPending || !Rows::Sounds(walk.Pending)) return;
  Rows::NoteOff(walk.Read);
  TakeRow(rows, walk, 0, entry, {&played, 0, entry, played.StartLine});
}

// The pattern of sequence entry `entry`; throws SongDocumentError when its
// length is negative.
PlayedPattern WalkedPattern(const SongIndex& index, size_t entry) {
  const PlayedPattern played = PatternOfEntry(index, entry);
  if (played.LineCount < 0)
    throw SongDocumentError("pattern " + std::to_string(played.Pattern) +
                            " played by sequence entry " +
                            std::to_string(entry) + " has a negative length " +
                            std::to_string(played.LineCount));
  return played;
}

template <typename Rows>
void CloseWalk(const SongIndex& index, const Rows& rows,
               const WalkState<typename Rows::Row>& walk, const Span& last) {
  const size_t count = index.SequencePatterns.size();
  if (count == 0 || Rows::Empty(walk.Pending)) return;
  const int64_t length =
      walk.PendingEntry == count - 1
          ? last.Lines() - walk.PendingLine + walk.CarriedLines
          : walk.CarriedLines + last.Lines();
  HandOn(rows, &walk.Pending, length, RowPlace{});
}

template <typename Rows>
void Walk(const SongLines& lines, const SongIndex& index, int track,
          const Rows& rows, const Playback* playback) {
  WalkState<typename Rows::Row> walk;
  Span span;
  for (size_t entry = 0; entry < index.SequencePatterns.size(); ++entry) {
    if (entry > 0) {
      walk.CarriedLines += span.Lines();
      if (walk.PendingInEntry) walk.CarriedLines -= walk.PendingLine;
    }
    walk.PendingInEntry = false;
    const PlayedPattern played = WalkedPattern(index, entry);
    span = SpanOf(playback, entry, played, track);
    if (span.Muted)
      SilenceSlot(rows, walk, entry, played);
    else
      ScanPattern(lines, rows, walk, track, entry, played, span);
  }
  CloseWalk(index, rows, walk, span);
}

// The cells of one pattern of a drum kit's tracks, each where it sounds:
// the line and step nearest its delay, and the row of its track it came
// from (a source), whose line's effects come with the cells on its line.
class KitPattern {
 public:
  void Clear() {
    cells_.clear();
    sources_.clear();
    effects_.clear();
  }
  // `lastLine`: no line follows the row's for its track.
  void Add(int64_t index, const RowCells& row, int32_t steps, bool lastLine) {
    const size_t source = sources_.size();
    sources_.push_back({index, effects_.size(), row.Effects.size()});
    effects_.insert(effects_.end(), row.Effects.begin(), row.Effects.end());
    for (const NoteColumnCell& cell : row.Cells) {
      const DelayedOnset onset = CellOnset(cell.Delay, steps, lastLine);
      cells_.push_back({index + onset.Lines, onset.Step, source, cell});
    }
  }
  // Hands on the pattern's rows in time order, a row for each source and
  // step it sounds at, sources in the order they came; lines count from
  // `start`.
  void HandOn(int64_t start, const PatternRowSink& sink) {
    std::stable_sort(
        cells_.begin(), cells_.end(), [](const Placed& a, const Placed& b) {
          return a.Index != b.Index ? a.Index < b.Index : a.Step < b.Step;
        });
    for (size_t first = 0; first < cells_.size();) {
      const Placed& at = cells_[first];
      row_.clear();
      size_t end = first;
      for (; end < cells_.size() && cells_[end].Index == at.Index &&
             cells_[end].Step == at.Step && cells_[end].Source == at.Source;
           ++end)
        row_.push_back(cells_[end].Cell);
      const Source& source = sources_[at.Source];
      const bool onItsLine = at.Index == source.Index && at.Step == 0;
      sink({start + at.Index, at.Step, row_,
            onItsLine
                ? std::span<const EffectCommand>(
                      effects_.data() + source.FirstEffect, source.Effects)
                : std::span<const EffectCommand>(),
            false});
      first = end;
    }
  }

 private:
  struct Placed {
    int64_t Index = 0;
    int32_t Step = 0;
    size_t Source = 0;
    NoteColumnCell Cell;
  };
  struct Source {
    int64_t Index = 0;
    size_t FirstEffect = 0;
    size_t Effects = 0;
  };
  std::vector<Placed> cells_;
  std::vector<Source> sources_;
  std::vector<EffectCommand> effects_;
  std::vector<NoteColumnCell> row_;
};

}  // namespace

int64_t WalkRowsOfTracks(const SongLines& lines, const SongIndex& index,
                         const std::vector<int>& tracks,
                         const PatternRowSink& sink, const Playback* playback,
                         int32_t steps, const TrackShares* shares) {
  int64_t start = 0;
  KitPattern pattern;
  RowCells read;
  for (size_t entry = 0; entry < index.SequencePatterns.size(); ++entry) {
    const PlayedPattern played = WalkedPattern(index, entry);
    pattern.Clear();
    for (const int track : tracks) {
      const Span span = SpanOf(playback, entry, played, track);
      if (span.Muted) continue;
      const auto shared = shares != nullptr ? shares->find(track)
                                            : TrackShares::const_iterator();
      const TrackShare* share = shares != nullptr && shared != shares->end()
                                    ? &shared->second
                                    : nullptr;
      const bool silentAfter = SilentAfter(playback, index, entry, track);
      TrackRowScan scan(lines, played.StartLine, played.LineCount, track);
      TrackRow row;
      while (scan.Next(row)) {
        if (!span.Plays(row.Index)) continue;
        ReadRowCells(lines, row, read, OffColumnsOf(playback, track));
        if (share != nullptr)
          // A kit's share: only the notes it strikes.
          std::erase_if(read.Cells, [share](const NoteColumnCell& cell) {
            return !cell.Sounds() || !TakesCell(*share, cell);
          });
        if (read.Empty()) continue;
        if (row.Index < 0)
          RowPlace{&played, row.Index, entry, row.DocumentLine}.Fail(
              "has a negative line index");
        // A hit sounds at the step nearest its delay.
        pattern.Add(row.Index - span.First, read, steps,
                    silentAfter && row.Index - span.First + 1 == span.Lines());
      }
    }
    pattern.HandOn(start, sink);
    start += SpanOf(playback, entry, played, 0).Lines();
  }
  return start;
}

int64_t WalkPlayedColumns(const SongLines& lines, const SongIndex& index,
                          const std::vector<int>& tracks,
                          const PatternRowSink& sink,
                          const Playback* playback) {
  if (tracks.size() > kMostMergedTracks)
    throw std::invalid_argument(std::to_string(tracks.size()) +
                                " tracks cannot be walked as one");
  // 256 steps a line: every cell at its delay, none past its line.
  constexpr int32_t kSteps = 256;
  int64_t start = 0;
  KitPattern pattern;
  RowCells read;
  std::vector<NoteColumnCell> silenced;
  for (size_t entry = 0; entry < index.SequencePatterns.size(); ++entry) {
    const PlayedPattern played = WalkedPattern(index, entry);
    pattern.Clear();
    silenced.clear();
    for (size_t at = 0; at < tracks.size(); ++at) {
      const auto first = static_cast<int32_t>(at) * kColumnsOfTrack;
      const Span span = SpanOf(playback, entry, played, tracks[at]);
      if (span.Muted) {
        for (int32_t column = 0; column < kColumnsOfTrack; ++column) {
          silenced.push_back(NoteOffCell());
          silenced.back().Column = static_cast<uint8_t>(first + column);
        }
        continue;
      }
      TrackRowScan scan(lines, played.StartLine, played.LineCount, tracks[at]);
      TrackRow row;
      int64_t last = -1;
      while (scan.Next(row)) {
        if (!span.Plays(row.Index)) continue;
        CheckRowOrder({&played, row.Index, entry, row.DocumentLine}, last);
        last = row.Index;
        ReadRowCells(lines, row, read, OffColumnsOf(playback, tracks[at]));
        if (read.Empty()) continue;
        for (NoteColumnCell& cell : read.Cells)
          cell.Column = static_cast<uint8_t>(first + cell.Column);
        pattern.Add(row.Index - span.First, read, kSteps, false);
      }
    }
    if (!silenced.empty()) sink({start, 0, silenced, {}, false});
    pattern.HandOn(start, sink);
    start += SpanOf(playback, entry, played, 0).Lines();
  }
  return start;
}

namespace {

// Cells of a row of note columns at a line and step.
struct ColumnCells {
  int64_t Line = 0;
  int32_t Step = 0;
  std::vector<NoteColumnCell> Cells;
  std::vector<EffectCommand> Effects;

  bool Empty() const { return Cells.empty(); }
  void Clear() {
    Cells.clear();
    Effects.clear();
  }
  void At(int64_t line, int32_t step) {
    Clear();
    Line = line;
    Step = step;
  }
};

// Hands rows of note columns on at the step nearest each cell's delay: a
// cell delayed nearer the next line waits for it, where it joins the row
// there (a cell of that row in its column wins) or stands as a row of its
// own; a cell delayed to a later step of its line waits in a row of that
// step until a later line comes, so that rows go on in time order. A
// line's effects come with the cells that sound on it. The rows' storage
// is kept from row to row.
class OnsetRows {
 public:
  OnsetRows(const PatternRowSink& sink, int32_t steps)
      : sink_(sink),
        steps_(std::max(1, steps)),
        later_(static_cast<size_t>(steps_)) {}

  // `lastLine`: no line follows the row's for its track.
  void Row(int64_t line, const RowCells& row, bool lastLine) {
    now_.At(line, 0);
    next_.At(line + 1, 0);
    FlushLater(line);
    now_.Effects = row.Effects;
    for (const NoteColumnCell& cell : row.Cells) {
      const DelayedOnset onset = CellOnset(cell.Delay, steps_, lastLine);
      if (onset.Lines > 0) {
        next_.Cells.push_back(cell);
      } else if (onset.Step == 0) {
        now_.Cells.push_back(cell);
      } else {
        ColumnCells& at = later_[static_cast<size_t>(onset.Step)];
        at.Line = line;
        at.Step = onset.Step;
        at.Cells.push_back(cell);
      }
    }
    Flush(line, &now_);
    if (!now_.Empty()) Hand(now_);
    if (held_.Empty()) {
      std::swap(held_, next_);
      return;
    }
    // A second row at one line: its late cells join those held.
    held_.Cells.insert(held_.Cells.end(), next_.Cells.begin(),
                       next_.Cells.end());
  }
  // Silences every column at `line`, as a muted slot does.
  void Silence(int64_t line) {
    FlushLater(line);
    Flush(line, nullptr);
    sink_({line, 0, {}, {}, true});
  }
  // Ends the walk at the song's end, `line`.
  void End(int64_t line) {
    FlushLater(line);
    Flush(line, nullptr);
  }

 private:
  // Hands on the cells waiting at later steps of a line before `line`.
  void FlushLater(int64_t line) {
    for (size_t step = 1; step < later_.size(); ++step) {
      ColumnCells& at = later_[step];
      if (at.Empty() || at.Line >= line) continue;
      Hand(at);
      at.Clear();
    }
  }
  // Hands on the held cells that come before `line`, or joins them to
  // `row` when it stands at their line; at `line` without a row, nothing
  // is left of them to sound.
  void Flush(int64_t line, ColumnCells* row) {
    if (held_.Empty()) return;
    if (held_.Line < line) {
      Hand(held_);
    } else if (held_.Line == line && row != nullptr) {
      joined_.At(line, 0);
      for (const NoteColumnCell& cell : held_.Cells)
        if (std::none_of(row->Cells.begin(), row->Cells.end(),
                         [&cell](const NoteColumnCell& other) {
                           return other.Column == cell.Column;
                         }))
          joined_.Cells.push_back(cell);
      joined_.Cells.insert(joined_.Cells.end(), row->Cells.begin(),
                           row->Cells.end());
      std::swap(joined_.Cells, row->Cells);
    }
    held_.Clear();
  }
  void Hand(const ColumnCells& row) {
    sink_({row.Line, row.Step, row.Cells, row.Effects, false});
  }

  const PatternRowSink& sink_;
  int32_t steps_;
  ColumnCells now_, next_, held_, joined_;
  // By step: the cells waiting at the later steps of a line (none at 0).
  std::vector<ColumnCells> later_;
};

}  // namespace

int64_t WalkNoteColumns(const SongLines& lines, const SongIndex& index,
                        int track, const PatternRowSink& sink,
                        const Playback* playback, int32_t steps) {
  int64_t start = 0;
  const std::vector<bool>* off = OffColumnsOf(playback, track);
  OnsetRows rows(sink, steps);
  RowCells cells;
  for (size_t entry = 0; entry < index.SequencePatterns.size(); ++entry) {
    const PlayedPattern played = WalkedPattern(index, entry);
    const Span span = SpanOf(playback, entry, played, track);
    if (span.Muted) {
      rows.Silence(start);
    } else {
      const int64_t end = start + span.Lines();
      const bool silentAfter = SilentAfter(playback, index, entry, track);
      TrackRowScan scan(lines, played.StartLine, played.LineCount, track);
      TrackRow row;
      int64_t last = -1;
      while (scan.Next(row)) {
        if (!span.Plays(row.Index)) continue;
        CheckRowOrder({&played, row.Index, entry, row.DocumentLine}, last);
        last = row.Index;
        ReadRowCells(lines, row, cells, off);
        const int64_t line = start + row.Index - span.First;
        if (!cells.Empty())
          rows.Row(line, cells, silentAfter && line + 1 == end);
      }
    }
    start += SpanOf(playback, entry, played, 0).Lines();
  }
  rows.End(start);
  return start;
}

void WalkTrack(const SongLines& lines, const SongIndex& index, int track,
               const EventSink& sink, const Playback* playback) {
  Walk(lines, index, track, TextRows{sink, OffColumnsOf(playback, track)},
       playback);
}

void WalkTrackCells(const SongLines& lines, const SongIndex& index, int track,
                    const CellEventSink& sink, const Playback* playback,
                    DelayUse* delays) {
  Walk(lines, index, track,
       CellRows{sink, OffColumnsOf(playback, track), delays}, playback);
}

}  // namespace morvel
