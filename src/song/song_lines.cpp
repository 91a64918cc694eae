#include "song/song_lines.h"

#include <stdexcept>

namespace morvel {

SongLines::SongLines(std::string bytes) : bytes_(std::move(bytes)) {
  const size_t size = bytes_.size();
  size_t start = 0;
  size_t i = 0;
  while (i < size) {
    const char c = bytes_[i];
    if (c != '\n' && c != '\r') {
      ++i;
      continue;
    }
    starts_.push_back(start);
    lengths_.push_back(i - start);
    i += (c == '\r' && i + 1 < size && bytes_[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  // A last line without a break still counts; a final break opens no new line.
  if (start < size) {
    starts_.push_back(start);
    lengths_.push_back(size - start);
  }
}

std::string_view SongLines::At(int64_t index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range(
        "song document line " + std::to_string(index) +
        " does not exist: the document has " + std::to_string(Count()) +
        " lines (an element is not closed before the end of the document)");
  const auto i = static_cast<size_t>(index);
  return std::string_view(bytes_).substr(starts_[i], lengths_[i]);
}

}  // namespace morvel
