/*
 * Checks the two rest predicates with tables of named rows, each table starting from one plain
 * rest that passes. The other rows mostly differ from it in a single field, so a failing name
 * points at the condition that broke.
 */
#include "music/bar_rest.h"

#include <gtest/gtest.h>

namespace morvel::music {
namespace {

TEST(RestsThroughout, OnlyVisibleRestsWithNothingOnThemMakeAWholeBarRest) {
  Event rest;
  rest.Length = {1, 4};
  rest.Values = {NoteValue{4, 0, false}};
  Event hidden = rest;
  hidden.Hidden = true;
  Event bracketed = rest;
  // Zero still counts as a bracket change here: the row using it expects false, so Ottava has to
  // tell a set zero from no value.
  bracketed.Ottava = 0;
  Event note = rest;
  note.Notes.push_back(Note{});
  struct Case {
    const char* Name;
    VoiceEvents Events;
    bool Whole;
  };
  const Case cases[] = {
      {"rests side by side", {rest, rest}, true},
      {"no events", {}, false},
      {"a note among them", {rest, note}, false},
      {"an unseen rest", {rest, hidden}, false},
      {"a bracket ending on a rest", {bracketed, rest}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.Whole, RestsThroughout(c.Events)) << c.Name;
}

// What a run of whole-bar rests would hide keeps a measure out of it, in
// either writer.
TEST(JoinsRestRun, OnlyAPlainWholeBarRestJoins) {
  Measure rest;
  rest.WholeRest = true;
  // Works on a copy of the plain rest, so no row sees another row's change. The rows for a
  // note-bearing bar and for the part's last bar use it too, the latter to show that Last keeps
  // nothing out.
  const auto with = [&rest](auto change) {
    Measure measure = rest;
    change(measure);
    return measure;
  };
  struct Case {
    const char* Name;
    Measure Bar;
    bool Joins;
  };
  const Case cases[] = {
      {"a plain whole-bar rest", rest, true},
      {"the part's last", with([](Measure& m) { m.Last = true; }), true},
      {"one with notes", with([](Measure& m) { m.WholeRest = false; }), false},
      {"a change of meter", with([](Measure& m) {
         m.Time = TimeSignature{3, 4};
       }),
       false},
      {"a tempo", with([](Measure& m) { m.Tempos.push_back({}); }), false},
      {"a rehearsal mark", with([](Measure& m) { m.Rehearsal = "B"; }), false},
      {"a change of clef", with([](Measure& m) { m.ClefChange = Clef{}; }),
       false},
      {"a repeat's start", with([](Measure& m) { m.RepeatStart = 2; }), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Joins, JoinsRestRun(c.Bar)) << c.Name;
}

}  // namespace
}  // namespace morvel::music
