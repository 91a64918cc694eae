// The one error for a malformed song document: it names the document line
// (counted from 1) and what is wrong there, quoting at most a short piece of
// the line's text so that a damaged megabyte-long line stays readable.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvel {

class SongDocumentError : public std::runtime_error {
 public:
  /// `lineIndex` counts from 0 as the line tables do; the text counts from 1.
  SongDocumentError(int64_t lineIndex, std::string_view problem);
  /// An error that belongs to no single line (the end of the song, say).
  explicit SongDocumentError(std::string_view problem);

  /// The 1-based document line, or 0 when the error names none.
  int64_t Line() const { return line_; }

 private:
  int64_t line_ = 0;
};

/// `text` in double quotes, cut after 64 bytes with its full size named.
std::string QuoteForError(std::string_view text);

}  // namespace morvel
