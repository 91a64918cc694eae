// The scan of one played pattern for the rows of one track, shared by the
// track usage analysis and the track walker. It reads the marks of the lines
// (SongLines) and gives the same rows, in the same order, with the same
// errors, as reading the trimmed lines one by one from the pattern's first
// line would.
#pragma once

#include <cstddef>
#include <cstdint>

#include "song/song_lines.h"

namespace morvel {

/// One row of the walked track whose line index is below the pattern's
/// length.
struct TrackRow {
  int64_t DocumentLine = 0;  ///< the "<Line index" line
  int64_t Index = 0;         ///< its line index within the pattern
  size_t FirstMarked = 0;    ///< positions in Marked() of the row's lines,
  size_t EndMarked = 0;      ///< from after its start up to its "</Line>"
};

class TrackRowScan {
 public:
  /// Scans from document line `startLine` for the rows of the `track`-th
  /// track block, up to the line that is "</Pattern>".
  TrackRowScan(const SongLines& lines, int64_t startLine, int64_t lineCount,
               int64_t track);

  /// The next row; false after the pattern's end. Throws SongDocumentError
  /// when the document ends first or a row's line index is no integer.
  bool Next(TrackRow& row);

  /// The most track blocks counted so far.
  int64_t Blocks() const { return ordinal_; }

 private:
  /// Applies the tests of one line; true when it began a row.
  bool Visit(size_t position, TrackRow& row);
  void SkipOtherBlocks();
  [[noreturn]] void PastTheEnd() const;

  const SongLines& lines_;
  int64_t lineCount_;
  int64_t track_;
  int64_t ordinal_ = 0;
  bool inside_ = false;
  bool done_ = false;
  size_t marked_ = 0;     // next position in Marked() while inside
  size_t structure_ = 0;  // next position in Structure() while outside
};

/// Whether the lines of `row` hold a line marked as a note.
bool RowHasNote(const SongLines& lines, const TrackRow& row);

}  // namespace morvel
