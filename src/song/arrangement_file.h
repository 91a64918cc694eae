// The arrangement file beside a song: where it is, and reading it from disk.
#pragma once

#include <optional>
#include <string>

#include "song/arrangement.h"

namespace morvel {

/// The arrangement file that belongs to the song at `songPath`: its ending
/// replaced, as the score's is, by ".arrangement.toml" ("dir/Song.xrns"
/// gives "dir/Song.arrangement.toml").
std::string ArrangementPathFor(const std::string& songPath);

/// The arrangement in the file at `path`; none when no file is there.
/// Throws ArrangementError naming the file when it cannot be read, is no
/// regular file, holds more than kMaxArrangementBytes, or is not a valid
/// arrangement (see ReadArrangement).
std::optional<Arrangement> LoadArrangement(const std::string& path);

}  // namespace morvel
