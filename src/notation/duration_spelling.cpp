/*
 * Turns one song event, its note cells and a length in lines, into LilyPond text with relative
 * pitches, and counts it in the statistics. SpellEvent reduces the event to its sounding cells,
 * has them spelled as pitches, splits the length into note values by beat or by bar, and joins the
 * pieces with ties, or with spaces for a rest. The conversion state carries the last written
 * duration from call to call, so events must be spelled in the order they are written.
 */
#include "notation/duration_spelling.h"

#include <stdexcept>
#include <vector>

#include "music/note_values.h"
#include "notation/pitch_spelling.h"
#include "song/note_cell.h"

namespace morvel {
namespace {

// The note cells of an event, or "OFF" when it holds note-offs only.
std::string EventCells(std::string_view text) {
  if (text.size() <= 3) return std::string(text);
  std::string notes;
  bool hasOff = false;
  for (size_t i = 0; i < text.size(); i += 3) {
    const std::string_view cell = text.substr(i, 3);
    if (cell == kEmptyCell) continue;
    if (cell == kRestMarker)
      hasOff = true;
    else
      notes += cell;
  }
  // Any note outweighs the note-offs: "C-4OFF" gives "C-4", while "---OFF" gives "OFF".
  if (notes.empty() && hasOff) return std::string(kRestMarker);
  return notes;
}

// The pitch text without the octave marks of its first pitch, for the tied
// parts after the first: each written pitch is the next one's reference.
std::string ContinuationPitch(const std::string& pitch) {
  const auto isMark = [](char c) { return c == '\'' || c == ','; };
  // In a chord only the first pitch refers back to the previous chord; the others refer to their
  // neighbour inside it and keep their marks. So "<c' e'>" continues as "<c e'>".
  if (!pitch.empty() && pitch.front() == '<') {
    size_t end = 1;
    while (end < pitch.size() && !isMark(pitch[end]) && pitch[end] != ' ' &&
           pitch[end] != '>')
      ++end;
    size_t marksEnd = end;
    while (marksEnd < pitch.size() && isMark(pitch[marksEnd])) ++marksEnd;
    return pitch.substr(0, end) + pitch.substr(marksEnd);
  }
  size_t end = pitch.size();
  while (end > 0 && isMark(pitch[end - 1])) --end;
  return pitch.substr(0, end);
}

}  // namespace

std::string ValueText(const music::NoteValue& value) {
  return std::to_string(value.Base) + std::string(value.Dots, '.');
}

std::vector<std::string> DurationTokens(int32_t lines, int32_t lineNoteValue,
                                        bool dotted) {
  std::vector<std::string> tokens;
  for (const music::NoteValue& value :
       music::BarValues(lines, lineNoteValue, dotted))
    tokens.push_back(ValueText(value));
  return tokens;
}

std::vector<std::string> BeatTokens(const ConversionSettings& settings,
                                    int32_t position, int32_t lines,
                                    bool rest) {
  std::vector<std::string> tokens;
  for (const music::NoteValue& value : music::BeatValues(
           {settings.TimeSignatureNumerator, settings.TimeSignatureDenominator},
           settings.LineNoteValue, settings.DottedNotes, position, lines, rest))
    tokens.push_back(ValueText(value));
  return tokens;
}

std::string SpellEvent(ConversionState& state, std::string_view eventText,
                       int32_t lines) {
  // Thrown before the state is touched, so a bad length leaves counters and cursor as they were.
  if (lines < 0)
    throw std::logic_error("negative event length " + std::to_string(lines));
  const std::string cells = EventCells(eventText);
  const bool isRest = cells == kRestMarker;
  const std::string pitch = isRest ? "r" : SpellPitches(state, cells);

  ConversionStatistics& statistics = state.Statistics;
  state.EventIsRest = false;
  state.EventIsChord = false;
  if (pitch == "r") {
    ++statistics.Rests;
    state.EventIsRest = true;
  } else {
    ++statistics.SoundingEvents;
  }
  if (!pitch.empty() && pitch.front() == '<') {
    ++statistics.ChordEvents;
    state.EventIsChord = true;
  }

  const ConversionSettings& settings = state.Settings;
  const std::vector<std::string> tokens =
      state.BeatRhythm
          ? BeatTokens(settings, state.Cursor.BarPosition, lines, isRest)
          : DurationTokens(lines, settings.LineNoteValue, settings.DottedNotes);
  std::string& lastDuration = state.Cursor.LastDuration;
  // An event that yields no note value is still counted above but writes nothing. Clearing the
  // last duration makes the next event write its own.
  if (tokens.empty()) {
    lastDuration.clear();
    return {};
  }
  if (tokens.size() == 1) {
    // LilyPond carries a duration on to following notes, so a second quarter in a row needs only
    // its pitch.
    if (tokens.front() == lastDuration) return pitch;
    lastDuration = tokens.front();
    return pitch + tokens.front();
  }
  // A tie after a rest would bind the next note instead: rests stand apart.
  const std::string joint = isRest ? " " : "~";
  // Relative pitches repeat without marks.
  const std::string continuation = ContinuationPitch(pitch);
  // A split event spells out every duration: c' with values 2 and 8 becomes "c'2~c8", a rest "r2
  // r8".
  std::string result = pitch + tokens.front();
  for (size_t i = 1; i < tokens.size(); ++i)
    result += joint + continuation + tokens[i];
  // The last piece's value is the one LilyPond carries into the next event.
  lastDuration = tokens.back();
  return result;
}

}  // namespace morvel
