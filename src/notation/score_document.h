// The fixed text of the score: header and layout blocks, each voice's
// opening lines, and the staff group, score and MIDI blocks at the end.
#pragma once

#include <string>

#include "notation/conversion_state.h"
#include "song/song_reading.h"

namespace morvel {

class ScoreFile;

/// Date written into the score header.
struct ScoreDate {
  int Year = 0;
  std::string ShortDate;  ///< the regional short date format
};

/// Today's date: the year and the user's regional short date ("%x").
ScoreDate LocalScoreDate();

void WriteHeaderBlocks(const ConversionState& state, ScoreFile& file,
                       const ScoreDate& date);

/// Opening lines of the voice of `track` (1 to 16).
void WriteVoiceOpening(const ConversionState& state, ScoreFile& file,
                       int track);

/// Staff group, score and MIDI blocks for the converted tracks 1..trackCount.
void WriteScoreBlocks(const ConversionState& state, ScoreFile& file,
                      int trackCount);

}  // namespace morvel
