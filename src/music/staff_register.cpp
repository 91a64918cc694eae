#include "music/staff_register.h"

#include <algorithm>
#include <optional>

#include "music/clef.h"
#include "music/ottava.h"

namespace morvel::music {
namespace {

bool Fits(const BarSteps& bar, const Clef& clef, int32_t octaves,
          int32_t ledgerLines) {
  return WithinLedgerLines(bar.Low, bar.High, StaffStepsOf(clef), octaves,
                           ledgerLines);
}

// Steps the bar's heads lie beyond two ledger lines of `clef`'s staff.
int32_t Beyond(const BarSteps& bar, const Clef& clef) {
  const StaffSteps staff = StaffStepsOf(clef);
  return std::max({0, staff.Low - 4 - bar.Low, bar.High - staff.High - 4});
}

// The plain clef a bar asks for: the one whose staff holds it within two
// ledger lines, or the nearer; none when both serve alike.
std::optional<ClefSign> Preferred(const BarSteps& bar, const Clef& treble,
                                  const Clef& bass) {
  const bool high = Fits(bar, treble, 0, 2), low = Fits(bar, bass, 0, 2);
  if (high != low) return high ? ClefSign::G : ClefSign::F;
  if (high) return std::nullopt;
  const int32_t up = Beyond(bar, treble), down = Beyond(bar, bass);
  if (up == down) return std::nullopt;
  return up < down ? ClefSign::G : ClefSign::F;
}

// The clef of each bar: `clef`, but where kClefBars bars or more (counted
// from the first bar that asks for the other clef to the last, over the
// bars between that serve both) ask for the other.
std::vector<Clef> PlanClefs(const std::vector<BarSteps>& bars, const Clef& clef,
                            bool clefChanges) {
  std::vector<Clef> clefs(bars.size(), clef);
  const bool plain =
      clef.OctaveChange == 0 && (clef == kTrebleClef || clef == kBassClef);
  if (!clefChanges || !plain) return clefs;
  const Clef treble = kTrebleClef, bass = kBassClef;
  std::vector<std::optional<ClefSign>> wants;
  for (const BarSteps& bar : bars)
    wants.push_back(Preferred(bar, treble, bass));
  Clef current = clef;
  size_t i = 0;
  while (i < bars.size()) {
    const ClefSign other =
        current.Sign == ClefSign::G ? ClefSign::F : ClefSign::G;
    if (wants[i] != other) {
      clefs[i++] = current;
      continue;
    }
    size_t last = i;
    for (size_t j = i; j < bars.size() && wants[j] != current.Sign; ++j)
      if (wants[j] == other) last = j;
    if (bars[last].Number - bars[i].Number + 1 >= kClefBars) {
      current = other == ClefSign::G ? treble : bass;
      clefs[i++] = current;
      continue;
    }
    for (; i <= last; ++i) clefs[i] = current;
  }
  return clefs;
}

// The bracket a bar wants in `clef`, and whether it wants it on its own: a
// head beyond two ledger lines that the bracket brings within them (three
// read, but a part reads at sight where every head keeps within two), or
// one beyond three.
std::pair<int32_t, bool> WantedOttava(const BarSteps& bar, const Clef& clef) {
  if (Fits(bar, clef, 0, 2)) return {0, false};
  const int32_t octaves =
      OttavaFor(bar.Low, bar.High, StaffStepsOf(clef), clef.OctaveChange, 0);
  return {octaves, octaves != 0 &&
                       (Fits(bar, clef, octaves, 2) || !Fits(bar, clef, 0, 3))};
}

}  // namespace

void AddHead(BarSteps& bar, int32_t step) {
  bar.Low = std::min(bar.Low, step);
  bar.High = std::max(bar.High, step);
}

std::vector<BarRegister> PlanRegisters(const std::vector<BarSteps>& bars,
                                       const Clef& clef, bool clefChanges) {
  const std::vector<Clef> clefs = PlanClefs(bars, clef, clefChanges);
  std::vector<BarRegister> registers;
  std::vector<std::pair<int32_t, bool>> wanted;
  for (size_t i = 0; i < bars.size(); ++i) {
    registers.push_back({bars[i].Start, clefs[i], 0});
    wanted.push_back(WantedOttava(bars[i], clefs[i]));
  }
  // A run of bars side by side in one clef that want one bracket takes it
  // when two of them do, or one wants it on its own.
  size_t i = 0;
  while (i < bars.size()) {
    size_t end = i + 1;
    while (end < bars.size() && wanted[end].first == wanted[i].first &&
           clefs[end] == clefs[i])
      ++end;
    bool takes = wanted[i].first != 0 && end - i >= 2;
    for (size_t j = i; j < end; ++j) takes = takes || wanted[j].second;
    if (wanted[i].first != 0 && takes)
      for (size_t j = i; j < end; ++j) registers[j].Ottava = wanted[i].first;
    i = end;
  }
  return registers;
}

}  // namespace morvel::music
