// The mixer's volume as the song automates it: each pattern's envelopes of
// a track's or the master's volume ("<Automations>" of a "<PatternTrack>"
// or "<PatternMasterTrack>", device 0, parameter 1), and from them the
// level a track sounds at over the played song. The value a mixer stores
// is its state when the song was saved, not where an envelope starts, so
// it is never read: a track's level before its first envelope is that
// envelope's first point, and after an envelope its last point holds.
#pragma once

#include <cstdint>
#include <vector>

#include "song/playback.h"
#include "song/song_index.h"
#include "song/song_lines.h"

namespace morvel {

/// How an envelope moves between its points.
enum class EnvelopeShape { Points, Linear, Curve };

/// A point of an envelope: a line within its pattern and a gain (1: 0 dB).
struct LevelPoint {
  double Line = 0;
  double Gain = 1;

  bool operator==(const LevelPoint&) const = default;
};

struct VolumeEnvelope {
  int32_t Pattern = 0;  ///< in the pool, from 0
  int32_t Track = 0;    ///< the sequencer track, from 1; 0 the master
  EnvelopeShape Shape = EnvelopeShape::Linear;
  std::vector<LevelPoint> Points;  ///< in line order, at least one

  bool operator==(const VolumeEnvelope&) const = default;
};

/// Every volume envelope of the pool, by pattern, then track.
struct VolumeAutomation {
  std::vector<VolumeEnvelope> Envelopes;

  bool operator==(const VolumeAutomation&) const = default;
};

/// The envelope positions' unit: lines before document version 37, 256ths
/// of a line from it on.
double EnvelopeLinesPerUnit(int32_t documentVersion);

/// The gain of an envelope's value (0 to 1): Renoise's volume runs from
/// silence to +3 dB, so 0.708 is 0 dB.
double GainOfEnvelopeValue(double value);

/// Reads the volume envelopes of `lines`'s pattern pool.
VolumeAutomation ReadVolumeAutomation(const SongLines& lines,
                                      int32_t documentVersion);

/// A stretch of played lines over which the gain moves in a straight line.
struct LevelSpan {
  int64_t Start = 0;
  int64_t End = 0;
  double StartGain = 1;
  double EndGain = 1;

  bool operator==(const LevelSpan&) const = default;
};

/// A level this far under 0 dB or more is heard as silence.
inline constexpr double kSilentDecibels = -60;

/// The decibels of a gain; below kSilentDecibels for silence.
double DecibelsOfGain(double gain);

/// The level of track `track` over the played song, its own volume and
/// the master's together; none where neither is automated.
std::vector<LevelSpan> LevelOfTrack(const VolumeAutomation& automation,
                                    const Playback& playback,
                                    const SongIndex& index, int32_t track);

/// The gain of `spans` at played line `line`; 1 outside them.
double GainAt(const std::vector<LevelSpan>& spans, double line);

/// The level of `spans` at played line `line`; 0 dB outside them.
double DecibelsAt(const std::vector<LevelSpan>& spans, double line);

}  // namespace morvel
