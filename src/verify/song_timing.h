// When a played song reaches its moments, and at what tempo its score's
// MIDI must start, from the song's own timing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "music/line_grid.h"
#include "song/song_reading.h"
#include "verify/written_score.h"

namespace morvel {

/// A moment the score must reach at the song's time: a change of speed,
/// or the end.
struct TimingPoint {
  double Quarters = 0;  ///< quarter notes into the score
  double Seconds = 0;   ///< when the song plays it
  std::string Where;    ///< "bar 12", for the report
};

/// The moments a played song's score must reach at the song's time: each
/// change of speed, and the end, where the score marks a tempo.
/// `grid`: how the song's lines map onto the score's units.
std::vector<TimingPoint> SongTiming(const SongReading& model, bool tempoMarked,
                                    const ConversionSettings& settings,
                                    const music::LineGrid& grid);

/// The tempo the score's MIDI must start at, in quarter notes a minute: the
/// song's first line as long in the score's quarters as the song plays it.
std::optional<double> SongQuarterTempo(const SongReading& model,
                                       const WrittenScore& written);

/// How many times longer LilyPond's MIDI plays each note than written: the
/// factor that makes every tempo of the song whole quarters a minute, each
/// its lines a minute in the score's quarters.
int32_t SongMidiScale(const SongReading& model, const WrittenScore& written);

}  // namespace morvel
