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

}  // namespace
}  // namespace morvel::music
