// Track usage analysis: the highest track that holds a note in the played
// patterns (UsedTrackCount) and the number of voices the score will have.
#pragma once

#include <cstdint>

#include "core/settings.h"
#include "song/song_index.h"
#include "song/song_lines.h"

namespace morvel {

struct TrackUsage {
  int32_t UsedTrackCount = 0;  ///< highest track with a note, at most 16
  int32_t Voices = 0;          ///< tracks up to it that are converted
};

/// Throws SongDocumentError for a malformed pattern.
TrackUsage AnalyseTrackUsage(const SongLines& lines, const SongIndex& index,
                             const TrackSettings& tracks);

}  // namespace morvel
