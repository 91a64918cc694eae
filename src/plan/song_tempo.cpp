/*
 * Turns the song's optional tempo into a whole number, falling back to a default with a note when
 * it cannot be played.
 */
#include "plan/song_tempo.h"

#include <cmath>

namespace morvel {

std::optional<int32_t> SongTempo(const SongData& song,
                                 std::vector<std::string>& notes) {
  if (!song.BeatsPerMinute) return std::nullopt;
  const double tempo = *song.BeatsPerMinute;
  // Tested before rounding, since lround has no defined result for NaN; 120.5 becomes 121.
  if (IsPlayedTempo(tempo)) return static_cast<int32_t>(std::lround(tempo));
  notes.push_back("the song's tempo " + std::string(song.BeatsPerMinuteText) +
                  " is outside the " + std::to_string(kLowestSongTempo) +
                  " to " + std::to_string(kHighestSongTempo) +
                  " beats a minute Renoise plays; written as " +
                  std::to_string(kDefaultSongTempo));
  return kDefaultSongTempo;
}

}  // namespace morvel
