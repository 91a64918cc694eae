/*
 * Rewrites a bar's events in place, in one pass that pairs each note with the rest after it. A
 * running position in units tells where each event starts, which decides whether the doubled value
 * may stand there. The note takes its added time from that rest, so the bar's total length stays
 * the same.
 */
#include "music/short_notes.h"

#include <algorithm>

namespace morvel::music {
namespace {

// `length` in units of 1/`unitValue`; -1 where it is no whole number.
int64_t UnitsOf(const Fraction& length, int32_t unitValue) {
  // With a unit value of 16, a length of 1/8 gives 2, while 1/12 gives -1 because 16/12 is not
  // whole.
  const int64_t scaled = length.Numerator * unitValue;
  return scaled % length.Denominator == 0 ? scaled / length.Denominator : -1;
}

bool PlainNote(const Event& event) {
  return !event.Notes.empty() && !event.TiedIn && !event.TiedOut &&
         !event.Staccato && event.Values.size() == 1 &&
         std::none_of(event.Notes.begin(), event.Notes.end(),
                      [](const Note& note) {
                        return note.Ends || note.Drum != nullptr;
                      });
}

// The rest may be erased or start later, so one that carries a mark, a bracket or a wedge end is
// left alone.
bool PlainRest(const Event& event) {
  return event.Notes.empty() && !event.Hidden && !event.Mark && !event.Ottava &&
         !event.WedgeStarts && !event.WedgeEnds;
}

}  // namespace

void SpellShortNotes(VoiceEvents& events, int32_t unitValue,
                     const TimeSignature& time, GridSpeller& speller) {
  // The longest doubled value: a quarter, or the beat when it is shorter.
  const int64_t longest =
      std::min<int64_t>(unitValue / 4, unitValue / std::max(1, time.BeatType));
  int64_t position = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    Event& note = events[i];
    const int64_t units = UnitsOf(note.Length, unitValue);
    const int64_t at = position;
    position += std::max<int64_t>(units, 0);
    // In 4/4 with sixteenth units, a note of 1 unit at position 2 passes, but at position 3 it
    // fails, since 3 is no multiple of 2.
    if (units <= 0 || 2 * units > longest || at % (2 * units) != 0 ||
        i + 1 == events.size() || !PlainNote(note) || !PlainRest(events[i + 1]))
      continue;
    Event& rest = events[i + 1];
    const int64_t restUnits = UnitsOf(rest.Length, unitValue);
    if (restUnits < units) continue;
    const std::vector<NoteValue>& doubled = speller.Values(
        static_cast<int32_t>(at), static_cast<int32_t>(2 * units), false);
    if (doubled.size() != 1 || doubled.front().Dots != 0 ||
        doubled.front().Triplet ||
        ValueLength(doubled.front()) != LinesLength(2 * units, unitValue))
      continue;
    note.Values = doubled;
    note.Length = LinesLength(2 * units, unitValue);
    note.Staccato = true;
    // The shortened rest now starts here, and its values are spelled from this position.
    position = at + 2 * units;
    if (restUnits == units) {
      events.erase(events.begin() + static_cast<ptrdiff_t>(i + 1));
      continue;
    }
    rest.Length = LinesLength(restUnits - units, unitValue);
    rest.Values = speller.Values(static_cast<int32_t>(position),
                                 static_cast<int32_t>(restUnits - units), true);
  }
}

}  // namespace morvel::music
