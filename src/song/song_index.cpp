/*
 * Loads a song document's bytes and turns its marked lines into lists: where patterns start, how
 * many lines they have and which pattern each sequence entry plays. IndexSongLines fills the lists
 * in one pass, and PatternOfEntry then joins them by pattern number, so the index must be filled
 * first. Bad numbers and references are thrown as SongDocumentError, while ReadDocumentFile
 * reports failure by returning false.
 */
#include "song/song_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "core/memory_hint.h"
#include "core/song_document_error.h"
#include "core/text.h"

namespace morvel {
namespace {

// Number between a fixed-length head and tail of a trimmed line.
int32_t CutNumber(std::string_view trimmed, size_t head, size_t tail,
                  int64_t lineNumber) {
  // Head and tail are dropped by length alone, without comparing their text. A line too short for
  // both gives an empty cut, so the subtraction cannot wrap around.
  const std::string_view cut =
      trimmed.size() > head + tail
          ? trimmed.substr(head, trimmed.size() - head - tail)
          : std::string_view();
  int32_t value = 0;
  if (ParsePlainInteger(cut, value)) return value;
  throw SongDocumentError(lineNumber,
                          QuoteForError(cut) + " is not a valid integer");
}

}  // namespace

int32_t RowLineIndex(std::string_view trimmedLine, int64_t lineNumber) {
  return CutNumber(trimmedLine, 13, 2, lineNumber);
}

void IndexSongLines(const SongLines& lines, SongIndex& index) {
  index = SongIndex{};
  int64_t poolLine = 0;
  int64_t sequenceLine = 0;
  // Only lines marked with one of the index's tags can change it.
  constexpr uint16_t kIndexMarks = kPatternPoolMark | kPatternSequenceMark |
                                   kNumberOfLinesMark | kPatternMark;
  for (const MarkedLine& marked : lines.Marked()) {
    if ((marked.Marks & kIndexMarks) == 0) continue;
    const int64_t i = marked.Line;
    if ((marked.Marks & kPatternPoolMark) != 0) poolLine = i;
    if ((marked.Marks & kPatternSequenceMark) != 0) sequenceLine = i;
    // With 15 and 16 characters dropped, "<NumberOfLines>64</NumberOfLines>" leaves "64".
    if (poolLine > 0 && (marked.Marks & kNumberOfLinesMark) != 0)
      index.PatternLineCounts.push_back(
          CutNumber(Trim(lines.Text(marked)), 15, 16, i));
    if ((marked.Marks & kPatternMark) != 0) {
      if (poolLine > 0 && sequenceLine == 0)
        index.PatternStartLines.push_back(static_cast<int32_t>(i));
      if (sequenceLine > 0)
        index.SequencePatterns.push_back(
            CutNumber(Trim(lines.Text(marked)), 9, 10, i));
    }
  }
}

bool ReadDocumentFile(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0;
  size_t size = ok && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
  bytes.reserve(size);
  // Placed between the two calls because reserve fixes the buffer's address and resize then writes
  // zeros into its pages.
  PreferHugePages(bytes.data(), bytes.capacity());
  bytes.resize(size);
  size_t got = 0;
  char probe[4096];
  while (ok) {
    // Past the length fstat gave, a small read finds the end (or the part
    // of a file that grew meanwhile) without doubling the buffer.
    const bool full = got == bytes.size();
    char* into = full ? probe : bytes.data() + got;
    const size_t room = full ? sizeof probe : bytes.size() - got;
    const ssize_t n = ::read(fd, into, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    // Ends on both end of file and error, before a negative count could be cast to size_t.
    if (n <= 0) break;
    if (full) bytes.append(probe, static_cast<size_t>(n));
    // After an append, got equals the size again, so the next read also goes through the probe.
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  // Cuts off the zeros left when the file proved shorter than fstat said.
  bytes.resize(got);
  return ok;
}

PlayedPattern PatternOfEntry(const SongIndex& index, size_t entry) {
  // An entry past the end of the sequence throws std::out_of_range, not SongDocumentError.
  const int32_t pattern = index.SequencePatterns.at(entry);
  const auto fits = [pattern](const std::vector<int32_t>& list) {
    return pattern >= 0 && static_cast<size_t>(pattern) < list.size();
  };
  // The lists are filled independently and may differ in length: with 3 starts and 2 lengths,
  // pattern 2 is refused.
  if (!fits(index.PatternStartLines) || !fits(index.PatternLineCounts))
    throw SongDocumentError(
        "sequence entry " + std::to_string(entry) + " plays pattern " +
        std::to_string(pattern) + ", but the pattern pool holds " +
        std::to_string(index.PatternStartLines.size()) + " patterns with " +
        std::to_string(index.PatternLineCounts.size()) + " lengths");
  const auto slot = static_cast<size_t>(pattern);
  return {pattern, index.PatternStartLines[slot],
          index.PatternLineCounts[slot]};
}

}  // namespace morvel
