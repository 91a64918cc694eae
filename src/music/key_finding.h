// Key finding: the key signature, major or minor, that a song's notes fit
// best, for a readable score whose user chose none.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "music/music_score.h"

namespace morvel::music {

/// How much each pitch class (0 is C) sounds in a song's pitched parts.
struct PitchClassUse {
  std::array<int64_t, 12> Lines{};  ///< pattern lines it sounds for
  std::array<int64_t, 12> Heads{};  ///< notes that strike it
};

/// The key whose profile correlates best with the durations of `use`
/// (Krumhansl and Kessler's key profiles), among the keys whose signature
/// leaves at most half a point more of the note heads needing an accidental
/// than the fewest any signature allows. Tonics are spelled with the fewer
/// accidentals, sharps on a tie. None when `use` holds no note.
std::optional<Key> FindKey(const PitchClassUse& use);

}  // namespace morvel::music
