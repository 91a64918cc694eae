// The words both readable writers print for what the tracker does to the
// notes, where notation has no sign of its own for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "music/music_score.h"

namespace morvel {

/// Said where a hairpin fades to silence.
inline constexpr std::string_view kAlNiente = "dim. al niente";

/// Whether `plays` shows any words.
inline bool HasPlayingTexts(const music::Playing& plays) {
  return plays.Vibrato || plays.Reversed || plays.Arpeggio;
}

/// The words over a note that `plays` shows: "vib.", "rev.", "arp.".
std::vector<std::string_view> PlayingTexts(const music::Playing& plays);

/// The groove at the score's start: "Swing 20%".
std::string SwingText(int32_t percent);

}  // namespace morvel
