// The tempo a readable score opens with, as Renoise plays the song's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "song/song_data.h"

namespace morvel {

/// The song's tempo in whole beats a minute, none when it names none; a
/// value Renoise does not play (not a number, out of range, see
/// IsPlayedTempo) is replaced by Renoise's default, with a note saying so.
std::optional<int32_t> SongTempo(const SongData& song,
                                 std::vector<std::string>& notes);

}  // namespace morvel
