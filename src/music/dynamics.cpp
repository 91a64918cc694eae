/*
 * Reads volume levels as dynamic marks and plans where a voice needs a mark or an accent.
 * AddNoteLevel takes notes in line order into a DynamicsState: the first sets the level in force,
 * later ones wait until kHeldNotes of them show whether a new level holds. DecideFirst then
 * settles the oldest, and FinishDynamics settles the rest and hands the plan out. PlanDynamics
 * runs the same steps over a whole list.
 */
#include "music/dynamics.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/text.h"

namespace morvel::music {

std::string_view DynamicName(Dynamic dynamic) {
  // Indexed by the enum's value, so the order must follow Dynamic.
  constexpr std::string_view kNames[] = {"ppp", "pp", "p", "mp", "mf", "f"};
  return kNames[static_cast<size_t>(dynamic)];
}

Dynamic DynamicOfVolume(int32_t volume) {
  // Tested from the loudest down, so the first bound reached decides: 0x71 misses 0x72 and becomes
  // MF.
  if (volume >= 0x72) return Dynamic::F;   // within 1 dB of full
  if (volume >= 0x5A) return Dynamic::MF;  // 3 dB
  if (volume >= 0x40) return Dynamic::MP;  // 6 dB
  if (volume >= 0x28) return Dynamic::P;   // 10 dB
  if (volume >= 0x14) return Dynamic::PP;  // 16 dB
  return Dynamic::PPP;
}

int32_t VelocityOfVolume(int32_t volume) {
  const int32_t clamped = std::clamp(volume, 0, kFullVolume);
  // At least 1, because MIDI takes a note-on of velocity 0 as a note-off.
  return std::max(
      1, static_cast<int32_t>(std::lround(127.0 * clamped / kFullVolume)));
}

int32_t VolumeOf(const LevelColumn& volume) {
  return volume.Level == kNone ? kFullVolume
                               : std::min<int32_t>(volume.Level, kFullVolume);
}

namespace {

// Decides the first waiting note: its level is held when the waiting notes
// after it (all there are, at the end) keep it.
void DecideFirst(DynamicsState& state) {
  const NoteLevel note = state.Waiting.front();
  const Dynamic level = DynamicOfVolume(note.Volume);
  if (level != state.Current) {
    // The window includes the note itself, so a last note standing alone counts as held.
    const bool held =
        std::all_of(state.Waiting.begin(), state.Waiting.end(),
                    [level](const NoteLevel& next) {
                      return DynamicOfVolume(next.Volume) == level;
                    });
    if (held) {
      state.Plan.Marks[note.Line] = level;
      state.Current = level;
    } else if (static_cast<int>(level) >= static_cast<int>(state.Current) + 2) {
      // Current stays as it was, so the notes after the accent are still measured against the old
      // level. With P in force, a lone F is three steps up and accented; a lone MP is one step up
      // and is not.
      state.Plan.Accents.insert(note.Line);
    }
  }
  state.Waiting.erase(state.Waiting.begin());
}

}  // namespace

void AddNoteLevel(DynamicsState& state, const NoteLevel& note) {
  const Dynamic level = DynamicOfVolume(note.Volume);
  // Comes before the early return below, so that the first note counts too.
  if (level != Dynamic::F) state.AllFull = false;
  if (!state.Started) {
    state.Started = true;
    state.Current = level;
    state.Plan.Marks[note.Line] = level;
    return;
  }
  state.Waiting.push_back(note);
  // Deciding one note at three leaves two waiting, so the queue never outgrows kHeldNotes.
  if (state.Waiting.size() == kHeldNotes) DecideFirst(state);
}

DynamicsPlan FinishDynamics(DynamicsState& state) {
  while (!state.Waiting.empty()) DecideFirst(state);
  // Drops the first mark as well; a voice without notes also ends here.
  if (state.AllFull) return {};
  // Moves the plan out, so `state` is spent afterwards.
  return std::move(state.Plan);
}

DynamicsPlan PlanDynamics(const std::vector<NoteLevel>& notes) {
  DynamicsState state;
  for (const NoteLevel& note : notes) AddNoteLevel(state, note);
  return FinishDynamics(state);
}

}  // namespace morvel::music
