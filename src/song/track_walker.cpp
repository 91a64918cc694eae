#include "song/track_walker.h"

#include <algorithm>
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
  bool HasPending = false;
  std::string PendingRow;
  std::string PendingInstruments;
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
            std::string_view instruments, int64_t lines,
            const RowPlace& place) {
  if (lines < 0)
    place.Fail("gives the event before it a negative length of " +
               std::to_string(lines) +
               " lines: rows out of line order or negative pattern lengths");
  sink(text, instruments, lines);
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

// The note cells of `row`, three characters after each "<Note>", empty
// cells left out; anything but a note or a note-off is refused here, where
// the document line is known.
void ReadRowCells(const SongLines& lines, const TrackRow& row,
                  std::string& rowText, std::string* instruments) {
  rowText.clear();
  if (instruments != nullptr) instruments->clear();
  const std::vector<MarkedLine>& marked = lines.Marked();
  for (size_t p = row.FirstMarked; p < row.EndMarked; ++p) {
    if ((marked[p].Marks & kNoteMark) == 0) continue;
    const std::string_view cell = MiddlePart(Trim(lines.Text(marked[p])), 7, 3);
    if (cell == kEmptyCell) continue;
    if (cell != kNoteOffCell && !ParseNoteCell(cell))
      throw SongDocumentError(marked[p].Line,
                              QuoteForError(cell) +
                                  " is not a note cell (a letter C to B, "
                                  "\"-\" or \"#\", an octave digit 0 to 9)");
    rowText += cell;
    if (instruments != nullptr)
      *instruments += CellInstrument(lines, marked[p]);
  }
}

void TakeRow(const InstrumentEventSink& sink, WalkState& walk, int64_t row,
             size_t entry, const RowPlace& place) {
  if (row < 0) place.Fail("has a negative line index");
  if (!walk.HasPending) {
    if (row > 0 || entry > 0) {
      HandOn(sink, kRestMarker, {}, row + walk.CarriedLines, place);
      walk.CarriedLines = 0;
      walk.PendingInEntry = true;
    }
    walk.HasPending = true;
  } else {
    const int64_t length =
        (walk.PendingInEntry ? row - walk.PendingLine : row) +
        walk.CarriedLines;
    walk.CarriedLines = 0;
    HandOn(sink, walk.PendingRow, walk.PendingInstruments, length, place);
    walk.PendingInEntry = true;
  }
  // Swapped, not copied: RowText is refilled before it is read again.
  walk.PendingRow.swap(walk.RowText);
  walk.PendingInstruments.swap(walk.RowInstruments);
  walk.PendingLine = row;
  walk.PendingEntry = entry;
}

// Scans one played pattern for the rows of track `track`.
void ScanPattern(const SongLines& lines, const InstrumentEventSink& sink,
                 WalkState& walk, int track, size_t entry,
                 const PlayedPattern& played) {
  TrackRowScan scan(lines, played.StartLine, played.LineCount, track);
  TrackRow row;
  while (scan.Next(row)) {
    ReadRowCells(lines, row, walk.RowText,
                 walk.WithInstruments ? &walk.RowInstruments : nullptr);
    if (!walk.RowText.empty())
      TakeRow(sink, walk, row.Index, entry,
              {&played, row.Index, entry, row.DocumentLine});
  }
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
               const WalkState& walk) {
  const size_t count = index.SequencePatterns.size();
  if (count == 0 || walk.PendingRow.empty()) return;
  const PlayedPattern last = PatternOfEntry(index, count - 1);
  const int64_t length =
      walk.PendingEntry == count - 1
          ? last.LineCount - walk.PendingLine + walk.CarriedLines
          : walk.CarriedLines + last.LineCount;
  HandOn(sink, walk.PendingRow, walk.PendingInstruments, length, RowPlace{});
}

void Walk(const SongLines& lines, const SongIndex& index, int track,
          const InstrumentEventSink& sink, bool withInstruments) {
  WalkState walk;
  walk.WithInstruments = withInstruments;
  for (size_t entry = 0; entry < index.SequencePatterns.size(); ++entry) {
    if (entry > 0) {
      walk.CarriedLines += PatternOfEntry(index, entry - 1).LineCount;
      if (walk.PendingInEntry) walk.CarriedLines -= walk.PendingLine;
    }
    walk.PendingInEntry = false;
    const PlayedPattern played = WalkedPattern(index, entry);
    ScanPattern(lines, sink, walk, track, entry, played);
  }
  CloseWalk(index, sink, walk);
}

// A row of a pattern being merged from several tracks.
struct MergedRow {
  int64_t Index = 0;
  std::string Cells;
  std::string Instruments;
};

}  // namespace

int64_t WalkRowsOfTracks(const SongLines& lines, const SongIndex& index,
                         const std::vector<int>& tracks, const RowSink& sink) {
  int64_t start = 0;
  std::vector<MergedRow> rows;
  for (size_t entry = 0; entry < index.SequencePatterns.size(); ++entry) {
    const PlayedPattern played = WalkedPattern(index, entry);
    rows.clear();
    for (const int track : tracks) {
      TrackRowScan scan(lines, played.StartLine, played.LineCount, track);
      TrackRow row;
      MergedRow merged;
      while (scan.Next(row)) {
        ReadRowCells(lines, row, merged.Cells, &merged.Instruments);
        if (merged.Cells.empty()) continue;
        if (row.Index < 0)
          RowPlace{&played, row.Index, entry, row.DocumentLine}.Fail(
              "has a negative line index");
        merged.Index = row.Index;
        rows.push_back(merged);
      }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const MergedRow& a, const MergedRow& b) {
                       return a.Index < b.Index;
                     });
    for (const MergedRow& row : rows)
      sink(start + row.Index, row.Cells, row.Instruments);
    start += played.LineCount;
  }
  return start;
}

void WalkTrack(const SongLines& lines, const SongIndex& index, int track,
               const EventSink& sink) {
  Walk(
      lines, index, track,
      [&sink](std::string_view text, std::string_view, int64_t length) {
        sink(text, length);
      },
      false);
}

void WalkTrackWithInstruments(const SongLines& lines, const SongIndex& index,
                              int track, const InstrumentEventSink& sink) {
  Walk(lines, index, track, sink, true);
}

}  // namespace morvel
