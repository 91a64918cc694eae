#include "music/staff_reading.h"

#include <gtest/gtest.h>

#include "music/clef.h"

namespace morvel::music {
namespace {

// LilyPond's staff positions: the middle line 0, a space or line a step.
TEST(StaffReading, PlacesHeadsAsLilyPondDoes) {
  struct Case {
    const char* clef;
    Pitch pitch;
    int32_t ottava, position;
  };
  const Case cases[] = {
      {"treble", {6, 0, 4}, 0, 0},    // B4 on the middle line
      {"bass", {1, 0, 3}, 0, 0},      // D3
      {"treble", {5, 0, 3}, 0, -8},   // A3: two ledger lines below
      {"treble", {0, 0, 6}, 0, 8},    // C6: two above
      {"treble^8", {6, 0, 5}, 0, 0},  // an octave clef: B5 in the middle
      {"bass_8", {1, 0, 2}, 0, 0},
      {"treble", {6, 0, 5}, 1, 0},  // B5 under 8va
      {"bass", {1, 0, 2}, -1, 0},   // D2 under 8vb
      {"alto", {0, 0, 4}, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.position, StaffPosition(c.pitch, ClefNamed(c.clef), c.ottava))
        << c.clef << " step " << c.pitch.Step << " octave " << c.pitch.Octave;
  EXPECT_EQ(60, KeyOf({0, 0, 4}));
  EXPECT_EQ(70, KeyOf({6, -1, 4}));
}

Event Chord(std::vector<Pitch> pitches, std::optional<int32_t> ottava = {}) {
  Event event;
  for (const Pitch& pitch : pitches) event.Notes.push_back({pitch});
  event.Length = {1, 1};
  event.Ottava = ottava;
  return event;
}

// A bar a bracket starts in counts its notes under the bracket from where
// it starts; a bracket held long over notes that fit the staff is counted,
// one that holds notes off the staff is not.
TEST(StaffReading, CountsHeadsChordsAndNeedlessBrackets) {
  Part part;
  part.StartClef = ClefNamed("treble");
  PartReading reading = StartReading(part);
  Measure measure;
  measure.Voices = {{Chord({{0, 0, 7}}, 1)}};  // C7 under 8va: near
  ReadMeasure(reading, measure);
  measure.Voices = {{Chord({{0, 0, 5}, {2, 0, 6}})}};  // C5 E6: 16 semitones
  for (int bar = 0; bar < 9; ++bar) ReadMeasure(reading, measure);
  measure.Voices = {{Chord({{0, 0, 5}}, 0)}};
  ReadMeasure(reading, measure);
  // Nine bars more in a bracket that no note needs.
  measure.Voices = {{Chord({{0, 0, 5}}, 1)}};
  ReadMeasure(reading, measure);
  measure.Voices = {{Chord({{0, 0, 5}})}};
  for (int bar = 0; bar < 9; ++bar) ReadMeasure(reading, measure);
  FinishReading(reading);
  const StaffReading& staff = reading.Staves.front();
  EXPECT_EQ(1 + 18 + 1 + 1 + 9, staff.Heads);
  // C5 under 8va is C4, one ledger line below; C5 E6 under it is fine too.
  EXPECT_EQ(staff.Heads, staff.NearHeads);
  EXPECT_EQ(16, staff.WidestChord);
  EXPECT_EQ(1, staff.NeedlessBrackets);
  EXPECT_FALSE(staff.OctaveClef);
}

}  // namespace
}  // namespace morvel::music
