/*
 * Walks a track through the song's sequence and writes it as a voice of timed events. A row's
 * length is known only when the next row turns up, so WriteVoice keeps a WalkState in which one
 * row waits: ScanPattern finds rows with notes, TakeRow sends off the waiting one with its length
 * and stores the new one, and CloseWalk ends the last at the end of the song. Lengths are counted
 * in pattern lines and may span several sequence entries.
 */
#include "notation/track_walker.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "core/text.h"
#include "notation/duration_spelling.h"
#include "notation/measure_writer.h"
#include "notation/score_document.h"
#include "notation/score_file.h"
#include "song/song_index.h"
#include "song/track_rows.h"

namespace morvel {
namespace {

// Where the voice being walked stands between rows. Lengths and positions
// are 64-bit so that no sum of 32-bit pattern lengths can overflow.
struct WalkState {
  std::string RowText;
  bool HasPending = false;
  std::string PendingRow;
  int64_t PendingLine = 0;
  size_t PendingEntry = 0;
  // Set when the waiting row was taken in the current entry, where PendingLine has still to be
  // subtracted. A row at the very start of the song leaves it unset, which changes nothing as its
  // line is 0.
  bool PendingInEntry = false;
  // Lines of finished entries that the waiting row, or the leading rest, has already lasted.
  int64_t CarriedLines = 0;
};

// Identifies a row in error texts; the text is built only for an error.
struct RowPlace {
  const PlayedPattern* Played = nullptr;  // null: the end of the song
  int64_t Row = 0;
  size_t Entry = 0;
  int64_t DocumentLine = 0;

  std::string Text() const {
    if (Played == nullptr) return "the end of the song";
    return "line " + std::to_string(Row) + " of pattern " +
           std::to_string(Played->Pattern) + " (sequence entry " +
           std::to_string(Entry) + ", song document line " +
           std::to_string(DocumentLine + 1) + ")";
  }
};

void AddCheckedEvent(ConversionState& state, ScoreFile& file, int track,
                     std::string_view text, int64_t lines,
                     const RowPlace& place) {
  if (lines < 0)
    throw std::out_of_range("the row at " + place.Text() +
                            " gives the event before it a negative length of " +
                            std::to_string(lines) +
                            " lines: rows out of line order or negative "
                            "pattern lengths");
  if (state.OnEvent) state.OnEvent(track, text, lines);
  AddEvent(state, file, text, lines);
}

// The note cells of `row`, three characters after each "<Note>", empty
// cells left out.
void ReadRowCells(const SongLines& lines, const TrackRow& row,
                  std::string& rowText) {
  rowText.clear();
  const std::vector<MarkedLine>& marked = lines.Marked();
  for (size_t p = row.FirstMarked; p < row.EndMarked; ++p) {
    if ((marked[p].Marks & kNoteMark) == 0) continue;
    // "<Note>" has six characters, so the cell starts at the seventh. Several cells of a row join
    // without a gap: C-4 and E-4 become C-4E-4.
    const std::string_view cell = MiddlePart(Trim(lines.At(marked[p].Line)), 7, 3);
    if (cell != "---") rowText += cell;
  }
}

void TakeRow(ConversionState& state, ScoreFile& file, WalkState& walk,
             int track, int64_t row, size_t entry, const RowPlace& place) {
  if (row < 0)
    throw std::out_of_range("negative line index at " + place.Text());
  // No row is waiting yet: the lines before the first one become a rest, unless it stands at the
  // very start of the song.
  if (!walk.HasPending) {
    if (row > 0 || entry > 0) {
      AddCheckedEvent(state, file, track, kRestMarker, row + walk.CarriedLines, place);
      walk.CarriedLines = 0;
      walk.PendingInEntry = true;
    }
    walk.HasPending = true;
  } else {
    const int64_t length =
        (walk.PendingInEntry ? row - walk.PendingLine : row) +
        walk.CarriedLines;
    walk.CarriedLines = 0;
    AddCheckedEvent(state, file, track, walk.PendingRow, length, place);
    walk.PendingInEntry = true;
  }
  // Swapped, not copied: RowText is refilled before it is read again.
  walk.PendingRow.swap(walk.RowText);
  walk.PendingLine = row;
  walk.PendingEntry = entry;
}

// Scans one played pattern for the rows of track `track`.
void ScanPattern(ConversionState& state, ScoreFile& file, WalkState& walk,
                 int track, size_t entry, const PlayedPattern& played) {
  const SongLines& lines = state.Lines.value();
  TrackRowScan scan(lines, played.StartLine, played.LineCount, track);
  TrackRow row;
  while (scan.Next(row)) {
    ReadRowCells(lines, row, walk.RowText);
    if (!walk.RowText.empty())
      TakeRow(state, file, walk, track, row.Index, entry,
              {&played, row.Index, entry, row.DocumentLine});
  }
}

void CloseWalk(ConversionState& state, ScoreFile& file, int track,
               const WalkState& walk) {
  const SongIndex& index = state.Index;
  const size_t count = index.SequencePatterns.size();
  if (count > 0 && !walk.PendingRow.empty()) {
    const PlayedPattern last = PatternOfEntry(index, count - 1);
    const int64_t length =
        walk.PendingEntry == count - 1
            ? last.LineCount - walk.PendingLine + walk.CarriedLines
            : walk.CarriedLines + last.LineCount;
    AddCheckedEvent(state, file, track, walk.PendingRow, length, RowPlace{});
  }
  if (!state.Cursor.BarText.empty())
    WriteBarLine(state, file, state.Cursor.BarText + " |");
  CloseVoice(file);
}

}  // namespace

void WriteVoice(ConversionState& state, ScoreFile& file, int track) {
  ++state.CurrentVoice;
  WriteVoiceOpening(state, file, track);
  ResetVoiceCursor(state);
  WalkState walk;
  const SongIndex& index = state.Index;
  for (size_t entry = 0; entry < index.SequencePatterns.size(); ++entry) {
    if (entry > 0) {
      walk.CarriedLines += PatternOfEntry(index, entry - 1).LineCount;
      if (walk.PendingInEntry) walk.CarriedLines -= walk.PendingLine;
    }
    walk.PendingInEntry = false;
    const PlayedPattern played = PatternOfEntry(index, entry);
    if (played.LineCount < 0)
      throw std::out_of_range("pattern " + std::to_string(played.Pattern) +
                              " played by sequence entry " +
                              std::to_string(entry) + " has a negative length " +
                              std::to_string(played.LineCount));
    ScanPattern(state, file, walk, track, entry, played);
  }
  CloseWalk(state, file, track, walk);
}

void WriteScore(ConversionState& state, ScoreFile& file) {
  state.CurrentVoice = 0;
  WriteHeaderBlocks(state, file,
                    state.FixedDate ? *state.FixedDate : LocalScoreDate());
  for (int track = 1; track <= state.UsedTrackCount; ++track)
    if (state.Tracks[track].Used) WriteVoice(state, file, track);
  WriteScoreBlocks(state, file, state.UsedTrackCount);
  file.Flush();
}

void WriteScoreFile(ConversionState& state, const std::string& path) {
  // Binary mode keeps the LF line ends as written on every platform.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out)
    throw std::runtime_error("cannot create the score file " + path + ": " +
                             std::strerror(errno));
  ScoreFile file(out, path);
  WriteScore(state, file);
  // Closed by hand because the destructor would swallow an error in writing the last buffered
  // bytes.
  out.close();
  if (!out)
    throw std::runtime_error("cannot write the score file " + path + ": " +
                             std::strerror(errno));
}

}  // namespace morvel
