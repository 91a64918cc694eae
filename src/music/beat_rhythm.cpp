#include "music/beat_rhythm.h"

#include <algorithm>

#include "music/note_values.h"

namespace morvel {
namespace {

// SingleDuration without spelling the duration: the rules below ask it for
// every candidate length of every event.
bool IsSingleValue(int32_t lines, int32_t lineValue) {
  return music::SingleValue(lines, lineValue).has_value();
}

// Splits a length that is no single value into the fewest values, largest
// first, so that each part starts where the one before it ends.
void AppendValues(std::vector<int32_t>& pieces, int32_t length,
                  int32_t lineValue) {
  while (length > 0) {
    int32_t take = length;
    while (take > 0 && !IsSingleValue(take, lineValue)) --take;
    if (take == 0) take = 1;  // one line is always a value
    pieces.push_back(take);
    length -= take;
  }
}

// Whether a note of `length` lines from beat-aligned `position` may stand
// as one value: it must not cross a group line, except the half note on
// beat 2 of 4/4; a whole bar or a whole group always may.
bool NoteSpanShowsTheBeat(const Meter& meter, int32_t position, int32_t length,
                          int32_t remaining) {
  const int32_t end = position + length;
  const int32_t group = meter.LinesPerGroup;
  // From the bar's first beat any value shows the beat (c2. in 4/4).
  if (position == 0) return true;
  const bool insideGroup = position / group == (end - 1) / group;
  if (insideGroup) {
    // Within a group: from its first beat, one beat long, or up to its end
    // (c4 c2 in 3/4).
    return position % group == 0 || length <= meter.LinesPerBeat ||
           end % group == 0;
  }
  // The syncopated half note "c4 c2 c4": beats 2 and 3 of a bar of two
  // groups of two, the whole note; a longer one is tied at the middle.
  return group == 2 * meter.LinesPerBeat && !meter.Compound &&
         meter.LinesPerBar == 2 * group && position == meter.LinesPerBeat &&
         length == group && remaining == group;
}

}  // namespace

std::optional<Meter> MeterOf(int32_t numerator, int32_t denominator,
                             int32_t lineValue) {
  if (denominator <= 0 || lineValue % denominator != 0) return std::nullopt;
  Meter meter;
  const int32_t perNote = lineValue / denominator;
  meter.LinesPerBar = numerator * perNote;
  meter.Compound = denominator >= 8 && numerator % 3 == 0 && numerator > 3;
  meter.LinesPerBeat = meter.Compound ? 3 * perNote : perNote;
  const int32_t beats = meter.LinesPerBar / meter.LinesPerBeat;
  // Bars of four beats (and 12/8) read as two halves; others as one group.
  meter.LinesPerGroup = beats == 4 ? meter.LinesPerBar / 2 : meter.LinesPerBar;
  if (meter.LinesPerBeat < 1) return std::nullopt;
  return meter;
}

std::optional<std::string> SingleDuration(int32_t lines, int32_t lineValue) {
  const std::optional<music::NoteValue> value =
      music::SingleValue(lines, lineValue);
  if (!value) return std::nullopt;
  return std::to_string(value->Base) + std::string(value->Dots, '.');
}

std::vector<int32_t> BeatPieces(const Meter& meter, int32_t position,
                                int32_t length, bool rest, int32_t lineValue) {
  std::vector<int32_t> pieces;
  const int32_t beat = meter.LinesPerBeat;
  while (length > 0) {
    const int32_t intoBeat = position % beat;
    if (intoBeat != 0) {
      const int32_t toBeat = beat - intoBeat;
      // The one-beat syncopation "c8 c4 c8": a note from the middle of a
      // simple beat, one beat long, in the same group.
      if (!rest && !meter.Compound && 2 * intoBeat == beat && length == beat &&
          IsSingleValue(beat, lineValue) &&
          position / meter.LinesPerGroup ==
              (position + beat - 1) / meter.LinesPerGroup) {
        pieces.push_back(beat);
        break;
      }
      const int32_t piece = std::min(length, toBeat);
      AppendValues(pieces, piece, lineValue);
      position += piece;
      length -= piece;
      continue;
    }
    // On the beat: the longest span of whole beats (or the whole rest of
    // the event when it ends inside this beat) that may stand as one value.
    int32_t best = 0;
    const int32_t wholeBeats = length / beat;
    for (int32_t beats = wholeBeats; beats >= 1 && best == 0; --beats) {
      const int32_t span = beats * beat;
      if (!IsSingleValue(span, lineValue)) continue;
      // A rest of several beats starts a group and stays inside it.
      const bool restFits =
          (beats == 1 || position % meter.LinesPerGroup == 0) &&
          position / meter.LinesPerGroup ==
              (position + span - 1) / meter.LinesPerGroup;
      const bool fine =
          rest ? restFits : NoteSpanShowsTheBeat(meter, position, span, length);
      if (fine) best = span;
    }
    if (best == 0 && wholeBeats >= 1) best = beat;  // a beat that needs parts
    if (best == 0) {
      // Less than a beat is left: it ends inside this beat.
      AppendValues(pieces, length, lineValue);
      break;
    }
    if (IsSingleValue(best, lineValue))
      pieces.push_back(best);
    else
      AppendValues(pieces, best, lineValue);
    position += best;
    length -= best;
  }
  return pieces;
}

}  // namespace morvel
