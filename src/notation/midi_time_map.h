// The song's time in a MIDI file: the ticks its lines and delays fall on
// and the tempo map that gives each tick the moment the song plays it.
// A line is a whole number of ticks (256, the delay column's 256ths, where
// the division allows), a quarter note one beat of the song's first lines
// per beat, and the tempo of each stretch is chosen so that the file's
// clock, in whole microseconds a quarter, never drifts from the song's by
// more than a fraction of a millisecond, however long the song plays.
#pragma once

#include <cstdint>
#include <vector>

#include "notation/midi_file.h"
#include "song/playback.h"

namespace morvel {

struct MidiTimeMap {
  int32_t Division = 1024;     ///< ticks to a quarter note
  int32_t TicksPerLine = 256;  ///< a power of two, 256 at most
  std::vector<MidiTempo> Tempos;

  bool operator==(const MidiTimeMap&) const = default;
};

/// The time map of `playback`: its tempo changes (pattern delays among
/// them) up to its last line.
MidiTimeMap MidiTimeMapOf(const Playback& playback);

/// The tick of `played` 256ths of a line from the song's start.
int64_t MidiTickAt(const MidiTimeMap& map, int64_t played);

}  // namespace morvel
