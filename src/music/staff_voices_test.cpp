/*
 * Checks how voices sharing a staff are ordered, merged into chords and rid of the sight of rests
 * after their last note. Quarters builds the bars from short lists of numbers, so a case shows its
 * rhythm and pitches at once. The tables print a case's name on failure, and separate tests cover
 * a range that starts past the first voice and three voices that become one.
 */
#include "music/staff_voices.h"

#include <gtest/gtest.h>

namespace morvel::music {
namespace {

// A voice of quarters: a pitch (7 × octave + step) each, or -1 for a rest.
VoiceEvents Quarters(std::initializer_list<int> steps) {
  VoiceEvents events;
  for (const int step : steps) {
    Event event;
    event.Length = {1, 4};
    event.Values = {NoteValue{4, 0, false}};
    // The number splits into step and octave, so 30 becomes step 2 of octave 4. A negative number
    // adds no note, and the empty Notes make the event a rest.
    if (step >= 0) event.Notes.push_back(Note{{step % 7, 0, step / 7}});
    events.push_back(event);
  }
  return events;
}

TEST(StemOrder, TheHigherLineComesFirstAndAVoiceOfRestsLast) {
  struct Case {
    const char* Name;
    std::vector<VoiceEvents> Voices;
    std::vector<size_t> Order;
  };
  const Case cases[] = {
      {"the second voice above the first",
       {Quarters({28, -1, -1, -1}), Quarters({-1, 35, -1, 35})},
       {1, 0}},
      {"the first above", {Quarters({35}), Quarters({28})}, {0, 1}},
      {"a silent voice left out", {Quarters({28}), {}, Quarters({30})}, {2, 0}},
      {"rests only go last", {Quarters({-1, -1}), Quarters({20})}, {1, 0}},
      {"equal lines keep their order",
       {Quarters({30}), Quarters({30})},
       {0, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.Order, StemOrder(c.Voices, 0, c.Voices.size())) << c.Name;
}

TEST(StemOrder, KeepsToTheStaffAsked) {
  const std::vector<VoiceEvents> voices = {Quarters({40}), Quarters({20}),
                                           Quarters({10}), Quarters({15})};
  // The result holds indices into the whole vector, not offsets from the first voice asked for: 15
  // at index 3 lies above 10 at index 2.
  EXPECT_EQ((std::vector<size_t>{3, 2}), StemOrder(voices, 2, 2));
}

TEST(MergeMovingTogether, VoicesOfOneRhythmBecomeChordsOfOne) {
  const VoiceEvents upper = Quarters({30, -1, 32, 33});
  VoiceEvents tiedIn = Quarters({28, -1, 29, 30});
  tiedIn.front().TiedIn = true;
  VoiceEvents marked = Quarters({28, -1, 29, 30});
  marked[2].Mark = Dynamic::F;
  VoiceEvents shared = Quarters({28, -1, 32, 30});
  struct Case {
    const char* Name;
    VoiceEvents Lower;
    bool Merges;
  };
  const Case cases[] = {
      {"the same values and rests", Quarters({28, -1, 29, 30}), true},
      {"a rest elsewhere", Quarters({28, 29, -1, 30}), false},
      {"other values", Quarters({28, -1, 29}), false},
      {"tied in over the bar line", tiedIn, false},
      {"a mark of its own", marked, false},
      {"a pitch both sound", shared, false},
  };
  for (const Case& c : cases) {
    std::vector<VoiceEvents> voices = {upper, c.Lower};
    MergeMovingTogether(voices, 0, 2);
    // A merged voice is emptied but keeps its place in the vector, so the indices of the others
    // still hold.
    EXPECT_EQ(c.Merges, voices[1].empty()) << c.Name;
    if (!c.Merges) {
      EXPECT_EQ(upper, voices[0]) << c.Name;
      continue;
    }
    ASSERT_EQ(4u, voices[0].size()) << c.Name;
    EXPECT_EQ(2u, voices[0][0].Notes.size()) << c.Name;
    EXPECT_TRUE(voices[0][1].Notes.empty()) << c.Name;
    // Heads taken in go behind those already there: the last event holds 33, then 30.
    EXPECT_EQ(c.Lower[3].Notes.front(), voices[0][3].Notes.back()) << c.Name;
  }
}

TEST(MergeMovingTogether, ThreeVoicesOfOneRhythmAreOne) {
  std::vector<VoiceEvents> voices = {Quarters({30, 31}), Quarters({32, 33}),
                                     Quarters({34, 35})};
  MergeMovingTogether(voices, 0, 3);
  EXPECT_TRUE(voices[1].empty());
  EXPECT_TRUE(voices[2].empty());
  EXPECT_EQ(3u, voices[0][1].Notes.size());
}

TEST(HideTrailingRests, OnlyTheRestsAfterTheLastNoteAreHidden) {
  VoiceEvents events = Quarters({-1, 30, -1, -1});
  HideTrailingRests(events);
  EXPECT_FALSE(events[0].Hidden);
  EXPECT_FALSE(events[1].Hidden);
  EXPECT_TRUE(events[2].Hidden);
  EXPECT_TRUE(events[3].Hidden);
  // A bar that ends with a note has nothing to hide, so its opening rest stays in sight.
  VoiceEvents ends = Quarters({-1, 30});
  HideTrailingRests(ends);
  EXPECT_FALSE(ends[0].Hidden);
}

}  // namespace
}  // namespace morvel::music
