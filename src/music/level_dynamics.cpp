#include "music/level_dynamics.h"

#include <algorithm>
#include <cmath>

namespace morvel::music {
namespace {

int Direction(double from, double to) {
  const double moved = DecibelsOfGain(to) - DecibelsOfGain(from);
  return std::abs(moved) < 1e-6 ? 0 : moved > 0 ? 1 : -1;
}

bool Silent(double gain) { return DecibelsOfGain(gain) < kSilentDecibels; }

// The mark of a note at `volume` under a gain of `gain`.
Dynamic MarkAt(int32_t volume, double gain) {
  const auto level = static_cast<int32_t>(std::lround(volume * gain));
  return DynamicOfVolume(std::clamp(level, 0, kFullVolume));
}

// Whether a ramp moves far enough for a hairpin.
bool Moves(const LevelRamp& ramp) {
  const double from = std::max(DecibelsOfGain(ramp.StartGain), kSilentDecibels);
  const double to = std::max(DecibelsOfGain(ramp.EndGain), kSilentDecibels);
  return std::abs(to - from) >= kRampDecibels;
}

}  // namespace

std::vector<LevelRamp> RampsOf(const std::vector<LevelSpan>& spans) {
  std::vector<LevelRamp> ramps;
  int direction = 0;
  for (const LevelSpan& span : spans) {
    const int way = Direction(span.StartGain, span.EndGain);
    // An envelope's last point stands a line before its pattern ends: the
    // level holds for that line, and the next pattern's envelope goes on.
    if (way == 0 && span.End - span.Start <= kHeldLines && !ramps.empty() &&
        ramps.back().End == span.Start) {
      ramps.back().End = span.End;
      continue;
    }
    if (way == 0) {
      direction = 0;
      continue;
    }
    // A ramp goes on where its level does, not across a jump.
    if (way == direction && !ramps.empty() && ramps.back().End == span.Start &&
        ramps.back().EndGain == span.StartGain) {
      ramps.back().End = span.End;
      ramps.back().EndGain = span.EndGain;
      continue;
    }
    direction = way;
    LevelRamp ramp;
    ramp.Start = span.Start;
    ramp.End = span.End;
    ramp.StartGain = span.StartGain;
    ramp.EndGain = span.EndGain;
    ramps.push_back(ramp);
  }
  std::erase_if(ramps, [](const LevelRamp& ramp) { return !Moves(ramp); });
  return ramps;
}

void NoteInRamps(std::vector<LevelRamp>& ramps, size_t& next, int64_t line,
                 int32_t volume) {
  while (next < ramps.size() && ramps[next].End <= line) ++next;
  if (next == ramps.size() || line < ramps[next].Start) return;
  LevelRamp& ramp = ramps[next];
  if (ramp.FirstNote < 0) {
    ramp.FirstNote = line;
    ramp.FirstVolume = volume;
  }
  ramp.LastNote = line;
  ramp.LastVolume = volume;
}

std::vector<LevelHairpin> OverlayRamps(DynamicsPlan& plan,
                                       const std::vector<LevelRamp>& ramps) {
  std::vector<LevelHairpin> hairpins;
  for (const LevelRamp& ramp : ramps) {
    const bool niente = Silent(ramp.EndGain) && ramp.EndGain < ramp.StartGain;
    const Wedge shape =
        ramp.EndGain > ramp.StartGain ? Wedge::Crescendo : Wedge::Diminuendo;
    if (ramp.FirstNote < 0) {
      hairpins.push_back({ramp.Start, ramp.End, shape, niente, true});
      continue;
    }
    const auto within = [&ramp](int64_t line) {
      return line >= ramp.FirstNote && line <= ramp.LastNote;
    };
    std::erase_if(plan.Marks,
                  [&](const auto& mark) { return within(mark.first); });
    std::erase_if(plan.Hairpins,
                  [&](const auto& hairpin) { return within(hairpin.first); });
    // A hairpin of the notes' own that runs into the ramp ends before it.
    for (auto& [start, hairpin] : plan.Hairpins)
      if (start < ramp.FirstNote && hairpin.End > ramp.FirstNote)
        hairpin.End = ramp.FirstNote;
    const std::vector<LevelSpan> span = {
        {ramp.Start, ramp.End, ramp.StartGain, ramp.EndGain}};
    plan.Marks[ramp.FirstNote] = MarkAt(
        ramp.FirstVolume, GainAt(span, static_cast<double>(ramp.FirstNote)));
    const bool held = niente || ramp.LastNote == ramp.FirstNote;
    if (!held)
      plan.Marks[ramp.LastNote] = MarkAt(
          ramp.LastVolume, GainAt(span, static_cast<double>(ramp.LastNote)));
    hairpins.push_back(
        {ramp.FirstNote, held ? ramp.End : ramp.LastNote, shape, niente, held});
  }
  return hairpins;
}

}  // namespace morvel::music
