// Drums told by name: whether a track or instrument name says drums, and
// which piece of the drum kit (music/drum_kit.h) an instrument's name asks
// for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvel {

/// Whether `name` names a drum or percussion sound ("Kick", "4-Hihat",
/// "TranceBD055", "drums (k s t)"), in any letter case.
bool SaysDrums(std::string_view name);

/// The LilyPond drum name that `name` asks for ("bd", "sn", "hhc"...), or
/// empty when the name says no particular drum.
std::string DrumNameFor(std::string_view name);

/// Drum names for instruments whose names say no drum: distinct, in order,
/// none of them a name DrumNameFor gives.
const std::vector<std::string>& NeutralDrumNames();

}  // namespace morvel
