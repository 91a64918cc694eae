// The song document as an indexed list of text lines over one byte buffer.
// While the lines are split, each one is also marked with the tag texts the
// readers look for, so that the index, the track usage analysis and the
// track walker visit only the lines that can matter to them instead of
// searching every line again for every track.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

/// Tag texts found in a line: "contains" marks ignore letter case, "is" marks
/// compare the whole trimmed line exactly.
enum LineMark : uint16_t {
  kPatternPoolMark = 1 << 0,      ///< contains "<PatternPool>"
  kPatternSequenceMark = 1 << 1,  ///< contains "<PatternSequence>"
  kNumberOfLinesMark = 1 << 2,    ///< contains "<NumberOfLines>"
  kPatternMark = 1 << 3,          ///< contains "<Pattern>"
  /// contains "<PatternTrack type="PatternTrack">", or a "<PatternTrack"
  /// tag that closes itself ("<PatternTrack type="PatternTrack"/>"), which
  /// carries both track marks
  kTrackOpenMark = 1 << 4,
  kTrackCloseMark = 1 << 5,    ///< contains "</PatternTrack>"
  kRowMark = 1 << 6,           ///< contains "<Line index"
  kNoteMark = 1 << 7,          ///< contains "<Note>"
  kRowEndMark = 1 << 8,        ///< is "</Line>"
  kPatternEndMark = 1 << 9,    ///< is "</Pattern>"
  kAutomationsMark = 1 << 10,  ///< contains "<Automations>"
};

/// Marks the pattern scans stop at while outside the walked track.
inline constexpr uint16_t kStructureMarks =
    kTrackOpenMark | kTrackCloseMark | kPatternEndMark;

/// A line that carries at least one mark.
struct MarkedLine {
  int64_t Line = 0;
  uint16_t Marks = 0;
  /// The line's length without its break; kLongLine for 4 GB or more.
  uint32_t Length = 0;
  size_t Start = 0;  ///< offset of the line's first byte in the document
};

inline constexpr uint32_t kLongLine = UINT32_MAX;

/// Where the line of `text` starting at `start` ends: at its first CR or
/// LF, or the end of `text`.
size_t LineEnd(std::string_view text, size_t start);

/// Where the line after the one ending at `end` starts: past a CR LF, a LF
/// or a CR, as one break.
size_t NextLineStart(std::string_view text, size_t end);

/// The lines of `text` one by one from offset `start`, split as SongLines
/// splits them (at CR LF, LF and CR), each without its break: the one way
/// every reader that walks the document itself cuts its lines.
class LineWalk {
 public:
  explicit LineWalk(std::string_view text, size_t start = 0)
      : text_(text), start_(start) {}
  /// Puts the next line into `line`; false past the last.
  bool Next(std::string_view& line) {
    if (start_ >= text_.size()) return false;
    const size_t end = LineEnd(text_, start_);
    line = text_.substr(start_, end - start_);
    start_ = NextLineStart(text_, end);
    return true;
  }

 private:
  std::string_view text_;
  size_t start_;
};

class SongLines {
 public:
  SongLines() = default;
  /// Splits `bytes` at CR LF, LF and CR; the breaks are not part of the lines.
  /// Only marked lines take table memory; throws SongDocumentError, before
  /// the tables outgrow half the document's size plus 8 MB, for a document
  /// with more marked lines than that holds.
  explicit SongLines(std::string bytes);

  int64_t Count() const { return count_; }
  /// Line `index` (from 0); throws SongDocumentError naming a line past the
  /// end. Quick for a marked line; an unmarked one is found by counting
  /// breaks from the marked line before it.
  std::string_view At(int64_t index) const;
  /// The whole document, for readers that walk it line by line themselves.
  std::string_view Bytes() const { return bytes_; }

  /// The text of a marked line: what At(line.Line) gives, without a search.
  std::string_view Text(const MarkedLine& line) const;
  /// The line after a marked one (At(line.Line + 1)) without a search; empty
  /// when the marked line is the last.
  std::string_view LineAfter(const MarkedLine& line) const;
  /// The lines with marks, in document order.
  const std::vector<MarkedLine>& Marked() const { return marked_; }
  /// Positions in Marked() of the lines with a structure mark, in order.
  const std::vector<size_t>& Structure() const { return structure_; }
  /// The first position in Marked() whose line is `line` or later.
  size_t FirstMarkedFrom(int64_t line) const;
  /// The first position in Structure() that refers to `marked` or later.
  size_t FirstStructureFrom(size_t marked) const;
  /// The first position in Structure(), `from` or later, of a line that is
  /// "</Pattern>"; Structure().size() when there is none.
  size_t NextPatternEnd(size_t from) const { return nextEnd_[from]; }
  /// How many lines marked as track openings Structure() holds before `at`.
  int64_t OpeningsBefore(size_t at) const { return openingsBefore_[at]; }
  /// The position in Structure() of the track opening that follows the
  /// first `skipped` ones from `from` on; Structure().size() when none.
  size_t OpeningAfter(size_t from, int64_t skipped) const;

 private:
  std::string bytes_;
  int64_t count_ = 0;
  std::vector<MarkedLine> marked_;
  std::vector<size_t> structure_;
  // Over Structure(): so that scans jump over whole track blocks instead of
  // visiting each one, which made many blocks cost their square.
  std::vector<size_t> nextEnd_;
  std::vector<int64_t> openingsBefore_;
  std::vector<size_t> openings_;
};

}  // namespace morvel
