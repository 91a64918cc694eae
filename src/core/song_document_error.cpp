/*
 * Builds the error texts for a malformed song document, with or without a line number.
 */
#include "core/song_document_error.h"

namespace morvel {

SongDocumentError::SongDocumentError(int64_t lineIndex,
                                     std::string_view problem)
    : std::runtime_error("malformed song document, line " +
                         std::to_string(lineIndex + 1) + ": " +
                         std::string(problem)),
      line_(lineIndex + 1) {}

// Line() returns 0 here, as line_ keeps its initial value.
SongDocumentError::SongDocumentError(std::string_view problem)
    : std::runtime_error("malformed song document: " + std::string(problem)) {}

std::string QuoteForError(std::string_view text) {
  constexpr size_t kQuoteLimit = 64;
  // Exactly 64 bytes are still quoted whole; at 65 the first 64 appear, followed by "(65 bytes)".
  if (text.size() <= kQuoteLimit) return "\"" + std::string(text) + "\"";
  return "\"" + std::string(text.substr(0, kQuoteLimit)) + "\"... (" +
         std::to_string(text.size()) + " bytes)";
}

}  // namespace morvel
