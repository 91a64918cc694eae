// The kinds of thing a song does to its notes while they sound (effects,
// the mixer's volume automation, the groove), as the reports count them:
// each kind named once here, with whether a readable score shows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvel {

enum class EffectKind : uint8_t {
  Glide,            ///< slides from the note before, no new attack
  VolumeSlideUp,    ///< swells while it sounds
  VolumeSlideDown,  ///< fades while it sounds
  Cut,              ///< stops (or drops in level) after a few ticks
  Retrigger,        ///< struck again every few ticks
  PitchSlideUp,
  PitchSlideDown,
  Vibrato,
  Backwards,         ///< the sample plays reversed
  Arpeggio,          ///< cycles the note and two above it
  VolumeAutomation,  ///< under a track or master volume envelope
  Groove,            ///< on a line the song's shuffle delays
  SampleOffset,      ///< starts within its sample
  Tremolo,
  Panning,        ///< set, slid or swung in the stereo field
  Volume,         ///< a level set by command rather than the column
  DeviceCommand,  ///< drives a parameter of a track's device
  Other,          ///< any other note or track command
};

inline constexpr size_t kEffectKinds =
    static_cast<size_t>(EffectKind::Other) + 1;

/// Notes counted per kind.
using EffectCounts = std::array<int32_t, kEffectKinds>;

/// The kind's name in a report, plural ("glides", "sample offsets").
std::string_view EffectKindName(EffectKind kind);

/// The kind's key in a JSON report ("glides", "sampleOffsets").
std::string_view EffectKindKey(EffectKind kind);

/// Whether a readable score writes the kind down.
bool ReadableScoreShows(EffectKind kind);

}  // namespace morvel
