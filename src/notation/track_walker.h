// The track walker: writes the whole score, one voice per converted track,
// turning each track's pattern rows in play order into timed events.
#pragma once

#include <string>

#include "core/settings.h"

namespace morvel {

class ScoreFile;

/// Creates (or replaces) the file at `path` and writes the score into it;
/// throws on a write failure or a malformed song document.
void WriteScoreFile(ConversionState& state, const std::string& path);

/// Writes the score to `file`: header, voices, closing blocks.
void WriteScore(ConversionState& state, ScoreFile& file);

/// Writes the voice of track `track` (opening, bars, closing).
void WriteVoice(ConversionState& state, ScoreFile& file, int track);

}  // namespace morvel
