// Drums told by name: whether a track or instrument name says drums (which
// piece it asks for is music/kit_piece_names.h's to tell).
#pragma once

#include <string_view>

namespace morvel {

/// Whether `name` names a drum or percussion sound ("Kick", "4-Hihat",
/// "TranceBD055", "drums (k s t)"), in any letter case.
bool SaysDrums(std::string_view name);

}  // namespace morvel
