/*
 * Runs tables of note cells through the spelling functions and compares both the text returned and
 * the PreviousPitch left behind, since the next event is spelled from that state. Octave marks
 * follow letter steps, not semitones, so a black key can need different marks as a sharp and as a
 * flat. The last test feeds malformed cells and expects an exception.
 */
#include "notation/pitch_spelling.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

struct PitchCase {
  const char* previous;
  const char* cells;
  const char* sharps;
  const char* flats;
  // PreviousPitch afterwards, in cell form under either spelling: "C#4" stays so when written
  // "des". A chord leaves its first note, not its last.
  const char* after;
};

// G-4 to C#5 is three steps up to c, so "cis" takes no mark, but four up to d, so "des'" takes
// one. Within a chord each note counts from the one before it: in C-4G-4E-5, e' is five steps
// above g.
TEST(SpellPitches, SpellsRelativeToThePreviousPitch) {
  const PitchCase cases[] = {
      {"", "C-4", "c", "c", "C-4"},
      {"C-4", "F-4", "f", "f", "F-4"},
      {"C-4", "G-4", "g'", "g'", "G-4"},
      {"C-4", "G-3", "g", "g", "G-3"},
      {"C-4", "F-3", "f,", "f,", "F-3"},
      {"C-4", "C-5", "c'", "c'", "C-5"},
      {"C-4", "B-5", "b''", "b''", "B-5"},
      {"C-4", "C-2", "c,,", "c,,", "C-2"},
      {"C-4", "C#4", "cis", "des", "C#4"},
      {"G-4", "C#5", "cis", "des'", "C#5"},
      {"B-3", "F#4", "fis'", "ges'", "F#4"},
      {"G-4", "F#3", "fis,", "ges,", "F#3"},
      {"A#3", "C-4", "c", "c", "C-4"},
      {"E-4", "C-4E-4G-4", "<c e g>", "<c e g>", "C-4"},
      {"C-3", "C-4E-4G-4", "<c' e g>", "<c' e g>", "C-4"},
      {"C-3", "C-4G-4E-5", "<c' g' e'>", "<c' g' e'>", "C-4"},
      {"C-4", "E-5", "e'", "e'", "E-5"},
      {"D-4", "D#4G#4", "<dis gis>", "<ees as>", "D#4"},
      {"C-4", "C-4C-4", "<c c>", "<c c>", "C-4"},
      {"C-4", "C-4", "c", "c", "C-4"},
      // Octave 9 counts like the others; E# and B# in flats are F and C.
      {"C-0", "B-9", "b''''''''''", "b''''''''''", "B-9"},
      {"C-4", "E#4", "eis", "f", "E#4"},
      {"C-4", "B#4", "bis'", "c'", "B#4"},
      {"b-3", "c-4", "c", "c", "c-4"},
  };
  for (const PitchCase& c : cases) {
    for (const bool sharps : {true, false}) {
      // A fresh state for each spelling, as the call moves PreviousPitch.
      ConversionState state;
      state.Settings.SharpAccidentals = sharps;
      state.Cursor.PreviousPitch = c.previous;
      EXPECT_EQ(sharps ? c.sharps : c.flats, SpellPitches(state, c.cells))
          << c.previous << " -> " << c.cells << (sharps ? " sharps" : " flats");
      EXPECT_EQ(c.after, state.Cursor.PreviousPitch) << c.cells;
    }
  }
}

// Up to three steps either way need no mark; the fourth adds one and each seven more another: C-4
// to G-5 is eleven steps, two marks.
TEST(SpellOctaveMarks, AddsAMarkForEverySevenSteps) {
  struct Case {
    const char* previous;
    const char* current;
    const char* marks;
  };
  const Case cases[] = {
      {"C-4", "F-4", ""},   {"C-4", "G-4", "'"},  {"C-4", "D-5", "'"},
      {"C-4", "G-5", "''"}, {"C-4", "G-3", ""},   {"C-4", "F-3", ","},
      {"C-4", "G-2", ","},  {"C-4", "F-2", ",,"}, {"C-0", "C-9", "'''''''''"},
      {"", "B-9", ""},
  };
  for (const Case& c : cases) {
    ConversionState state;
    EXPECT_EQ(c.marks, SpellOctaveMarks(state, c.previous, c.current))
        << c.previous << " -> " << c.current;
    EXPECT_EQ(c.current, state.Cursor.PreviousPitch);
  }
}

TEST(SpellPitches, RefusesTextThatIsNoNoteCell) {
  // "C-4C" begins with a valid note, yet its incomplete rest makes the whole text refused.
  for (const char* cells : {"</N", "H-4", "C-x", "C", "C-4C"}) {
    ConversionState state;
    state.Cursor.PreviousPitch = "C-4";
    EXPECT_THROW(SpellPitches(state, cells), std::invalid_argument) << cells;
  }
}

}  // namespace
}  // namespace morvel
