// The track usage scan read line by line, trimmed line after trimmed line,
// exactly as the rules describe it: slow, but plainly right, so the fuzzer
// can hold the fast scan (which jumps over lines) against it.
#pragma once

#include <cstdint>

#include "song/song_index.h"
#include "song/song_lines.h"

namespace morvel::fuzz {

/// UsedTrackCount as the literal scan finds it (capped at kMaxTracks);
/// throws as the literal scan does.
int32_t LiteralUsedTrackCount(const SongLines& lines, const SongIndex& index);

}  // namespace morvel::fuzz
