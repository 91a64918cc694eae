// Dynamics of the mixer's level: where a track's (or the master's) volume
// envelope moves it by a few decibels, a hairpin over the notes it moves,
// from the dynamic at its start to the one at its end, or to nothing where
// it fades to silence. They take the place of the marks the notes' own
// levels give within them.
#pragma once

#include <cstdint>
#include <vector>

#include "music/dynamics.h"
#include "song/volume_automation.h"

namespace morvel::music {

/// A stretch over which the level moves one way, and the notes in it.
struct LevelRamp {
  int64_t Start = 0;
  int64_t End = 0;
  double StartGain = 1;
  double EndGain = 1;
  /// The first and last note starting in it, and their levels; -1: none.
  int64_t FirstNote = -1, LastNote = -1;
  int32_t FirstVolume = kFullVolume, LastVolume = kFullVolume;

  bool operator==(const LevelRamp&) const = default;
};

/// A hairpin of the mixer's level, from the first event of a part's first
/// voice that sounds from `Start` on (before `End`) to its first from
/// `End` on, or to the part's end.
struct LevelHairpin {
  int64_t Start = 0;
  int64_t End = 0;
  Wedge Shape = Wedge::Diminuendo;
  bool Niente = false;
  /// Over one note held on (or fading to nothing): it ends with the
  /// note's last tied piece, and a note of one piece takes none.
  bool Held = false;

  bool operator==(const LevelHairpin&) const = default;
};

/// The least a ramp moves the level by to make a hairpin.
inline constexpr double kRampDecibels = 3;
/// The longest a level may hold within a ramp, in lines.
inline constexpr int64_t kHeldLines = 2;

/// The ramps of `spans`: neighbouring spans that move the same way joined,
/// across a level held no longer than kHeldLines; those that move less
/// than kRampDecibels left out.
std::vector<LevelRamp> RampsOf(const std::vector<LevelSpan>& spans);

/// Takes a note of level `volume` starting at `line` into the ramp that
/// holds it; notes come in line order, and `next` keeps where they stand.
void NoteInRamps(std::vector<LevelRamp>& ramps, size_t& next, int64_t line,
                 int32_t volume);

/// Lays `ramps` over `plan`: a mark at the first note of each and at its
/// last for the level there (none where it fades to nothing, or one note
/// holds through it); the marks and hairpins of the notes' own levels
/// within it give way. Returns the ramps' hairpins: to the last note, or
/// to the ramp's end where it fades to nothing (al niente) or one note
/// holds through it.
std::vector<LevelHairpin> OverlayRamps(DynamicsPlan& plan,
                                       const std::vector<LevelRamp>& ramps);

}  // namespace morvel::music
