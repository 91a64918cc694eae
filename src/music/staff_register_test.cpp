/*
 * Checks the clef and bracket planned for each bar against one line of text per case. Registers
 * turns a short list of lowest and highest steps into the planner's input, runs PlanRegisters and
 * writes its answer as words such as "bass+1", one for each bar that holds heads. The cases share
 * no state, so one can be added or moved without touching the others.
 */
#include "music/staff_register.h"

#include <gtest/gtest.h>

#include <string>

#include "music/clef.h"

namespace morvel::music {
namespace {

// Steps: the treble staff is E-4 (30) to F-5 (38), two ledger lines reach
// A-3 (26) and C-6 (42); the bass staff is G-2 (18) to A-3 (26), two
// ledger lines reach B-1 (14) and E-4 (30).
struct Bar {
  int32_t Low, High;
  int64_t Number = -1;  // -1: the one after the bar before
};

std::string Registers(const std::vector<Bar>& bars, const char* clef,
                      bool clefChanges) {
  std::vector<BarSteps> steps;
  int64_t number = 0;
  for (const Bar& bar : bars) {
    BarSteps one;
    // A given number leaves a gap that stands for bars without heads, and counting goes on from
    // it: after a bar numbered 5, one with -1 becomes 6. PlanRegisters measures a passage by these
    // numbers, not by entries in the list.
    one.Number = bar.Number >= 0 ? bar.Number : number;
    number = one.Number + 1;
    one.Start = 16 * one.Number;
    AddHead(one, bar.Low);
    // The first head sets both Low and High, so a bar with equal steps needs no second.
    if (bar.High != bar.Low) AddHead(one, bar.High);
    steps.push_back(one);
  }
  std::string text;
  for (const BarRegister& bar :
       PlanRegisters(steps, ClefNamed(clef), clefChanges)) {
    if (!text.empty()) text += ' ';
    text += NameOfClef(bar.In);
    // Only the plus needs adding, as to_string writes the minus itself; a bar without a bracket
    // shows the clef's name alone.
    if (bar.Ottava > 0) text += '+';
    if (bar.Ottava != 0) text += std::to_string(bar.Ottava);
  }
  return text;
}

TEST(PlanRegisters, ClefsForPassagesAndBracketsForExcursions) {
  struct Case {
    const char* name;
    std::vector<Bar> bars;
    const char* clef;
    bool clefChanges;
    const char* expected;
  };
  // A clef changes when its passage spans kClefBars, 4 bars. In the case with rests, only bars 1
  // and 5 ask for the treble, but 5 - 1 + 1 = 5 is enough. In the low passage of a treble part,
  // the last two bars ask for the treble again but span only 2, so they stay in the bass under
  // 8va. The bar from 24 to 43 spans 19 steps, more than the 16 between 26 and 42, so no bracket
  // can bring both heads near.
  const Case cases[] = {
      {"a bass part that climbs for a phrase changes clef",
       {{20, 22},
        {33, 35},
        {33, 36},
        {34, 35},
        {35, 38},
        {20, 24},
        {20, 22},
        {19, 21},
        {18, 20}},
       "bass",
       true,
       "bass treble treble treble treble bass bass bass bass"},
      {"a short climb stays in the clef under a bracket",
       {{20, 22}, {33, 35}, {34, 36}, {20, 24}},
       "bass",
       true,
       "bass bass+1 bass+1 bass"},
      {"a long climb without clef changes keeps its bracket",
       {{20, 22}, {33, 35}, {33, 36}, {34, 35}, {35, 37}, {20, 24}},
       "bass",
       false,
       "bass bass+1 bass+1 bass+1 bass+1 bass"},
      {"the bracket ends as soon as the notes come back",
       {{44, 46}, {44, 47}, {36, 38}, {44, 46}},
       "treble",
       true,
       "treble+1 treble+1 treble treble+1"},
      {"notes within two ledger lines take no bracket",
       {{40, 41}, {41, 42}, {40, 42}},
       "treble",
       true,
       "treble treble treble"},
      {"a lone head on the third ledger line takes one",
       {{36, 36}, {43, 43}, {36, 36}},
       "treble",
       true,
       "treble treble+1 treble"},
      {"a bar a bracket cannot bring near takes none",
       {{36, 36}, {24, 43}, {36, 36}},
       "treble",
       true,
       "treble treble treble"},
      {"two bars just off the staff share one",
       {{36, 36}, {43, 43}, {43, 43}, {36, 36}},
       "treble",
       true,
       "treble treble+1 treble+1 treble"},
      {"so do two heads beyond two ledger lines in one bar",
       {{36, 36}, {43, 44}, {36, 36}},
       "treble",
       true,
       "treble treble+1 treble"},
      {"bars that suit both clefs go on in the one in force",
       {{33, 35}, {33, 36}, {34, 35}, {35, 38}, {28, 29}, {28, 30}},
       "bass",
       true,
       "treble treble treble treble treble treble"},
      {"rests between count in the passage's length",
       {{20, 22},
        {33, 35, 1},
        {33, 36, 5},
        {20, 24, 6},
        {20, 22},
        {19, 21},
        {18, 20}},
       "bass",
       true,
       "bass treble treble bass bass bass bass"},
      {"a low passage of a treble part goes into the bass clef",
       {{34, 36}, {18, 22}, {17, 20}, {19, 24}, {18, 25}, {34, 36}, {34, 35}},
       "treble",
       true,
       "treble bass bass bass bass bass+1 bass+1"},
      {"and back when the treble lasts as long",
       {{18, 22},
        {17, 20},
        {19, 24},
        {18, 25},
        {34, 36},
        {34, 35},
        {33, 35},
        {32, 36}},
       "treble",
       true,
       "bass bass bass bass treble treble treble treble"},
      {"far below the bass staff: 8vb",
       {{20, 22}, {8, 10}, {8, 9}, {20, 24}},
       "bass",
       true,
       "bass bass-1 bass-1 bass"},
      {"an octave clef holds",
       {{40, 45}, {33, 35}, {33, 36}, {34, 35}, {35, 38}},
       "treble^8",
       true,
       "treble^8 treble^8 treble^8 treble^8 treble^8"},
  };
  // A mismatch prints the case's name and the loop goes on, so one run shows every case that
  // differs.
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, Registers(c.bars, c.clef, c.clefChanges)) << c.name;
}

}  // namespace
}  // namespace morvel::music
