// The song document index: where each pattern of the pool begins, how many
// lines it has, and which pattern each sequence entry plays. The document is
// read as text lines, never parsed as XML.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "song/song_lines.h"

namespace morvel {

/// Where each pattern starts, how long it is, and the play order.
struct SongIndex {
  std::vector<int32_t> PatternStartLines;
  std::vector<int32_t> PatternLineCounts;
  std::vector<int32_t> SequencePatterns;

  bool operator==(const SongIndex&) const = default;
};

/// Reads the file at `path` into `bytes`, sized once from the file's length;
/// false when it cannot be read.
bool ReadDocumentFile(const std::string& path, std::string& bytes);

/// Fills `index` from `lines` (emptied first); throws SongDocumentError for
/// a number that is no integer.
void IndexSongLines(const SongLines& lines, SongIndex& index);

/// The pattern a sequence entry plays, checked against the pool.
struct PlayedPattern {
  int32_t Pattern = 0;
  int64_t StartLine = 0;
  int64_t LineCount = 0;
};

/// Pattern of sequence entry `entry`; throws SongDocumentError naming the
/// entry when it names a pattern the pool does not hold.
PlayedPattern PatternOfEntry(const SongIndex& index, size_t entry);

/// Line index written in a trimmed "<Line index=..>" line at document line
/// `lineIndex` (from 0); throws SongDocumentError quoting the text.
int32_t RowLineIndex(std::string_view trimmedLine, int64_t lineIndex);

}  // namespace morvel
