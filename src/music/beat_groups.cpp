#include "music/beat_groups.h"

namespace morvel::music {

std::vector<int32_t> BeatGroups(const TimeSignature& time) {
  // Quarters and longer are beats of their own; up to four eighths or
  // sixteenths are one group, or two as a player counts 4/8.
  if (time.BeatType < 8 || time.Beats <= 4) return {};
  std::vector<int32_t> groups;
  if (time.Beats % 3 == 0) {
    groups.assign(static_cast<size_t>(time.Beats / 3), 3);
    return groups;
  }
  // Five is counted long-short; longer odd meters run in twos and end on
  // the three, as 7/8 is usually felt; even ones in twos.
  if (time.Beats == 5) return {3, 2};
  groups.assign(static_cast<size_t>(time.Beats / 2), 2);
  if (time.Beats % 2 != 0) groups.back() = 3;
  return groups;
}

}  // namespace morvel::music
