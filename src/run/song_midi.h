// The song as MIDI: a Standard MIDI File written straight from the song's
// playback reading, no notation in between. A track per part of the
// readable plan, named as the part; the conductor track holds the song's
// tempo map, exact to its lines and delays; each note lasts as the song
// plays it, at the velocity of its volume column, on the part's channel
// with its instrument's General MIDI program, drums on channel 10 at the
// General MIDI keys of their kit pieces.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/statistics.h"
#include "music/score_plan.h"
#include "song/song_reading.h"

namespace morvel {

/// The velocity, 1 to 127, of a note at volume `level` (0x80 full, kNone
/// blank: full); 0 for a note the song sounds at no volume.
int MidiVelocity(int16_t level);

/// The MIDI key of a pitched note of song key `key` ("C-4" is 48, sounded
/// as middle C, 60), `octaves` octaves up, moved by whole octaves into
/// MIDI's keys.
int PitchedMidiKey(int key, int octaves);

/// Writes `model` as it plays (its Plays; std::logic_error without them)
/// with the parts of `plan` to `out`, named `outName` in error texts;
/// `settings` give the meter. Adds a note to `notes` for each part that
/// plays with another part's sound, MIDI's channels being spent. Returns
/// its counters: parts, notes and bars.
ConversionStatistics WriteSongMidi(const SongReading& model,
                                   const ReadablePlan& plan,
                                   const ConversionSettings& settings,
                                   std::ostream& out,
                                   const std::string& outName,
                                   std::vector<std::string>& notes);

}  // namespace morvel
