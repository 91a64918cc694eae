/*
 * Checks how SpellEvent turns a run of pattern lines into LilyPond text. Each case seeds a
 * ConversionState through StateAt, calls SpellEvent and compares the text, and in places the state
 * left behind. That state matters because pitch and duration are both written relative to the
 * previous event: PreviousPitch decides the octave mark, LastDuration whether a duration may be
 * left out.
 */
#include "notation/duration_spelling.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

// The default `previous` lies an octave below the C-4 most cases spell, so the first note shows an
// octave mark ("c'"); with "C-4" it is a plain "c".
ConversionState StateAt(int32_t lineValue, bool dotted,
                        const char* previous = "C-3") {
  ConversionState state;
  state.Settings.LineNoteValue = lineValue;
  state.Settings.DottedNotes = dotted;
  state.Cursor.PreviousPitch = previous;
  return state;
}

// Lines are sixteenths. Dots add halves down to the line value, so 7 = 4+2+1 gives "4..". A length
// beyond one such run starts another: 40 is 31 ("1....") + 8 + 1, and without dots 32 is
// 16+8+4+2+1+1, not two whole notes.
TEST(SpellEvent, DecomposesLengthsIntoTiedAndDottedValues) {
  struct Case {
    int32_t lines;
    const char* dotted;
    const char* plain;
  };
  const Case cases[] = {
      {1, "c'16", "c'16"},
      {2, "c'8", "c'8"},
      {3, "c'8.", "c'8~c16"},
      {4, "c'4", "c'4"},
      {5, "c'4~c16", "c'4~c16"},
      {6, "c'4.", "c'4~c8"},
      {7, "c'4..", "c'4~c8~c16"},
      {8, "c'2", "c'2"},
      {9, "c'2~c16", "c'2~c16"},
      {10, "c'2~c8", "c'2~c8"},
      {11, "c'2~c8.", "c'2~c8~c16"},
      {12, "c'2.", "c'2~c4"},
      {13, "c'2.~c16", "c'2~c4~c16"},
      {14, "c'2..", "c'2~c4~c8"},
      {15, "c'2...", "c'2~c4~c8~c16"},
      {16, "c'1", "c'1"},
      {32, "c'1....~c16", "c'1~c2~c4~c8~c16~c16"},
      {40, "c'1....~c2~c16", "c'1~c2~c4~c8~c16~c2~c16"},
  };
  for (const Case& c : cases) {
    for (const bool dotted : {true, false}) {
      // A fresh state for each spelling: the call moves PreviousPitch to C-4, and a second one
      // would lose the octave mark.
      ConversionState state = StateAt(16, dotted);
      EXPECT_EQ(dotted ? c.dotted : c.plain, SpellEvent(state, "C-4", c.lines))
          << c.lines << " lines, dots " << dotted;
    }
  }
}

// The ends of the range: with half-note lines, 3 lines are a whole and a half ("1."), while 3
// lines of 1/128 are "64.".
TEST(SpellEvent, OtherLineValues) {
  struct Case {
    int32_t lineValue;
    int32_t lines;
    bool dotted;
    const char* expected;
  };
  const Case cases[] = {
      {2, 1, true, "c2"},        {2, 3, true, "c1."},
      {2, 3, false, "c1~c2"},    {2, 4, true, "c1.~c2"},
      {2, 4, false, "c1~c2~c2"}, {128, 1, true, "c128"},
      {128, 3, true, "c64."},    {128, 3, false, "c64~c128"},
  };
  for (const Case& c : cases) {
    ConversionState state = StateAt(c.lineValue, c.dotted, "C-4");
    EXPECT_EQ(c.expected, SpellEvent(state, "C-4", c.lines))
        << "1/" << c.lineValue << ", " << c.lines << " lines";
  }
}

// A duration equal to `lastBefore` is dropped, but one of several tied parts is written out, as in
// "c4~c16" after "4". The last part becomes the new LastDuration, and a length of 0 clears it.
// "OFF" beside a note does not make a rest. A repeated chord needs no octave mark, since it is
// measured from its own first note.
TEST(SpellEvent, LeavesOutARepeatedDurationAndClassifies) {
  struct Case {
    const char* text;
    int32_t lines;
    const char* lastBefore;
    const char* previous;
    const char* expected;
    const char* lastAfter;
    bool rest, chord;
  };
  const Case cases[] = {
      {"OFF", 4, "", "C-4", "r4", "4", true, false},
      {"OFF", 4, "4", "C-4", "r", "4", true, false},
      {"C-4OFF", 3, "4", "C-4", "c8.", "8.", false, false},
      // Rests stand side by side: a tie after a rest would bind the next note.
      {"OFFOFF", 5, "8.", "C-4", "r4 r16", "16", true, false},
      {"C-5E-5G-5", 5, "", "C-4", "<c' e g>4~<c e g>16", "16", false, true},
      {"C-5E-5G-5", 6, "", "C-5", "<c e g>4.", "4.", false, true},
      {"C-4", 5, "4", "C-4", "c4~c16", "16", false, false},
      {"D-4", 0, "4", "C-4", "", "", false, false},
      {"---E-4", 2, "", "C-4", "e8", "8", false, false},
  };
  for (const Case& c : cases) {
    ConversionState state = StateAt(16, true, c.previous);
    state.Cursor.LastDuration = c.lastBefore;
    EXPECT_EQ(c.expected, SpellEvent(state, c.text, c.lines)) << c.text;
    EXPECT_EQ(c.lastAfter, state.Cursor.LastDuration) << c.text;
    EXPECT_EQ(c.rest, state.EventIsRest) << c.text;
    EXPECT_EQ(c.chord, state.EventIsChord) << c.text;
    EXPECT_EQ(c.rest ? 1 : 0, state.Statistics.Rests) << c.text;
    EXPECT_EQ(c.rest ? 0 : 1, state.Statistics.SoundingEvents) << c.text;
    EXPECT_EQ(c.chord ? 1 : 0, state.Statistics.ChordEvents) << c.text;
  }
}

TEST(SpellEvent, ABarOfEventsCarriesDurationsOver) {
  ConversionState state = StateAt(16, true, "");
  std::string bar;
  for (const auto& [cell, lines] :
       {std::pair{"C-4", 4}, {"D-4", 4}, {"E-4", 2}, {"F-4", 2}, {"G-4", 4}})
    bar += SpellEvent(state, cell, lines) + " ";
  EXPECT_EQ("c4 d e8 f g4 ", bar);

  // With 32nd lines, 11 = 8 + 3 ends in "16.", which is what LastDuration keeps; the final 3 lines
  // match it and leave just "e".
  ConversionState fine = StateAt(32, true, "C-4");
  EXPECT_EQ("c4~c16.", SpellEvent(fine, "C-4", 11));
  EXPECT_EQ("d4~d16.", SpellEvent(fine, "D-4", 11));
  EXPECT_EQ("e", SpellEvent(fine, "E-4", 3));
}

TEST(SpellEvent, NoteValueThatCannotSpellALengthIsAnError) {
  ConversionState state = StateAt(1024, true, "C-4");
  EXPECT_THROW(SpellEvent(state, "C-4", 3), std::logic_error);
  EXPECT_THROW(SpellEvent(state, "C-4", -1), std::logic_error);
}

}  // namespace
}  // namespace morvel
