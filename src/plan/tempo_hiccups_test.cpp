// Which tempo changes read as a held moment: a slower beat or less that
// comes back to the tempo before it, nothing else.
#include "plan/tempo_hiccups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvel {
namespace {

TEST(MarkTempoHiccups, ASlowerBeatThatComesBackIsAFermata) {
  struct Case {
    const char* Name;
    std::vector<std::pair<int64_t, double>> Changes;  // line, tempo
    // Per change: 'f' a fermata, 'h' not shown, '.' a mark.
    std::string Expected;
  };
  // 4/4 in sixteenths from a tempo of 120: a beat is 4 lines.
  const Case cases[] = {
      {"a beat at 90, then 120 again", {{28, 90}, {32, 120}}, "fh"},
      {"less than a beat", {{30, 90}, {32, 120}}, "fh"},
      {"two beats are a tempo of their own", {{24, 90}, {32, 120}}, ".."},
      {"a faster beat keeps its marks", {{28, 140}, {32, 120}}, ".."},
      {"a slower beat that goes on to another tempo",
       {{28, 90}, {32, 100}},
       ".."},
      {"a slower beat at the end goes on", {{28, 90}}, "."},
      {"two hiccups in a row",
       {{12, 90}, {16, 120}, {28, 60}, {32, 120}},
       "fhfh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReadablePlan plan;
    plan.BeatsPerMinute = 120;
    for (const auto& [line, tempo] : c.Changes)
      plan.TempoChanges.push_back({line, music::Tempo{4, tempo, true}});
    MarkTempoHiccups(4, 16, plan);
    std::string marks;
    for (const music::LineTempo& change : plan.TempoChanges)
      marks += change.Speed.Fermata ? 'f' : change.Speed.Shown ? '.' : 'h';
    EXPECT_EQ(marks, c.Expected);
  }
}

}  // namespace
}  // namespace morvel
