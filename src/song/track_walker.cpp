#include "song/track_walker.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/song_document_error.h"
#include "core/text.h"
#include "song/note_cell.h"
#include "song/track_rows.h"

namespace morvel {
namespace {

// Where the voice being walked stands between rows. Lengths and positions
// are 64-bit so that no sum of 32-bit pattern lengths can overflow.
struct WalkState {
  bool WithInstruments = false;
  std::string RowText;
  std::string RowInstruments;  // two characters per cell of RowText
  std::string RowVolumes;      // likewise
  std::string RowDelays;       // likewise, read when counted
  DelayUse* Delays = nullptr;  // counts the delays of the notes that play
  const std::vector<bool>* OffColumns = nullptr;  // never heard
  bool HasPending = false;
  std::string PendingRow;
  std::string PendingInstruments;
  std::string PendingVolumes;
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

void HandOn(const InstrumentEventSink& sink, std::string_view text,
            std::string_view instruments, std::string_view volumes,
            int64_t lines, const RowPlace& place) {
  if (lines < 0)
    place.Fail("gives the event before it a negative length of " +
               std::to_string(lines) +
               " lines: rows out of line order or negative pattern lengths");
  sink(text, instruments, volumes, lines);
}

// The instrument written on the line after a note line, as Renoise writes a
// note column ("<Instrument>0A</Instrument>"); ".." when there is none.
std::string_view CellInstrument(const SongLines& lines,
                                const MarkedLine& noteLine) {
  const std::string_view next = Trim(lines.LineAfter(noteLine));
  constexpr std::string_view kOpen = "<Instrument>";
  if (next.size() != kOpen.size() + 2 + kOpen.size() + 1 ||
      next.substr(0, kOpen.size()) != kOpen)
    return "..";
  return next.substr(kOpen.size(), 2);
}

// The length of the line at `from` up to its first CR or LF, within its
// first `size` bytes; npos when neither comes within them. memchr runs many
// bytes a step; every note cell reads a few lines.
size_t LineLength(const char* from, size_t size) {
  const void* newline = std::memchr(from, '\n', size);
  const size_t upTo =
      newline != nullptr
          ? static_cast<size_t>(static_cast<const char*>(newline) - from)
          : size;
  if (const void* ret = std::memchr(from, '\r', upTo); ret != nullptr)
    return static_cast<size_t>(static_cast<const char*>(ret) - from);
  return newline != nullptr ? upTo : std::string_view::npos;
}

// The line that follows `line`, a view into `bytes`; empty at the end.
std::string_view NextLine(std::string_view bytes, std::string_view line) {
  size_t start = static_cast<size_t>(line.data() - bytes.data()) + line.size();
  if (start < bytes.size() && bytes[start] == '\r') ++start;
  if (start < bytes.size() && bytes[start] == '\n') ++start;
  if (start >= bytes.size()) return {};
  const char* from = bytes.data() + start;
  const size_t rest = bytes.size() - start;
  // Looked for near first: in a document whose lines end in CR alone, the
  // next LF may be far off or nowhere, and searching for it every line
  // made such a song's time grow with the square of its size.
  constexpr size_t kNear = 256;
  size_t length = LineLength(from, std::min(rest, kNear));
  if (length == std::string_view::npos) length = LineLength(from, rest);
  if (length == std::string_view::npos) length = rest;
  return bytes.substr(start, length);
}

// The fields Renoise writes in a note column after its note, each on a
// line of its own and only when set: "<Instrument>0A</Instrument>",
// "<Volume>40</Volume>", "<Panning>..</Panning>", "<Delay>10</Delay>".
struct ColumnFields {
  std::string_view Volume;  ///< empty: not there
  std::string_view Delay;   ///< empty: not there
};

// The two characters of "<" tag ">" XX "</" tag ">" at the start of
// `line`, blanks after it aside; empty when the line is not that field.
std::string_view FieldValue(std::string_view line, std::string_view tag) {
  const std::string_view field = Trim(line);
  if (field.size() == 2 * tag.size() + 7 &&
      field.substr(1, tag.size()) == tag && field[tag.size() + 1] == '>' &&
      field.substr(tag.size() + 4, 2) == "</" &&
      field.substr(tag.size() + 6, tag.size()) == tag && field.back() == '>')
    return field.substr(tag.size() + 2, 2);
  return {};
}

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The volume (within two lines after the note line) and the delay (within
// four), read in one pass that ends where the column closes. Every cell is
// read this way, so a line is told apart by its first characters, and
// where it starts with the note line's own indent, that is not scanned.
ColumnFields ReadColumnFields(const SongLines& lines,
                              const MarkedLine& noteLine) {
  const std::string_view bytes = lines.Bytes();
  std::string_view line = lines.Text(noteLine);
  size_t indent = 0;
  while (indent < line.size() && IsBlankByte(line[indent])) ++indent;
  const std::string_view blanks = line.substr(0, indent);
  ColumnFields fields;
  for (int after = 1; after <= 4; ++after) {
    line = NextLine(bytes, line);
    size_t first = line.starts_with(blanks) ? indent : 0;
    while (first < line.size() && IsBlankByte(line[first])) ++first;
    if (first == line.size()) break;
    if (first + 1 == line.size() || line[first] != '<') continue;
    if (line[first + 1] == '/') break;
    if (line[first + 1] == 'V' && after <= 2)
      fields.Volume = FieldValue(line.substr(first), "Volume");
    else if (line[first + 1] == 'D')
      fields.Delay = FieldValue(line.substr(first), "Delay");
  }
  return fields;
}

// The volume of a note column as a level: 00 to 80, 80 full; ".." when
// there is none, or a command stands there.
std::string_view LevelOf(std::string_view volume) {
  const std::optional<int32_t> value = ParseHexNumber(volume);
  return value && *value <= 0x80 ? volume : "..";
}

// The note columns Renoise opens in `bytes` ("<NoteColumn>", or
// "<NoteColumn/>" for an empty one).
int32_t NoteColumnsOpened(std::string_view bytes) {
  constexpr std::string_view kOpen = "<NoteColumn";
  int32_t count = 0;
  for (size_t at = bytes.find(kOpen); at != std::string_view::npos;
       at = bytes.find(kOpen, at + kOpen.size())) {
    const size_t after = at + kOpen.size();
    if (after < bytes.size() && (bytes[after] == '>' || bytes[after] == '/'))
      ++count;
  }
  return count;
}

// The note cells of `row`, three characters after each "<Note>", empty
// cells left out; anything but a note or a note-off is refused here, where
// the document line is known. `instruments` and `volumes` take two
// characters per cell when given, `columns` each cell's note column: the
// columns opened in the row up to its note line, less one. Cells of the
// columns `off` marks are left out: the song never sounds them.
void ReadRowCells(const SongLines& lines, const TrackRow& row,
                  std::string& rowText, std::string* instruments,
                  std::string* volumes = nullptr,
                  std::string* columns = nullptr, std::string* delays = nullptr,
                  const std::vector<bool>* off = nullptr) {
  rowText.clear();
  if (instruments != nullptr) instruments->clear();
  if (volumes != nullptr) volumes->clear();
  if (columns != nullptr) columns->clear();
  if (delays != nullptr) delays->clear();
  const std::vector<MarkedLine>& marked = lines.Marked();
  const std::string_view bytes = lines.Bytes();
  size_t scanned = 0;  // the bytes counted for columns, up to a note line
  int32_t column = -1;
  const bool counted = columns != nullptr || off != nullptr;
  if (counted && row.FirstMarked > 0) {
    const std::string_view start = lines.Text(marked[row.FirstMarked - 1]);
    scanned = static_cast<size_t>(start.data() - bytes.data()) + start.size();
  }
  for (size_t p = row.FirstMarked; p < row.EndMarked; ++p) {
    if ((marked[p].Marks & kNoteMark) == 0) continue;
    const std::string_view text = lines.Text(marked[p]);
    if (counted) {
      const auto at = static_cast<size_t>(text.data() - bytes.data());
      column += NoteColumnsOpened(bytes.substr(scanned, at - scanned));
      scanned = at;
    }
    const std::string_view cell = MiddlePart(Trim(text), 7, 3);
    if (cell == kEmptyCell) continue;
    if (off != nullptr && column >= 0 &&
        static_cast<size_t>(column) < off->size() &&
        (*off)[static_cast<size_t>(column)])
      continue;
    if (cell != kNoteOffCell && !ParseNoteCell(cell))
      throw SongDocumentError(marked[p].Line,
                              QuoteForError(cell) +
                                  " is not a note cell (a letter C to B, "
                                  "\"-\" or \"#\", an octave digit 0 to 9)");
    rowText += cell;
    if (instruments != nullptr)
      *instruments += CellInstrument(lines, marked[p]);
    if (volumes != nullptr || delays != nullptr) {
      const ColumnFields fields = ReadColumnFields(lines, marked[p]);
      if (volumes != nullptr) *volumes += LevelOf(fields.Volume);
      if (delays != nullptr)
        *delays += fields.Delay.empty() ? ".." : fields.Delay;
    }
    if (columns != nullptr)
      *columns += static_cast<char>(std::clamp(column, 0, 127));
  }
}

void TakeRow(const InstrumentEventSink& sink, WalkState& walk, int64_t row,
             size_t entry, const RowPlace& place) {
  if (row < 0) place.Fail("has a negative line index");
  if (!walk.HasPending) {
    if (row > 0 || entry > 0) {
      HandOn(sink, kRestMarker, {}, {}, row + walk.CarriedLines, place);
      walk.CarriedLines = 0;
      walk.PendingInEntry = true;
    }
    walk.HasPending = true;
  } else {
    const int64_t length =
        (walk.PendingInEntry ? row - walk.PendingLine : row) +
        walk.CarriedLines;
    walk.CarriedLines = 0;
    HandOn(sink, walk.PendingRow, walk.PendingInstruments, walk.PendingVolumes,
           length, place);
    walk.PendingInEntry = true;
  }
  // Swapped, not copied: RowText is refilled before it is read again.
  walk.PendingRow.swap(walk.RowText);
  walk.PendingInstruments.swap(walk.RowInstruments);
  walk.PendingVolumes.swap(walk.RowVolumes);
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

// Scans one played pattern for the rows of track `track` within `span`.
void ScanPattern(const SongLines& lines, const InstrumentEventSink& sink,
                 WalkState& walk, int track, size_t entry,
                 const PlayedPattern& played, const Span& span) {
  TrackRowScan scan(lines, played.StartLine, played.LineCount, track);
  TrackRow row;
  while (scan.Next(row)) {
    if (!span.Plays(row.Index)) continue;
    ReadRowCells(lines, row, walk.RowText,
                 walk.WithInstruments ? &walk.RowInstruments : nullptr,
                 walk.WithInstruments ? &walk.RowVolumes : nullptr, nullptr,
                 walk.Delays != nullptr ? &walk.RowDelays : nullptr,
                 walk.OffColumns);
    if (walk.Delays != nullptr)
      CountDelays(walk.RowText, walk.RowDelays, *walk.Delays);
    if (!walk.RowText.empty())
      TakeRow(sink, walk, row.Index - span.First, entry,
              {&played, row.Index, entry, row.DocumentLine});
  }
}

// A muted slot silences the note sounding into it, as a note-off on its
// first line would.
void SilenceSlot(const InstrumentEventSink& sink, WalkState& walk, size_t entry,
                 const PlayedPattern& played) {
  if (!walk.HasPending || SoundingCells(walk.PendingRow).empty()) return;
  walk.RowText = kNoteOffCell;
  walk.RowInstruments = "..";
  walk.RowVolumes = "..";
  TakeRow(sink, walk, 0, entry, {&played, 0, entry, played.StartLine});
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

void CloseWalk(const SongIndex& index, const InstrumentEventSink& sink,
               const WalkState& walk, const Span& last) {
  const size_t count = index.SequencePatterns.size();
  if (count == 0 || walk.PendingRow.empty()) return;
  const int64_t length =
      walk.PendingEntry == count - 1
          ? last.Lines() - walk.PendingLine + walk.CarriedLines
          : walk.CarriedLines + last.Lines();
  HandOn(sink, walk.PendingRow, walk.PendingInstruments, walk.PendingVolumes,
         length, RowPlace{});
}

void Walk(const SongLines& lines, const SongIndex& index, int track,
          const InstrumentEventSink& sink, bool withInstruments,
          const Playback* playback, DelayUse* delays = nullptr) {
  WalkState walk;
  walk.WithInstruments = withInstruments;
  walk.Delays = delays;
  walk.OffColumns = OffColumnsOf(playback, track);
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
      SilenceSlot(sink, walk, entry, played);
    else
      ScanPattern(lines, sink, walk, track, entry, played, span);
  }
  CloseWalk(index, sink, walk, span);
}

// A row of a pattern being merged from several tracks.
struct MergedRow {
  int64_t Index = 0;
  int32_t Step = 0;
  std::string Cells;
  std::string Instruments;
  std::string Volumes;
  std::string Delays;
};

// The onset of cell `cell` of a row whose delays are `delays`.
DelayedOnset CellOnset(std::string_view delays, size_t cell, int32_t steps) {
  return OnsetOfDelay(delays.substr(2 * cell, 2), steps);
}

// Adds `row` to `rows`, its cells apart by the step each sounds at: a row
// for each step of its line, and one at the next line's start, unless
// `lastLine` says that no line follows it.
void AddByOnset(const MergedRow& row, int32_t steps, bool lastLine,
                std::vector<MergedRow>& rows) {
  const size_t cells = row.Cells.size() / 3;
  const auto onsetOf = [&](size_t cell) {
    const DelayedOnset onset = CellOnset(row.Delays, cell, steps);
    return lastLine ? WithinLine(onset, steps) : onset;
  };
  const auto onItsLine = [&](size_t cell) {
    const DelayedOnset onset = onsetOf(cell);
    return onset.Lines == 0 && onset.Step == 0;
  };
  size_t at = 0;
  while (at < cells && onItsLine(at)) ++at;
  if (at == cells) {  // the usual row: every cell on its line
    rows.push_back(row);
    return;
  }
  const size_t first = rows.size();
  const auto rowAt = [&](const DelayedOnset& onset) -> MergedRow& {
    const int64_t index = row.Index + onset.Lines;
    for (size_t r = first; r < rows.size(); ++r)
      if (rows[r].Index == index && rows[r].Step == onset.Step) return rows[r];
    rows.push_back({index, onset.Step, {}, {}, {}, {}});
    return rows.back();
  };
  for (size_t cell = 0; cell < cells; ++cell) {
    MergedRow& to = rowAt(onsetOf(cell));
    to.Cells += row.Cells.substr(3 * cell, 3);
    to.Instruments += row.Instruments.substr(2 * cell, 2);
    to.Volumes += row.Volumes.substr(2 * cell, 2);
    to.Delays += row.Delays.substr(2 * cell, 2);
  }
}

}  // namespace

int64_t WalkRowsOfTracks(const SongLines& lines, const SongIndex& index,
                         const std::vector<int>& tracks, const RowSink& sink,
                         const Playback* playback, int32_t steps) {
  int64_t start = 0;
  std::vector<MergedRow> rows;
  for (size_t entry = 0; entry < index.SequencePatterns.size(); ++entry) {
    const PlayedPattern played = WalkedPattern(index, entry);
    rows.clear();
    Span span;
    for (const int track : tracks) {
      span = SpanOf(playback, entry, played, track);
      if (span.Muted) continue;
      const bool silentAfter = SilentAfter(playback, index, entry, track);
      TrackRowScan scan(lines, played.StartLine, played.LineCount, track);
      TrackRow row;
      MergedRow merged;
      while (scan.Next(row)) {
        if (!span.Plays(row.Index)) continue;
        ReadRowCells(lines, row, merged.Cells, &merged.Instruments,
                     &merged.Volumes, nullptr, &merged.Delays,
                     OffColumnsOf(playback, track));
        if (merged.Cells.empty()) continue;
        if (row.Index < 0)
          RowPlace{&played, row.Index, entry, row.DocumentLine}.Fail(
              "has a negative line index");
        merged.Index = row.Index - span.First;
        // A hit sounds at the step nearest its delay.
        AddByOnset(merged, steps,
                   silentAfter && merged.Index + 1 == span.Lines(), rows);
      }
    }
    std::stable_sort(
        rows.begin(), rows.end(), [](const MergedRow& a, const MergedRow& b) {
          return a.Index != b.Index ? a.Index < b.Index : a.Step < b.Step;
        });
    for (const MergedRow& row : rows)
      sink(start + row.Index, row.Step, row.Cells, row.Instruments, row.Volumes,
           row.Delays);
    start += SpanOf(playback, entry, played, 0).Lines();
  }
  return start;
}

namespace {

// The cells of a row of note columns, each with its column, volume and
// delay.
struct ColumnCells {
  int64_t Line = 0;
  int32_t Step = 0;
  std::string Cells, Columns, Volumes, Delays;

  void Clear() {
    Cells.clear();
    Columns.clear();
    Volumes.clear();
    Delays.clear();
  }
  void Add(const ColumnCells& from, size_t cell) {
    Cells += std::string_view(from.Cells).substr(3 * cell, 3);
    Columns += from.Columns[cell];
    Volumes += from.Volumes.size() >= 2 * cell + 2
                   ? std::string_view(from.Volumes).substr(2 * cell, 2)
                   : std::string_view("..");
    Delays += std::string_view(from.Delays).substr(2 * cell, 2);
  }
};

// Hands rows of note columns on at the step nearest each cell's delay: a
// cell delayed nearer the next line waits for it, where it joins the row
// there (a cell of that row in its column wins) or stands as a row of its
// own; a cell delayed to a later step of its line waits in a row of that
// step until a later line comes, so that rows go on in time order.
class OnsetRows {
 public:
  OnsetRows(const ColumnRowSink& sink, bool volumes, int32_t steps)
      : sink_(sink),
        volumes_(volumes),
        steps_(std::max(1, steps)),
        later_(static_cast<size_t>(steps_)) {}

  // `lastLine`: no line follows the row's for its track.
  void Row(const ColumnCells& row, bool lastLine) {
    ColumnCells now, next;
    now.Line = row.Line;
    next.Line = row.Line + 1;
    FlushLater(row.Line);
    for (size_t cell = 0; cell < row.Columns.size(); ++cell) {
      const DelayedOnset delayed = CellOnset(row.Delays, cell, steps_);
      const DelayedOnset onset =
          lastLine ? WithinLine(delayed, steps_) : delayed;
      if (onset.Lines > 0) {
        next.Add(row, cell);
      } else if (onset.Step == 0) {
        now.Add(row, cell);
      } else {
        ColumnCells& at = later_[static_cast<size_t>(onset.Step)];
        at.Line = row.Line;
        at.Step = onset.Step;
        at.Add(row, cell);
      }
    }
    Flush(row.Line, &now);
    if (!now.Cells.empty()) Hand(now);
    if (held_.Cells.empty()) {
      held_ = std::move(next);
      return;
    }
    // A second row at one line: its late cells join those held.
    for (size_t cell = 0; cell < next.Columns.size(); ++cell)
      held_.Add(next, cell);
  }
  // Silences every column at `line`, as a muted slot does.
  void Silence(int64_t line) {
    FlushLater(line);
    Flush(line, nullptr);
    sink_({line, 0, {}, {}, {}, {}, true});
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
      if (at.Cells.empty() || at.Line >= line) continue;
      Hand(at);
      at.Clear();
    }
  }
  // Hands on the held cells that come before `line`, or joins them to
  // `row` when it stands at their line; at `line` without a row, nothing
  // is left of them to sound.
  void Flush(int64_t line, ColumnCells* row) {
    if (held_.Cells.empty()) return;
    if (held_.Line < line) {
      Hand(held_);
    } else if (held_.Line == line && row != nullptr) {
      ColumnCells joined;
      joined.Line = line;
      for (size_t cell = 0; cell < held_.Columns.size(); ++cell)
        if (row->Columns.find(held_.Columns[cell]) == std::string::npos)
          joined.Add(held_, cell);
      for (size_t cell = 0; cell < row->Columns.size(); ++cell)
        joined.Add(*row, cell);
      *row = std::move(joined);
    }
    held_.Clear();
  }
  void Hand(const ColumnCells& row) {
    sink_({row.Line, row.Step, row.Cells, row.Columns,
           volumes_ ? std::string_view(row.Volumes) : std::string_view(),
           row.Delays, false});
  }

  const ColumnRowSink& sink_;
  bool volumes_;
  int32_t steps_;
  ColumnCells held_;
  // By step: the cells waiting at the later steps of a line (none at 0).
  std::vector<ColumnCells> later_;
};

}  // namespace

int64_t WalkNoteColumns(const SongLines& lines, const SongIndex& index,
                        int track, const ColumnRowSink& sink,
                        const Playback* playback, bool withVolumes,
                        int32_t steps) {
  int64_t start = 0;
  const std::vector<bool>* off = OffColumnsOf(playback, track);
  OnsetRows rows(sink, withVolumes, steps);
  ColumnCells cells;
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
        const RowPlace place{&played, row.Index, entry, row.DocumentLine};
        if (row.Index < 0) place.Fail("has a negative line index");
        if (row.Index < last)
          place.Fail("comes after the row at line " + std::to_string(last) +
                     ": rows out of line order");
        last = row.Index;
        ReadRowCells(lines, row, cells.Cells, nullptr,
                     withVolumes ? &cells.Volumes : nullptr, &cells.Columns,
                     &cells.Delays, off);
        cells.Line = start + row.Index - span.First;
        if (!cells.Cells.empty())
          rows.Row(cells, silentAfter && cells.Line + 1 == end);
      }
    }
    start += SpanOf(playback, entry, played, 0).Lines();
  }
  rows.End(start);
  return start;
}

void WalkTrack(const SongLines& lines, const SongIndex& index, int track,
               const EventSink& sink, const Playback* playback) {
  Walk(
      lines, index, track,
      [&sink](std::string_view text, std::string_view, std::string_view,
              int64_t length) { sink(text, length); },
      false, playback);
}

void WalkTrackWithInstruments(const SongLines& lines, const SongIndex& index,
                              int track, const InstrumentEventSink& sink,
                              const Playback* playback, DelayUse* delays) {
  Walk(lines, index, track, sink, true, playback, delays);
}

}  // namespace morvel
