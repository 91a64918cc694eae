#include "notation/duration_spelling.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "notation/beat_rhythm.h"
#include "notation/note_cell.h"
#include "notation/ottava.h"
#include "notation/pitch_spelling.h"

namespace morvel {
namespace {

constexpr std::array<int32_t, 8> kNoteValues = {1, 2, 4, 8, 16, 32, 64, 128};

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
  if (notes.empty() && hasOff) return std::string(kRestMarker);
  return notes;
}

// The pitch text without the octave marks of its first pitch, for the tied
// parts after the first: each written pitch is the next one's reference.
std::string ContinuationPitch(const std::string& pitch) {
  const auto isMark = [](char c) { return c == '\'' || c == ','; };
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

// Each pass takes every value that still fits, largest first; with dots a
// value right after the one taken before it in the same pass lengthens that
// part instead of opening a new one.
std::vector<std::string> DurationTokens(int32_t lines, int32_t lineNoteValue,
                                        bool dotted) {
  std::vector<std::string> tokens;
  int64_t remaining = lines;
  while (remaining != 0) {
    int lastTaken = -1;
    for (int i = 0; i < static_cast<int>(kNoteValues.size()); ++i) {
      const int32_t value = kNoteValues[static_cast<size_t>(i)];
      if (value > lineNoteValue) break;
      const int64_t worth = lineNoteValue / value;
      if (remaining < worth) continue;
      remaining -= worth;
      if (dotted && lastTaken == i - 1 && lastTaken >= 0)
        tokens.back() += '.';
      else
        tokens.push_back(std::to_string(value));
      lastTaken = i;
    }
    if (lastTaken < 0)
      throw std::logic_error(
          "a line value of 1/" + std::to_string(lineNoteValue) +
          " cannot spell a length of " + std::to_string(lines) + " lines");
  }
  return tokens;
}

namespace {

// "\ottava #1 " when the event's pitches need another bracket than the one
// in force (and records it), else nothing.
std::string OttavaChange(ConversionState& state, const std::string& cells) {
  int32_t lowest = 1000, highest = -1000;
  for (size_t at = 0; at + 3 <= cells.size(); at += 3) {
    const int32_t step =
        StepNumber(cells.substr(at, 3), state.Settings.SharpAccidentals) +
        7 * state.OctaveOffset;
    lowest = std::min(lowest, step);
    highest = std::max(highest, step);
  }
  const int32_t wanted = OttavaFor(
      lowest, highest, {state.StaffLowStep, state.StaffHighStep}, state.Ottava);
  if (wanted == state.Ottava) return {};
  state.Ottava = wanted;
  return "\\ottava #" + std::to_string(wanted) + " ";
}

}  // namespace

// Tokens of an event spelled against the meter, starting `position` lines
// into the bar; the bar-only spelling where a beat is no whole number of
// lines.
std::vector<std::string> BeatTokens(const ConversionSettings& settings,
                                    int32_t position, int32_t lines,
                                    bool rest) {
  const std::optional<Meter> meter =
      MeterOf(settings.TimeSignatureNumerator,
              settings.TimeSignatureDenominator, settings.LineNoteValue);
  if (!meter)
    return DurationTokens(lines, settings.LineNoteValue, settings.DottedNotes);
  std::vector<std::string> tokens;
  for (const int32_t piece :
       BeatPieces(*meter, position, lines, rest, settings.LineNoteValue))
    tokens.push_back(*SingleDuration(piece, settings.LineNoteValue));
  return tokens;
}

std::string SpellEvent(ConversionState& state, std::string_view eventText,
                       int32_t lines) {
  if (lines < 0)
    throw std::logic_error("negative event length " + std::to_string(lines));
  const std::string cells = EventCells(eventText);
  const bool isRest = cells == kRestMarker;
  const std::string ottava = state.Ottavas && !isRest &&
                                     state.Pitches == PitchMode::Absolute &&
                                     lines > 0
                                 ? OttavaChange(state, cells)
                                 : std::string();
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
  if (tokens.empty()) {
    lastDuration.clear();
    return {};
  }
  if (tokens.size() == 1) {
    if (tokens.front() == lastDuration) return ottava + pitch;
    lastDuration = tokens.front();
    return ottava + pitch + tokens.front();
  }
  // A tie after a rest would bind the next note instead: rests stand apart.
  const std::string joint = isRest ? " " : "~";
  // Relative pitches repeat without marks; absolute ones and drums stand as
  // they are.
  const std::string continuation =
      state.Pitches == PitchMode::Relative ? ContinuationPitch(pitch) : pitch;
  std::string result = ottava + pitch + tokens.front();
  for (size_t i = 1; i < tokens.size(); ++i)
    result += joint + continuation + tokens[i];
  lastDuration = tokens.back();
  return result;
}

}  // namespace morvel
