/*
 * Writes a score from header to closing blocks, passing every voice through one shared state whose
 * cursor holds the bar being filled.
 */
#include "notation/score_writer.h"

#include "notation/measure_writer.h"
#include "notation/score_file.h"

namespace morvel {

void WriteVoice(ConversionState& state, const SongReading& model,
                const VoiceModel& voice, ScoreFile& file) {
  // WriteScore starts this at 0, so its first voice is 1.
  ++state.CurrentVoice;
  WriteVoiceOpening(state, file, voice.Track);
  ResetVoiceCursor(state);
  WalkVoice(model, voice, [&](std::string_view text, int64_t lines) {
    AddEvent(state, file, text, lines);
  });
  // The walk may end inside a bar; this writes what the cursor still holds.
  if (!state.Cursor.BarText.empty())
    WriteBarLine(state, file, state.Cursor.BarText + " |");
  CloseVoice(file);
}

void WriteScore(ConversionState& state, const SongReading& model,
                const ScoreDate& date, ScoreFile& file) {
  state.CurrentVoice = 0;
  WriteHeaderBlocks(state, file, date);
  for (const VoiceModel& voice : model.Voices)
    WriteVoice(state, model, voice, file);
  WriteScoreBlocks(state, file, model.UsedTrackCount);
  file.Flush();
}

}  // namespace morvel
