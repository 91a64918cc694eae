// Track usage analysis: the highest track that holds a note in the played
// patterns (UsedTrackCount) and the number of voices the score will have.
#pragma once

#include <cstdint>
#include <vector>

#include "core/settings.h"
#include "song/song_index.h"
#include "song/song_lines.h"

namespace morvel {

struct TrackUsage {
  /// Highest track with a note, at most kMaxTracks; 0 when none of the
  /// first kMaxTracks has one.
  int32_t UsedTrackCount = 0;
  int32_t Voices = 0;        ///< tracks up to it that are converted
  int32_t HighestTrack = 0;  ///< highest track with a note, of any number
  std::vector<int32_t> LaterTracks;  ///< those after kMaxTracks with a note
};

/// Throws SongDocumentError for a malformed pattern.
TrackUsage AnalyseTrackUsage(const SongLines& lines, const SongIndex& index,
                             const TrackSettings& tracks);

}  // namespace morvel
