/*
 * Builds the text of malformed-document errors and the shortened quotations that can go into them.
 */
#include "core/song_document_error.h"

namespace morvel {

SongDocumentError::SongDocumentError(int64_t lineIndex,
                                     std::string_view problem)
    : std::runtime_error("malformed song document, line " +
                         std::to_string(lineIndex + 1) + ": " +
                         std::string(problem)),
      line_(lineIndex + 1) {}

// Leaves line_ at 0, which stays distinct from a real line because index 0 is stored as 1.
SongDocumentError::SongDocumentError(std::string_view problem)
    : std::runtime_error("malformed song document: " + std::string(problem)) {}

std::string QuoteForError(std::string_view text) {
  constexpr size_t kQuoteLimit = 64;
  std::string quoted(1, '"');
  quoted.append(text.substr(0, kQuoteLimit)).push_back('"');
  // A text of exactly 64 bytes stays whole; one of 65 ends in "... (65 bytes)".
  if (text.size() > kQuoteLimit)
    quoted.append("... (")
        .append(std::to_string(text.size()))
        .append(" bytes)");
  return quoted;
}

}  // namespace morvel
