/*
 * Fills the cursor's bar text event by event and writes a line whenever the bar is full.
 * ResetVoiceCursor must run first, after the settings are final, because AddEvent relies on its
 * LinesPerBar. AddEvent cuts an event at bar lines, has SpellEvent spell each piece, and passes
 * full bars through CloseBar to WriteBarLine.
 */
#include "notation/measure_writer.h"

#include <stdexcept>

#include "notation/duration_spelling.h"
#include "notation/score_file.h"

namespace morvel {
namespace {

// Clearing LastDuration makes the next bar state its first duration again. PreviousPitch stays, so
// octaves still follow from the note before the bar line.
void CloseBar(ConversionState& state, ScoreFile& file, std::string_view end) {
  VoiceCursor& cursor = state.Cursor;
  cursor.BarText += end;
  WriteBarLine(state, file, cursor.BarText);
  cursor.BarText.clear();
  cursor.BarPosition = 0;
  cursor.LastDuration.clear();
}

void AppendToBar(VoiceCursor& cursor, const std::string& text) {
  if (!cursor.BarText.empty()) cursor.BarText += ' ';
  cursor.BarText += text;
}

}  // namespace

void ResetVoiceCursor(ConversionState& state) {
  VoiceCursor& cursor = state.Cursor;
  cursor.BarText.clear();
  cursor.BarPosition = 0;
  cursor.LinesPerBar = ComputeLinesPerBar(state.Settings);
  cursor.PreviousPitch.clear();
  cursor.LastDuration.clear();
}

void AddEvent(ConversionState& state, ScoreFile& file,
              std::string_view eventText, int64_t lines) {
  VoiceCursor& cursor = state.Cursor;
  // With no lines in a bar, `piece` would be 0 and the loop below would never end.
  if (cursor.LinesPerBar < 1)
    throw std::logic_error("a bar of " + std::to_string(cursor.LinesPerBar) +
                           " pattern lines cannot hold an event");
  if (lines < 0)
    throw std::logic_error("an event cannot last " + std::to_string(lines) +
                           " lines");
  std::string_view text = eventText;
  int64_t remaining = lines;
  // With 16 lines a bar, 40 lines from position 4 split into 12, 16 and a final 12. The strict
  // comparison leaves at least one line for the call after the loop.
  while (cursor.BarPosition + remaining > cursor.LinesPerBar) {
    const int32_t piece = cursor.LinesPerBar - cursor.BarPosition;
    // Must precede the tie choice: SpellEvent sets the EventIsRest and EventIsChord read below.
    AppendToBar(cursor, SpellEvent(state, text, piece));
    // A tie after a rest would bind the next note: a rest piece just ends.
    const bool tied = state.Settings.TieNotes && !state.EventIsRest;
    CloseBar(state, file, tied ? "~ |" : " |");
    remaining -= piece;
    if (!state.Settings.TieNotes)
      text = kRestMarker;
    else if (tied)
      ++(state.EventIsChord ? state.Statistics.ChordTies
                            : state.Statistics.NoteTies);
  }
  // Spelled before the position moves: the beat spelling reads where the
  // event starts.
  AppendToBar(cursor, SpellEvent(state, text, static_cast<int32_t>(remaining)));
  cursor.BarPosition += static_cast<int32_t>(remaining);
  // Closing a full bar at once keeps BarPosition below LinesPerBar between calls, so a later
  // `piece` is at least 1.
  if (cursor.BarPosition == cursor.LinesPerBar) CloseBar(state, file, " |");
}

void WriteBarLine(ConversionState& state, ScoreFile& file,
                  std::string_view barText) {
  std::string line = "   ";
  line += barText;
  file.WriteLine(line);
  if (state.CurrentVoice == 1) ++state.Statistics.Bars;
}

// Takes no cursor: an unfinished bar still in BarText is not written here.
void CloseVoice(ScoreFile& file) {
  file.WriteLine("");
  file.WriteLine("}");
}

}  // namespace morvel
