// The song document index: where each pattern of the pool begins, how many
// lines it has, and which pattern each sequence entry plays. The document is
// read as text lines, never parsed as XML.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace morvel {

class RunObserver;

inline constexpr std::string_view kSongUnreadableMessage =
    "Error while opening unzipped song-file!";

/// Loads the document at `documentPath` (found regardless of the letter case
/// of its file name) into state.Lines and fills state.Index. A missing
/// document leaves both empty; an unreadable one shows
/// kSongUnreadableMessage. Bad numbers throw std::invalid_argument.
void BuildSongIndex(ConversionState& state, const std::string& documentPath,
                    RunObserver& observer);

/// Fills `index` from `lines` (emptied first).
void IndexSongLines(const SongLines& lines, SongIndex& index);

/// The pattern a sequence entry plays, checked against the pool.
struct PlayedPattern {
  int32_t Pattern = 0;
  int64_t StartLine = 0;
  int64_t LineCount = 0;
};

/// Pattern of sequence entry `entry`; throws std::out_of_range naming the
/// entry when it names a pattern the pool does not hold.
PlayedPattern PatternOfEntry(const SongIndex& index, size_t entry);

/// Line index written in a trimmed "<Line index=..>" line; throws
/// std::invalid_argument quoting the text and naming `lineNumber`.
int32_t RowLineIndex(std::string_view trimmedLine, int64_t lineNumber);

}  // namespace morvel
