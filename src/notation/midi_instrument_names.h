// The names LilyPond's midiInstrument knows for General MIDI's programs, as
// its notation manual lists them ("MIDI instruments").
#pragma once

#include <cstdint>
#include <string_view>

namespace morvel {

/// LilyPond's name of General MIDI program `program` (1 to 128): 34 is
/// "electric bass (finger)"; a program outside that range is the piano's.
std::string_view LilyPondMidiInstrument(int32_t program);

}  // namespace morvel
