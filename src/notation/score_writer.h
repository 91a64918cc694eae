// The default LilyPond score written from the score model: header, one voice
// per converted track (bars, ties, durations, relative pitches), and the
// closing staff group, score and MIDI blocks.
#pragma once

#include "notation/conversion_state.h"
#include "notation/score_document.h"
#include "song/song_reading.h"

namespace morvel {

class ScoreFile;

/// Writes the whole score to `file` and flushes it; counts into
/// state.Statistics. Throws on a write failure or a malformed document.
void WriteScore(ConversionState& state, const SongReading& model,
                const ScoreDate& date, ScoreFile& file);

/// Writes one voice: its opening, its bars and its closing lines.
void WriteVoice(ConversionState& state, const SongReading& model,
                const VoiceModel& voice, ScoreFile& file);

}  // namespace morvel
