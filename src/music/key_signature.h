// Key signatures: a key of the key list ("Fis", "Bes", "As") as a tonic and
// mode, and the sharps or flats it shows.
#pragma once

#include <cstdint>
#include <string_view>

#include "music/music_score.h"

namespace morvel::music {

/// The key `name` of the key list in major or minor; std::invalid_argument
/// for another name.
Key KeyNamed(std::string_view name, bool major);

/// The sharps (positive) or flats (negative) of `key`'s signature.
int32_t KeyFifths(const Key& key);

}  // namespace morvel::music
