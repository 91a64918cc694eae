#include "music/dynamics.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/text.h"

namespace morvel::music {

std::string_view DynamicName(Dynamic dynamic) {
  constexpr std::string_view kNames[] = {"ppp", "pp", "p", "mp", "mf", "f"};
  return kNames[static_cast<size_t>(dynamic)];
}

Dynamic DynamicOfVolume(int32_t volume) {
  if (volume >= 0x72) return Dynamic::F;   // within 1 dB of full
  if (volume >= 0x5A) return Dynamic::MF;  // 3 dB
  if (volume >= 0x40) return Dynamic::MP;  // 6 dB
  if (volume >= 0x28) return Dynamic::P;   // 10 dB
  if (volume >= 0x14) return Dynamic::PP;  // 16 dB
  return Dynamic::PPP;
}

int32_t VelocityOfVolume(int32_t volume) {
  const int32_t clamped = std::clamp(volume, 0, kFullVolume);
  return std::max(
      1, static_cast<int32_t>(std::lround(127.0 * clamped / kFullVolume)));
}

int32_t VolumeOf(const LevelColumn& volume) {
  return volume.Level == kNone ? kFullVolume
                               : std::min<int32_t>(volume.Level, kFullVolume);
}

DynamicsPlan PlanDynamics(const std::vector<NoteLevel>& notes) {
  DynamicsPlan plan;
  if (std::all_of(notes.begin(), notes.end(), [](const NoteLevel& note) {
        return DynamicOfVolume(note.Volume) == Dynamic::F;
      }))
    return plan;
  const auto held = [&notes](size_t from, Dynamic level) {
    const size_t end = std::min(notes.size(), from + kHeldNotes);
    for (size_t i = from; i < end; ++i)
      if (DynamicOfVolume(notes[i].Volume) != level) return false;
    return true;
  };
  Dynamic current = DynamicOfVolume(notes.front().Volume);
  plan.Marks[notes.front().Line] = current;
  for (size_t i = 1; i < notes.size(); ++i) {
    const Dynamic level = DynamicOfVolume(notes[i].Volume);
    if (level == current) continue;
    if (held(i, level)) {
      plan.Marks[notes[i].Line] = level;
      current = level;
    } else if (static_cast<int>(level) >= static_cast<int>(current) + 2) {
      plan.Accents.insert(notes[i].Line);
    }
  }
  return plan;
}

}  // namespace morvel::music
