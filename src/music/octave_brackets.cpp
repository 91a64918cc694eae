#include <algorithm>

#include "music/score_build.h"

namespace morvel::music::building {
namespace {

// The event of `events` where an octave bracket may change, and where it
// stands in the bar: the first on a beat that no tie enters, as notation
// programs want a tie's two notes at one written pitch; null when there is
// none.
std::pair<Event*, Fraction> BracketStartAt(std::vector<Event>& events,
                                           int32_t beatType) {
  Fraction at{0, 1};
  for (Event& event : events) {
    if (!event.TiedIn && (at.Numerator * beatType) % at.Denominator == 0)
      return {&event, at};
    // Kept in lowest terms: a bar of many events would overflow else.
    at = Sum(at, event.Length);
  }
  return {nullptr, at};
}

// Whether `at` within `events` falls where a bracket may change: a voice
// that sounds there begins a note there that no tie brings in.
bool OpenForBracket(const VoiceEvents& events, const Fraction& at) {
  Fraction start{0, 1};
  for (const Event& event : events) {
    const Fraction end = Sum(start, event.Length);
    const auto before = [](const Fraction& a, const Fraction& b) {
      return a.Numerator * b.Denominator < b.Numerator * a.Denominator;
    };
    if (before(at, end)) {
      if (event.Notes.empty()) return true;
      return start == at && !event.TiedIn;
    }
    start = end;
  }
  return true;
}

// As BracketStartAt, the earliest point of a staff's voices `voices[first]`
// to `voices[end - 1]` where no other voice of the staff holds a note over
// it or ties one in: a bracket belongs to the staff. A rest there takes it
// as well as a note, so that a bracket ends where the notes come back even
// when they come off the beat; `onBeat`: only on a beat.
Event* BracketStartOf(std::vector<VoiceEvents>& voices, size_t first,
                      size_t end, int32_t beatType, bool onBeat) {
  Event* start = nullptr;
  Fraction earliest{0, 1};
  for (size_t v = first; v < end; ++v) {
    Fraction at{0, 1};
    for (Event& event : voices[v]) {
      const bool later =
          start != nullptr && at.Numerator * earliest.Denominator >=
                                  earliest.Numerator * at.Denominator;
      if (later) break;
      const bool beat = (at.Numerator * beatType) % at.Denominator == 0;
      if (!event.TiedIn && !event.Hidden && (beat || !onBeat) &&
          std::all_of(voices.begin() + static_cast<ptrdiff_t>(first),
                      voices.begin() + static_cast<ptrdiff_t>(end),
                      [&at](const VoiceEvents& other) {
                        return OpenForBracket(other, at);
                      })) {
        start = &event;
        earliest = at;
        break;
      }
      at = Sum(at, event.Length);
    }
  }
  return start;
}

// The event of a staff's voices `voices[first]` to
// `voices[first + count - 1]` where a bracket changes: on a beat where one
// may, else where the bar first allows.
Event* BracketStart(std::vector<VoiceEvents>& voices, size_t first,
                    size_t count, int32_t beatType) {
  const size_t end = std::min(first + count, voices.size());
  if (end == first + 1) return BracketStartAt(voices[first], beatType).first;
  if (Event* start = BracketStartOf(voices, first, end, beatType, true))
    return start;
  return BracketStartOf(voices, first, end, beatType, false);
}

}  // namespace

// Starts or ends an octave bracket with the bar `bar` being closed, and
// changes the clef, as the staff's registers plan them for the bar; a
// bracket changes on a beat that no tie crosses. A bar the registers do
// not name (silent, or held by a tie) keeps what is in force.
// `first`: the staff's first voice in `bar`, which holds its brackets.
void BracketBar(PartBuild& build, size_t first, std::vector<VoiceEvents>& bar) {
  const size_t staff = first / build.StaffVoices;
  if (!build.Part.Ottavas || staff >= build.Part.Registers.size()) return;
  const std::vector<BarRegister>& registers = build.Part.Registers[staff];
  Lane& lane = build.Lanes[first];
  while (lane.NextRegister < registers.size() &&
         registers[lane.NextRegister].Start < build.HeldStart)
    ++lane.NextRegister;
  if (lane.NextRegister == registers.size() ||
      registers[lane.NextRegister].Start != build.HeldStart)
    return;
  const BarRegister& planned = registers[lane.NextRegister];
  if (staff == 0 && planned.In != build.ClefInForce) {
    build.ClefInForce = planned.In;
    build.NewClef = planned.In;
  }
  if (planned.Ottava == lane.Ottava) return;
  Event* start =
      BracketStart(bar, first, build.StaffVoices, build.Of.Time.BeatType);
  if (start == nullptr) return;
  start->Ottava = planned.Ottava;
  lane.Ottava = planned.Ottava;
}

}  // namespace morvel::music::building
