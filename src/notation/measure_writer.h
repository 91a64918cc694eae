// The measure writer: packs one voice's events into bars, splits them at bar
// lines (tied, or continued as rests), and writes one line per bar.
#pragma once

#include <cstdint>
#include <string_view>

#include "notation/conversion_state.h"

namespace morvel {

class ScoreFile;

/// Starts a voice: empty bar, LinesPerBar from the settings, no references.
void ResetVoiceCursor(ConversionState& state);

/// Adds an event of `lines` pattern lines; writes every bar it completes.
/// Throws std::logic_error for a negative length or a bar of no lines.
void AddEvent(ConversionState& state, ScoreFile& file,
              std::string_view eventText, int64_t lines);

/// Writes "   " + `barText`; counts Bars while the first voice is written.
void WriteBarLine(ConversionState& state, ScoreFile& file,
                  std::string_view barText);

/// Ends the voice: an empty line and "}".
void CloseVoice(ScoreFile& file);

}  // namespace morvel
