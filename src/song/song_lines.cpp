#include "song/song_lines.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/memory_hint.h"
#include "core/song_document_error.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvel {
namespace {

constexpr char ToLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) < 33; }

// Whether the `left` bytes at `p` begin with `lowerTag`, ignoring case.
bool BeginsWith(const char* p, size_t left, std::string_view lowerTag) {
  if (left < lowerTag.size()) return false;
  for (size_t i = 0; i < lowerTag.size(); ++i)
    if (ToLower(p[i]) != lowerTag[i]) return false;
  return true;
}

constexpr std::string_view kTrackTag = "<patterntrack";

// Whether the tag at `p`, a "<PatternTrack" followed by `after`, closes
// itself ("/>" before the line ends). Renoise 1.x and some other writers
// give an empty track of a pattern so, and it still counts as a track: else
// each later track of the pattern would be read as the one before it.
bool ClosesItself(const char* p, size_t left, size_t after) {
  if (after >= left || (!IsBlank(p[after]) && p[after] != '/')) return false;
  for (size_t i = after; i < left; ++i) {
    if (p[i] == '\n' || p[i] == '\r' || p[i] == '<') return false;
    if (p[i] == '>') return p[i - 1] == '/';
  }
  return false;
}

// The "contains" marks of the tag texts that begin at the '<' at `p`. Every
// tag text begins with '<', so looking at each '<' of a line finds them all.
uint16_t TagMarks(const char* p, size_t left) {
  if (left < 2) return 0;
  switch (ToLower(p[1])) {
    case 'p':
      if (!BeginsWith(p, left, "<pattern")) return 0;
      if (BeginsWith(p, left, "<patterntrack type=\"patterntrack\">"))
        return kTrackOpenMark;
      // A track block that opens and closes at once.
      if (BeginsWith(p, left, kTrackTag) &&
          ClosesItself(p, left, kTrackTag.size()))
        return kTrackOpenMark | kTrackCloseMark;
      if (BeginsWith(p, left, "<patternpool>")) return kPatternPoolMark;
      if (BeginsWith(p, left, "<patternsequence>")) return kPatternSequenceMark;
      return BeginsWith(p, left, "<pattern>") ? kPatternMark : 0;
    case '/':
      return BeginsWith(p, left, "</patterntrack>") ? kTrackCloseMark : 0;
    case 'l':
      return BeginsWith(p, left, "<line index") ? kRowMark : 0;
    case 'a':
      return BeginsWith(p, left, "<automations>") ? kAutomationsMark : 0;
    case 'n':
      if (BeginsWith(p, left, "<note>")) return kNoteMark;
      return BeginsWith(p, left, "<numberoflines>") ? kNumberOfLinesMark : 0;
    default:
      return 0;
  }
}

// Splits and marks in one pass over the bytes. Only three byte values need a
// look: the two line breaks and '<'. Past `mostMarked` marked lines it keeps
// counting them without storing any, so that the error can say how many.
class Splitter {
 public:
  Splitter(const std::string& bytes, int64_t& count,
           std::vector<MarkedLine>& marked, size_t mostMarked)
      : data_(bytes.data()),
        size_(bytes.size()),
        count_(count),
        marked_(marked),
        mostMarked_(mostMarked) {}

  /// Marked lines found, stored or not.
  size_t MarkedCount() const { return marked_.size() + dropped_; }

  void Run() {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lt = _mm_set1_epi8('<');
    for (; i + 16 <= size_; i += 16) {
      const __m128i v =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_ + i));
      const __m128i hits = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
          _mm_cmpeq_epi8(v, lt));
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
      while (mask != 0) {
        Take(i + static_cast<size_t>(__builtin_ctz(mask)));
        mask &= mask - 1;
      }
    }
#endif
    for (; i < size_; ++i)
      if (data_[i] == '\n' || data_[i] == '\r' || data_[i] == '<') Take(i);
    // A last line without a break still counts; a final break opens no line.
    if (lineStart_ < size_) EndLine(size_);
  }

 private:
  void Take(size_t at) {
    const char c = data_[at];
    if (c == '<') {
      marks_ |= TagMarks(data_ + at, size_ - at);
      // Only a line that begins with "</L" or "</P" can be "</Line>" or
      // "</Pattern>" once trimmed.
      if (at + 2 < size_ && data_[at + 1] == '/' &&
          (data_[at + 2] == 'L' || data_[at + 2] == 'P'))
        endCandidate_ = true;
      return;
    }
    // The LF of a CR LF: the line already ended at the CR.
    if (c == '\n' && at == lineStart_ && at > 0 && data_[at - 1] == '\r' &&
        afterCr_) {
      lineStart_ = at + 1;
      afterCr_ = false;
      return;
    }
    EndLine(at);
    lineStart_ = at + 1;
    afterCr_ = c == '\r';
  }

  void EndLine(size_t end) {
    const int64_t line = count_++;
    if (endCandidate_) marks_ |= EndMarks(lineStart_, end);
    if (marks_ != 0) {
      const size_t length = end - lineStart_;
      if (marked_.size() < mostMarked_)
        marked_.push_back(
            {line, marks_,
             length < kLongLine ? static_cast<uint32_t>(length) : kLongLine,
             lineStart_});
      else
        ++dropped_;
    }
    marks_ = 0;
    endCandidate_ = false;
  }

  uint16_t EndMarks(size_t begin, size_t end) const {
    while (begin < end && IsBlank(data_[begin])) ++begin;
    while (end > begin && IsBlank(data_[end - 1])) --end;
    const std::string_view trimmed(data_ + begin, end - begin);
    if (trimmed == "</Line>") return kRowEndMark;
    if (trimmed == "</Pattern>") return kPatternEndMark;
    return 0;
  }

  const char* data_;
  size_t size_;
  int64_t& count_;
  std::vector<MarkedLine>& marked_;
  size_t mostMarked_;
  size_t dropped_ = 0;
  size_t lineStart_ = 0;
  bool afterCr_ = false;
  bool endCandidate_ = false;
  uint16_t marks_ = 0;
};

// What the tables may take beside the document: half its size and 8 MB, so
// that a run's memory stays near the document's own size whatever its shape.
size_t TableBudget(size_t documentSize) {
  return documentSize / 2 + (size_t{8} << 20);
}

// Each structure line takes one entry in each of the four structure tables.
constexpr size_t kStructureEntryBytes = 4 * sizeof(size_t);

[[noreturn]] void ThrowTooManyMarks(size_t documentSize, int64_t lines,
                                    size_t marked, size_t needed) {
  throw SongDocumentError(
      "the song document of " + std::to_string(documentSize) + " bytes has " +
      std::to_string(lines) + " lines, " + std::to_string(marked) +
      " of them with tags; their tables would need " +
      std::to_string(needed >> 20) + " MB, more than the " +
      std::to_string(TableBudget(documentSize) >> 20) +
      " MB allowed for a document of this size");
}

}  // namespace

SongLines::SongLines(std::string bytes) : bytes_(std::move(bytes)) {
  const size_t budget = TableBudget(bytes_.size());
  const size_t mostMarked = budget / sizeof(MarkedLine);
  // Reserved up to the budget at once, so the table is never moved (which
  // would hold it twice); capacity not written to costs no memory.
  marked_.reserve(std::min(mostMarked, bytes_.size() / 16 + 1));
  PreferHugePages(marked_.data(), marked_.capacity() * sizeof(MarkedLine));
  Splitter splitter(bytes_, count_, marked_, mostMarked);
  splitter.Run();
  size_t structureLines = 0;
  for (const MarkedLine& line : marked_)
    if ((line.Marks & kStructureMarks) != 0) ++structureLines;
  const size_t needed = splitter.MarkedCount() * sizeof(MarkedLine) +
                        structureLines * kStructureEntryBytes;
  if (splitter.MarkedCount() > marked_.size() || needed > budget)
    ThrowTooManyMarks(bytes_.size(), count_, splitter.MarkedCount(), needed);
  structure_.reserve(structureLines);
  for (size_t i = 0; i < marked_.size(); ++i)
    if ((marked_[i].Marks & kStructureMarks) != 0) structure_.push_back(i);
  openingsBefore_.assign(structure_.size() + 1, 0);
  nextEnd_.assign(structure_.size() + 1, structure_.size());
  for (size_t s = 0; s < structure_.size(); ++s) {
    const bool opens = (marked_[structure_[s]].Marks & kTrackOpenMark) != 0;
    if (opens) openings_.push_back(s);
    openingsBefore_[s + 1] = openingsBefore_[s] + (opens ? 1 : 0);
  }
  for (size_t s = structure_.size(); s-- > 0;)
    nextEnd_[s] = (marked_[structure_[s]].Marks & kPatternEndMark) != 0
                      ? s
                      : nextEnd_[s + 1];
}

size_t SongLines::OpeningAfter(size_t from, int64_t skipped) const {
  const auto k = static_cast<size_t>(openingsBefore_[from] + skipped);
  return k < openings_.size() ? openings_[k] : structure_.size();
}

// A plain loop: find_first_of with a set of two looks each byte up in the
// set, which costs more than the whole conversion of a line.
size_t LineEnd(std::string_view text, size_t start) {
  for (size_t at = start; at < text.size(); ++at)
    if (text[at] == '\n' || text[at] == '\r') return at;
  return text.size();
}

size_t NextLineStart(std::string_view text, size_t end) {
  if (end >= text.size()) return text.size();
  return end +
         (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n'
              ? 2
              : 1);
}

std::string_view SongLines::Text(const MarkedLine& line) const {
  const std::string_view text(bytes_);
  if (line.Length != kLongLine) return text.substr(line.Start, line.Length);
  return text.substr(line.Start, LineEnd(text, line.Start) - line.Start);
}

std::string_view SongLines::LineAfter(const MarkedLine& line) const {
  if (line.Line + 1 >= count_) return {};
  const std::string_view text(bytes_);
  const std::string_view own = Text(line);
  const size_t start = NextLineStart(text, line.Start + own.size());
  return text.substr(start, LineEnd(text, start) - start);
}

std::string_view SongLines::At(int64_t index) const {
  if (index < 0 || index >= Count())
    throw SongDocumentError(
        "line " + std::to_string(index + 1) +
        " does not exist: the document has " + std::to_string(Count()) +
        " lines (an element is not closed before the end of the document)");
  // From the nearest marked line at or before `index`, or the first line.
  const size_t after = FirstMarkedFrom(index + 1);
  if (after > 0 && marked_[after - 1].Line == index)
    return Text(marked_[after - 1]);
  int64_t line = 0;
  size_t start = 0;
  if (after > 0) {
    line = marked_[after - 1].Line;
    start = marked_[after - 1].Start;
  }
  const std::string_view text(bytes_);
  for (; line < index; ++line)
    start = NextLineStart(text, LineEnd(text, start));
  return text.substr(start, LineEnd(text, start) - start);
}

size_t SongLines::FirstMarkedFrom(int64_t line) const {
  return static_cast<size_t>(
      std::lower_bound(marked_.begin(), marked_.end(), line,
                       [](const MarkedLine& marked, int64_t wanted) {
                         return marked.Line < wanted;
                       }) -
      marked_.begin());
}

size_t SongLines::FirstStructureFrom(size_t marked) const {
  return static_cast<size_t>(
      std::lower_bound(structure_.begin(), structure_.end(), marked) -
      structure_.begin());
}

}  // namespace morvel
