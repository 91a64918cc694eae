// How LilyPond's drum mode names each piece of the kit: its own drum names
// ("bd", "sn", "hhc"), and for the lines of sounds without a piece the
// names a readable score defines for them ("perca").
#pragma once

#include <string_view>

#include "music/drum_kit.h"

namespace morvel {

/// The drum mode's name of `piece`.
std::string_view LilyPondDrumName(music::KitPiece piece);

}  // namespace morvel
