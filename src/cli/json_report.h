// --json: every song's outcome and counters as one JSON document.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/song_report.h"

namespace morvel::cli {

/// `text` as a JSON string literal, quotes included. Bytes that are not
/// valid UTF-8 are written as U+FFFD, so the document always parses.
std::string JsonString(std::string_view text);

/// {"songs": [...], "summary": {...}, "exitStatus": N} followed by a line end.
void WriteJsonReport(std::ostream& out, const std::vector<SongReport>& reports);

}  // namespace morvel::cli
