/*
 * Walks the voices once, giving each pitched one an unused channel while any is left and noting it
 * in a table. After that the table is ranked to pick a channel to share, and its count of parts
 * goes up so that later sharers spread out. The result has one entry per voice, drums included.
 */
#include "run/midi_channels.h"

#include <algorithm>
#include <tuple>

#include "music/instruments.h"

namespace morvel {
namespace {

const music::Instrument& InstrumentOf(const ReadableVoice& voice) {
  const music::Instrument* found = music::FindInstrument(voice.Instrument);
  return found != nullptr ? *found : music::DefaultInstrument();
}

struct ChannelUse {
  uint8_t Channel = 0;
  uint8_t Program = 0;
  music::InstrumentFamily Family = music::InstrumentFamily::Keyboard;
  int Parts = 0;
};

// The channel a part of `program` in `family` shares when every channel
// is taken: one of its program's, else of its family's, else the one
// fewest parts play on; of several, the one fewest parts play on.
ChannelUse& SharedChannel(std::vector<ChannelUse>& used, uint8_t program,
                          music::InstrumentFamily family) {
  // Tuples compare left to right: a family match with five parts, (1, 5), beats an unrelated
  // channel with one, (2, 1).
  const auto rank = [&](const ChannelUse& use) {
    return std::tuple(use.Program == program ? 0
                      : use.Family == family ? 1
                                             : 2,
                      use.Parts);
  };
  // The table must not be empty; on a full tie the lowest channel wins.
  return *std::min_element(used.begin(), used.end(),
                           [&](const ChannelUse& a, const ChannelUse& b) {
                             return rank(a) < rank(b);
                           });
}

}  // namespace

uint8_t ProgramOf(const ReadableVoice& voice) {
  // Clamping before the cast keeps 0 from wrapping to 255: 0 and 1 give 0, 128 and above give 127.
  return static_cast<uint8_t>(std::clamp(InstrumentOf(voice).Program, 1, 128) -
                              1);
}

std::vector<MidiChannel> MidiChannelsOf(
    const std::vector<ReadableVoice>& voices) {
  std::vector<MidiChannel> channels;
  std::vector<ChannelUse> used;
  uint8_t next = 0;
  for (const ReadableVoice& voice : voices) {
    if (voice.Drums) {
      channels.push_back({kDrumChannel, std::nullopt, std::nullopt});
      continue;
    }
    const uint8_t program = ProgramOf(voice);
    const music::InstrumentFamily family = InstrumentOf(voice).Family;
    // The ninth pitched voice takes 8, the tenth 10, the fifteenth 15.
    if (next == kDrumChannel) ++next;
    if (next < 16) {
      used.push_back({next, program, family, 1});
      channels.push_back({next++, program, std::nullopt});
      continue;
    }
    ChannelUse& shared = SharedChannel(used, program, family);
    ++shared.Parts;
    // The channel keeps the program of the voice that first took it.
    channels.push_back({shared.Channel, shared.Program,
                        shared.Program == program
                            ? std::nullopt
                            : std::optional<uint8_t>(program)});
  }
  return channels;
}

}  // namespace morvel
