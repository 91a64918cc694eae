/*
 * Replays a part's measures in order to count how its heads, chords and octave brackets read.
 * StartReading sets up the state, ReadMeasure takes one measure at a time, and FinishReading
 * judges brackets still open. Within a measure, the bracket changes of a staff's voices are
 * gathered into one timeline, and each voice then walks it so that ReadChord places its chords
 * under the bracket in force. Clefs, brackets and bar counts carry over between measures.
 */
#include "music/staff_reading.h"

#include <algorithm>
#include <cstdlib>

#include "music/clef.h"
#include "music/note_values.h"
#include "music/ottava.h"

namespace morvel::music {
namespace {

// Two ledger lines: four steps beyond the outer line, which is four from
// the middle one.
constexpr int32_t kNearestOuter = 8;

// Must run while Ottavas still holds the bracket that ends: a 0 there means none was open, and
// nothing is counted. The bar count and flag are reset either way.
void CloseBracket(PartReading& reading, size_t staff) {
  if (reading.Ottavas[staff] != 0 && !reading.BracketNeeded[staff] &&
      reading.BracketBars[staff] > kLongestNeedlessBracket)
    ++reading.Staves[staff].NeedlessBrackets;
  reading.BracketBars[staff] = 0;
  reading.BracketNeeded[staff] = false;
}

// Takes a chord or note written on `staff` into the reading.
void ReadChord(PartReading& reading, size_t staff, const Event& event,
               int32_t measure) {
  StaffReading& read = reading.Staves[staff];
  const Clef& clef = reading.Clefs[staff];
  const int32_t ottava = reading.Ottavas[staff];
  int32_t low = 1000, high = -1000;
  for (const Note& note : event.Notes) {
    ++read.Heads;
    const int32_t position = StaffPosition(note.Sound, clef, ottava);
    if (std::abs(position) <= kNearestOuter)
      ++read.NearHeads;
    else if (read.FarHeads.size() < kFarHeadsKept)
      read.FarHeads.push_back({measure, position});
    // The head is placed again as if no bracket stood. C7 in the treble clef is step 49, 15 above
    // the middle line at 34, so it needs its 8va, under which it lies at 8.
    if (ottava != 0 &&
        std::abs(StaffPosition(note.Sound, clef, 0)) > kNearestOuter)
      reading.BracketNeeded[staff] = true;
    low = std::min(low, KeyOf(note.Sound));
    high = std::max(high, KeyOf(note.Sound));
  }
  read.WidestChord = std::max(read.WidestChord, high - low);
}

}  // namespace

int32_t KeyOf(const Pitch& pitch) {
  static constexpr int32_t kSemitones[] = {0, 2, 4, 5, 7, 9, 11};
  return 12 * (pitch.Octave + 1) + kSemitones[pitch.Step % 7] + pitch.Alter;
}

// The position depends on the letter alone, so the sharp is dropped: key 70 becomes step 5 of
// octave 4, one below the treble's middle line. The key must not be negative, or it would index
// before the table.
bool NearStaff(int32_t key, const Clef& clef) {
  static constexpr int32_t kSteps[] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
  const int32_t octave = key / 12 - 1;
  const Pitch pitch{kSteps[key % 12], 0, octave};
  return std::abs(StaffPosition(pitch, clef, 0)) <= kNearestOuter;
}

int32_t StaffPosition(const Pitch& pitch, const Clef& clef, int32_t ottava) {
  const StaffSteps staff = StaffStepsOf(clef);
  const int32_t step = 7 * pitch.Octave + pitch.Step - 7 * ottava;
  return step - (staff.Low + staff.High) / 2;
}

PartReading StartReading(const Part& part) {
  PartReading reading;
  const auto staves = static_cast<size_t>(StaffCount(part));
  reading.Staves.resize(staves);
  reading.Clefs = {part.StartClef};
  if (staves == 2) reading.Clefs.push_back(part.LowerClef);
  reading.Ottavas.assign(staves, 0);
  reading.BracketBars.assign(staves, 0);
  reading.BracketNeeded.assign(staves, false);
  reading.StaffVoices = std::max(1, part.StaffVoices);
  for (size_t staff = 0; staff < staves; ++staff)
    reading.Staves[staff].OctaveClef = reading.Clefs[staff].OctaveChange != 0;
  return reading;
}

void ReadMeasure(PartReading& reading, const Measure& measure) {
  if (measure.ClefChange) {
    reading.Clefs.front() = *measure.ClefChange;
    if (measure.ClefChange->OctaveChange != 0)
      reading.Staves.front().OctaveClef = true;
  }
  for (size_t staff = 0; staff < reading.Staves.size(); ++staff) {
    // Counts bars that open under a bracket, so the bar in which one starts is left out and the
    // bar whose first event ends it is included.
    if (reading.Ottavas[staff] != 0) ++reading.BracketBars[staff];
    // Brackets change on the staff as a whole: where a voice of it starts
    // or ends one, it holds for every voice from that point.
    std::vector<std::pair<Fraction, int32_t>> changes;
    const auto first = staff * static_cast<size_t>(reading.StaffVoices);
    const size_t end =
        std::min(measure.Voices.size(),
                 first + static_cast<size_t>(reading.StaffVoices));
    const auto before = [](const Fraction& a, const Fraction& b) {
      return a.Numerator * b.Denominator < b.Numerator * a.Denominator;
    };
    for (size_t voice = first; voice < end; ++voice) {
      Fraction at;
      for (const Event& event : measure.Voices[voice]) {
        if (event.Ottava) changes.push_back({at, *event.Ottava});
        at = Sum(at, event.Length);
      }
    }
    // Stable, so changes at the same moment stay in voice order and the last voice's value is the
    // one left in force.
    std::stable_sort(
        changes.begin(), changes.end(),
        [&](const auto& a, const auto& b) { return before(a.first, b.first); });
    const int32_t opening = reading.Ottavas[staff];
    // Each voice replays the same changes from the bracket the bar opened with. Only the first
    // voice closes brackets, or one bracket could be counted once per voice.
    for (size_t voice = first; voice < end; ++voice) {
      Fraction at;
      reading.Ottavas[staff] = opening;
      size_t next = 0;
      for (const Event& event : measure.Voices[voice]) {
        for (; next < changes.size() && !before(at, changes[next].first);
             ++next) {
          if (changes[next].second == reading.Ottavas[staff]) continue;
          if (voice == first) CloseBracket(reading, staff);
          reading.Ottavas[staff] = changes[next].second;
        }
        // A tied head is printed too.
        if (!event.Notes.empty() && event.Notes.front().Drum == nullptr)
          ReadChord(reading, staff, event, measure.Number);
        at = Sum(at, event.Length);
      }
      // Takes in changes after the voice's last onset, such as an 8va another voice starts halfway
      // through this one's whole note. Without this the next bar would open under the wrong
      // bracket.
      for (; next < changes.size(); ++next) {
        if (changes[next].second == reading.Ottavas[staff]) continue;
        if (voice == first) CloseBracket(reading, staff);
        reading.Ottavas[staff] = changes[next].second;
      }
    }
  }
}

void FinishReading(PartReading& reading) {
  for (size_t staff = 0; staff < reading.Staves.size(); ++staff)
    CloseBracket(reading, staff);
}

}  // namespace morvel::music
