#include "plan/song_tempo.h"

#include <cmath>

namespace morvel {

std::optional<int32_t> SongTempo(const SongData& song,
                                 std::vector<std::string>& notes) {
  if (!song.BeatsPerMinute) return std::nullopt;
  const double tempo = *song.BeatsPerMinute;
  // Written so that NaN fails it too.
  if (tempo >= kMinSongTempo && tempo <= kMaxSongTempo)
    return static_cast<int32_t>(std::lround(tempo));
  notes.push_back("the song's tempo " + std::string(song.BeatsPerMinuteText) +
                  " is outside the 32 to 999 beats a minute Renoise plays;"
                  " written as " +
                  std::to_string(kDefaultSongTempo));
  return kDefaultSongTempo;
}

}  // namespace morvel
