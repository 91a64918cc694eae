// The MIDI channel and General MIDI program of each part of a song written
// as MIDI. Drums play on channel 10, General MIDI's percussion, with its
// standard kit. Pitched parts take the other fifteen channels, one each, so
// that no part's note-off ends another's note. Past fifteen pitched parts,
// a part shares the channel of a part of its own program, which sounds as
// it would; else of its instrument family; else the channel fewest parts
// play on, with that channel's sound.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "music/score_plan.h"

namespace morvel {

/// General MIDI's percussion channel (channel 10 counted from 1).
inline constexpr uint8_t kDrumChannel = 9;

struct MidiChannel {
  uint8_t Channel = 0;
  /// The program, 0 to 127, the channel plays; none for drums.
  std::optional<uint8_t> Program;
  /// The part plays with another program's sound, the channels being
  /// spent: the program its instrument asks for, 0 to 127.
  std::optional<uint8_t> Wanted;
};

/// The channel of each voice of `voices`, in their order.
std::vector<MidiChannel> MidiChannelsOf(
    const std::vector<ReadableVoice>& voices);

/// The General MIDI program (0 to 127) of a pitched voice's instrument:
/// the piano where it names none.
uint8_t ProgramOf(const ReadableVoice& voice);

}  // namespace morvel
