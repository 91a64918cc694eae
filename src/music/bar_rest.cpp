/*
 * Two independent predicates that keep no state, one over a measure's fields and one over a
 * voice's events.
 */
#include "music/bar_rest.h"

#include <algorithm>

namespace morvel::music {

bool JoinsRestRun(const Measure& measure) {
  return measure.WholeRest && !measure.Time && measure.Tempos.empty() &&
         measure.Rehearsal.empty() && !measure.ClefChange &&
         measure.RepeatStart == 0;
}

bool RestsThroughout(const VoiceEvents& events) {
  // all_of is true of an empty range, so a voice without events is refused first.
  return !events.empty() &&
         std::all_of(events.begin(), events.end(), [](const Event& event) {
           return event.Notes.empty() && !event.Hidden && !event.Mark &&
                  !event.Ottava;
         });
}

}  // namespace morvel::music
