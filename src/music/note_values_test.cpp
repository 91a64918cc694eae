#include "music/note_values.h"

#include <gtest/gtest.h>

namespace morvel::music {
namespace {

constexpr NoteValue Triplet(int32_t base) { return {base, 0, true}; }

TEST(GridValues, SpellsTripletsWhereTheBinaryValuesDoNotReach) {
  // Units of 1/48 in 4/4: a quarter is 12, a triplet eighth 4.
  struct Case {
    int32_t Position, Units;
    std::vector<NoteValue> Values;
  };
  const Case cases[] = {
      {0, 12, {{4, 0}}},
      {0, 6, {{8, 0}}},
      {0, 18, {{4, 0}, {8, 0}}},
      {0, 4, {Triplet(8)}},
      {0, 8, {Triplet(4)}},
      {0, 2, {Triplet(16)}},
      // Split at each beat, tied: a triplet quarter and eighth.
      {4, 12, {Triplet(4), Triplet(8)}},
      // A whole beat and a third: a quarter and a triplet eighth.
      {0, 16, {{4, 0}, Triplet(8)}},
      // Off the binary grid mid-beat: a sixteenth as a dotted triplet, and
      // seven units as a triplet eighth with two dots.
      {4, 3, {{16, 1, true}}},
      {13, 7, {{8, 2, true}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GridValues({4, 4}, 48, true, true, c.Position, c.Units, false),
              c.Values)
        << c.Units << " units from " << c.Position;
  // Without dots, tied triplets.
  EXPECT_EQ(GridValues({4, 4}, 48, false, true, 13, 7, false),
            (std::vector<NoteValue>{Triplet(8), Triplet(16), Triplet(32)}));
  // A binary grid spells as before.
  EXPECT_EQ(GridValues({4, 4}, 16, true, true, 2, 4, false),
            BeatValues({4, 4}, 16, true, 2, 4, false));
  EXPECT_EQ(GridValues({4, 4}, 16, true, false, 2, 4, false),
            BarValues(4, 16, true));
  EXPECT_EQ(ValueLength(Triplet(8)), (Fraction{1, 12}));
}

TEST(GridSpeller, SpellsEveryShapeAsGridValuesDoesAskedInAnyOrder) {
  struct Grid {
    TimeSignature Time;
    int32_t UnitValue;
    bool Dotted, BeatRhythm;
  };
  const Grid grids[] = {
      {{4, 4}, 16, true, true},
      {{6, 8}, 16, true, true},
      {{4, 4}, 48, true, true},
      {{3, 4}, 16, false, false},
      // Bars longer than the speller's table of short shapes.
      {{4, 4}, 96, true, true},
  };
  for (const Grid& g : grids) {
    GridSpeller speller(g.Time, g.UnitValue, g.Dotted, g.BeatRhythm);
    const int32_t bar = g.UnitValue * g.Time.Beats / g.Time.BeatType;
    // Twice over, rests and notes by turns, so that a shape asked again
    // comes from what the speller kept.
    for (int pass = 0; pass < 2; ++pass)
      for (int32_t at = 0; at < bar; ++at)
        for (int32_t units = 1; at + units <= bar; ++units)
          for (const bool rest : {false, true})
            EXPECT_EQ(speller.Values(at, units, rest),
                      GridValues(g.Time, g.UnitValue, g.Dotted, g.BeatRhythm,
                                 at, units, rest))
                << g.Time.Beats << "/" << g.Time.BeatType << " in 1/"
                << g.UnitValue << ": " << units << " units from " << at
                << (rest ? ", rest" : "") << ", pass " << pass + 1;
  }
}

TEST(TupletBrackets, BracketTheTripletsOfEachBeat) {
  const auto event = [](std::vector<NoteValue> values) {
    Event made;
    made.Values = std::move(values);
    return made;
  };
  const TupletBracket none, starts{true, false}, stops{false, true};
  // Three triplet eighths, a quarter, a triplet quarter tied to a triplet
  // eighth, and two triplet eighths that a sixteenth follows within their
  // beat.
  const VoiceEvents events = {
      event({Triplet(8)}),
      event({Triplet(8)}),
      event({Triplet(8)}),
      event({{4, 0}}),
      event({Triplet(4), Triplet(8)}),
      event({Triplet(8)}),
      event({Triplet(8), {16, 0}}),
  };
  EXPECT_EQ(TupletBrackets(events, 4),
            (std::vector<TupletBracket>{starts, none, stops, none, starts,
                                        stops, starts, stops, none}));
  EXPECT_TRUE(TupletBrackets({event({{4, 0}}), event({{8, 1}})}, 4).empty());
}

}  // namespace
}  // namespace morvel::music
