// A drum part's legend: which line and note head of its staff is which
// piece, from the staff's top down, as a drummer reads it before the first
// bar. Each writer spells it.
#pragma once

#include <string>
#include <vector>

#include "music/music_score.h"

namespace morvel::music {

struct DrumPiece;  // music/drum_kit.h

enum class DrumHead { Normal, Cross, Triangle };

struct LegendLine {
  const DrumPiece* Piece = nullptr;
  DrumHead Head = DrumHead::Normal;
  std::string Title;  ///< "Closed Hi-Hat", or a sound's name
  std::string Place;  ///< "top line", "space above", "ledger line above"...
};

/// The head a note of `piece` is written with.
DrumHead HeadOf(const DrumPiece& piece);

/// Where `piece` stands on a five-line staff, in words.
std::string PlaceOf(const DrumPiece& piece);

/// The legend of a percussion part: one line per piece it may strike.
std::vector<LegendLine> DrumLegend(const Part& part);

}  // namespace morvel::music
