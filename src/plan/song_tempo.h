// The tempo a readable score opens with, as Renoise plays the song's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "song/song_data.h"

namespace morvel {

/// The tempos Renoise accepts, in beats a minute, and the one a new song
/// of Renoise's has.
inline constexpr double kMinSongTempo = 32;
inline constexpr double kMaxSongTempo = 999;
inline constexpr int32_t kDefaultSongTempo = 125;

/// The song's tempo in whole beats a minute, none when it names none; a
/// value Renoise does not accept (not a number, out of range) is replaced
/// by Renoise's default, with a note saying so.
std::optional<int32_t> SongTempo(const SongData& song,
                                 std::vector<std::string>& notes);

}  // namespace morvel
