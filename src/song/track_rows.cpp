#include "song/track_rows.h"

#include <algorithm>
#include <stdexcept>

#include "core/song_document_error.h"
#include "core/text.h"
#include "song/song_index.h"

namespace morvel {

TrackRowScan::TrackRowScan(const SongLines& lines, int64_t startLine,
                           int64_t lineCount, int64_t track)
    : lines_(lines), lineCount_(lineCount), track_(track) {
  // The first line is read like any other: one outside the document fails.
  if (startLine < 0 || startLine >= lines.Count()) lines.At(startLine);
  marked_ = lines.FirstMarkedFrom(startLine);
  structure_ = lines.FirstStructureFrom(marked_);
}

void TrackRowScan::PastTheEnd() const {
  lines_.At(lines_.Count());  // throws the error of reading past the end
  throw SongDocumentError("a pattern runs past the end of the document");
}

bool TrackRowScan::Next(TrackRow& row) {
  const std::vector<MarkedLine>& marked = lines_.Marked();
  const std::vector<size_t>& structure = lines_.Structure();
  while (!done_) {
    // Outside the walked track only the structure lines can change anything.
    size_t position = 0;
    if (inside_) {
      if (marked_ >= marked.size()) PastTheEnd();
      position = marked_++;
    } else {
      SkipOtherBlocks();
      if (structure_ >= structure.size()) PastTheEnd();
      position = structure[structure_++];
    }
    const bool wasInside = inside_;
    const bool isRow = Visit(position, row);
    if (inside_ && !isRow && !wasInside) marked_ = position + 1;
    if (!inside_ && wasInside)
      structure_ = lines_.FirstStructureFrom(position + 1);
    if (isRow) return true;
  }
  return false;
}

// Outside the walked track a line can only count a block or end the
// pattern, so the scan goes straight to the walked track's opening, or to
// the pattern's end when that comes first or the track is behind it,
// counting the openings in between.
void TrackRowScan::SkipOtherBlocks() {
  const size_t end = lines_.NextPatternEnd(structure_);
  size_t next = end;
  if (ordinal_ < track_)
    next =
        std::min(end, lines_.OpeningAfter(structure_, track_ - ordinal_ - 1));
  ordinal_ += lines_.OpeningsBefore(next) - lines_.OpeningsBefore(structure_);
  structure_ = next;
}

bool TrackRowScan::Visit(size_t position, TrackRow& row) {
  const std::vector<MarkedLine>& marked = lines_.Marked();
  const MarkedLine line = marked[position];
  if ((line.Marks & kTrackOpenMark) != 0 && ++ordinal_ == track_)
    inside_ = true;
  if ((line.Marks & kTrackCloseMark) != 0) inside_ = false;
  if (inside_ && (line.Marks & kRowMark) != 0) {
    const int64_t index = RowLineIndex(Trim(lines_.Text(line)), line.Line);
    if (index < lineCount_) {
      // The row's own lines are read up to its end and take no part in the
      // scan, whatever they hold.
      size_t end = position + 1;
      for (;; ++end) {
        if (end >= marked.size()) PastTheEnd();
        if ((marked[end].Marks & kRowEndMark) != 0) break;
      }
      row = {line.Line, index, position + 1, end};
      marked_ = end + 1;
      return true;
    }
  }
  if ((line.Marks & kPatternEndMark) != 0) done_ = true;
  return false;
}

bool RowHasNote(const SongLines& lines, const TrackRow& row) {
  const std::vector<MarkedLine>& marked = lines.Marked();
  for (size_t p = row.FirstMarked; p < row.EndMarked; ++p)
    if ((marked[p].Marks & kNoteMark) != 0) return true;
  return false;
}

}  // namespace morvel
