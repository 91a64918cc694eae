/*
 * Walks neighbouring pairs of tempo changes once, carrying the tempo in force before each pair,
 * and alters only how they are shown.
 */
#include "plan/tempo_hiccups.h"

#include <vector>

#include "music/line_grid.h"

namespace morvel {
namespace {

// Whether the lines from `from` to `to` last a beat at most.
bool WithinABeat(const ReadablePlan& plan, int64_t from, int64_t to,
                 int32_t beatType, int32_t lineValue) {
  // Both branches multiply instead of dividing, so no fraction is lost: with beatType 4 and
  // lineValue 16, 4 lines give 16 <= 16 and pass, 5 give 20 and fail.
  if (plan.Grid)
    return (music::UnitAt(*plan.Grid, to) - music::UnitAt(*plan.Grid, from)) *
               beatType <=
           plan.Grid->UnitValue;
  return (to - from) * beatType <= lineValue;
}

}  // namespace

void MarkTempoHiccups(int32_t beatType, int32_t lineValue, ReadablePlan& plan) {
  if (!plan.BeatsPerMinute) return;
  std::vector<music::LineTempo>& changes = plan.TempoChanges;
  double before = *plan.BeatsPerMinute;
  for (size_t i = 0; i + 1 < changes.size(); ++i) {
    music::Tempo& slower = changes[i].Speed;
    music::Tempo& back = changes[i + 1].Speed;
    const bool hiccup = slower.Shown && slower.PerMinute < before &&
                        back.PerMinute == before &&
                        WithinABeat(plan, changes[i].Line, changes[i + 1].Line,
                                    beatType, lineValue);
    if (hiccup) {
      slower.Fermata = true;
      back.Shown = false;
    }
    // Updated after a hiccup too, so the return is next compared with the slow tempo and cannot
    // start a hiccup itself.
    before = slower.PerMinute;
  }
}

}  // namespace morvel
