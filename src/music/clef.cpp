#include "music/clef.h"

#include <algorithm>
#include <stdexcept>

namespace morvel::music {
namespace {

struct PlainClef {
  std::string_view Name;
  ClefSign Sign;
  int32_t Line;
  int32_t Step;  // the pitch step the sign names, 7 × octave + letter
};

// G4, F3 and middle C, on the line each sign marks.
constexpr PlainClef kClefs[] = {
    {"treble", ClefSign::G, 2, 32},
    {"bass", ClefSign::F, 4, 24},
    {"alto", ClefSign::C, 3, 28},
    {"tenor", ClefSign::C, 4, 28},
};

std::invalid_argument UnknownClef(std::string_view name) {
  return std::invalid_argument("clef \"" + std::string(name) +
                               "\" is none this program knows");
}

}  // namespace

Clef ClefNamed(std::string_view name) {
  if (name == "percussion") return {ClefSign::Percussion, 3, 0};
  const size_t mark = name.find_first_of("^_");
  const std::string_view base = name.substr(0, mark);
  Clef clef;
  if (mark != std::string_view::npos) {
    const std::string_view amount = name.substr(mark + 1);
    const int32_t octaves = amount == "8" ? 1 : amount == "15" ? 2 : 0;
    if (octaves == 0) throw UnknownClef(name);
    clef.OctaveChange = name[mark] == '^' ? octaves : -octaves;
  }
  for (const PlainClef& known : kClefs) {
    if (known.Name != base) continue;
    clef.Sign = known.Sign;
    clef.Line = known.Line;
    return clef;
  }
  throw UnknownClef(name);
}

std::string NameOfClef(const Clef& clef) {
  if (clef.Sign == ClefSign::Percussion) return "percussion";
  for (const PlainClef& known : kClefs) {
    if (known.Sign != clef.Sign || known.Line != clef.Line) continue;
    std::string name(known.Name);
    if (clef.OctaveChange != 0) {
      name += clef.OctaveChange > 0 ? '^' : '_';
      name += std::abs(clef.OctaveChange) == 2 ? "15" : "8";
    }
    return name;
  }
  throw std::invalid_argument("a clef on line " + std::to_string(clef.Line) +
                              " has no name this program knows");
}

StaffSteps StaffStepsOf(const Clef& clef) {
  for (const PlainClef& known : kClefs) {
    if (known.Sign != clef.Sign || known.Line != clef.Line) continue;
    // Lines are two steps apart; the staff spans eight.
    const int32_t low =
        known.Step - 2 * (known.Line - 1) + 7 * clef.OctaveChange;
    return {low, low + 8};
  }
  return {};
}

Clef ClefForKeys(const KeyCounts& keys, bool octaveClefs) {
  struct Range {
    Clef Of;
    int Low, High;  // two ledger lines below and above the staff
  };
  static constexpr Range kRanges[] = {
      {kTrebleClef, 57, 84},          {kBassClef, 36, 64},
      {{ClefSign::G, 2, 1}, 69, 96},  {{ClefSign::F, 4, -1}, 24, 52},
      {{ClefSign::G, 2, 2}, 81, 108}, {{ClefSign::F, 4, -2}, 12, 40},
  };
  // Notes far off a staff weigh more than notes just off it, so that a
  // part is written where most of it lives, in an octave clef if need be,
  // and brackets are left to its excursions.
  const Range* best = &kRanges[0];
  int64_t bestDistance = -1;
  for (const Range& range : kRanges) {
    if (!octaveClefs && range.Of.OctaveChange != 0) continue;
    int64_t distance = 0;
    for (const auto& [key, count] : keys)
      distance += count * std::max({0, range.Low - key, key - range.High});
    if (bestDistance < 0 || distance < bestDistance)
      best = &range, bestDistance = distance;
  }
  return best->Of;
}

Clef ClefForKeys(const std::vector<int>& keys, bool octaveClefs) {
  KeyCounts counts;
  for (const int key : keys) ++counts[key];
  return ClefForKeys(counts, octaveClefs);
}

}  // namespace morvel::music
