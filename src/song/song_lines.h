// The song document as an indexed list of text lines over one byte buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

class SongLines {
 public:
  SongLines() = default;
  /// Splits `bytes` at CR LF, LF and CR; the breaks are not part of the lines.
  explicit SongLines(std::string bytes);

  int64_t Count() const { return static_cast<int64_t>(starts_.size()); }
  /// Line `index`; throws std::out_of_range naming the index past the end.
  std::string_view At(int64_t index) const;

 private:
  std::string bytes_;
  std::vector<size_t> starts_;
  std::vector<size_t> lengths_;
};

}  // namespace morvel
