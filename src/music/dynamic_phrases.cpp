#include "music/dynamic_phrases.h"

#include <limits>
#include <vector>

namespace morvel::music {
namespace {

struct PhraseMark {
  int64_t Line = 0;
  Dynamic Level = Dynamic::F;
  bool OfHairpin = false;  // a hairpin starts or ends at it
};

int Step(Dynamic from, Dynamic to) {
  const int change = static_cast<int>(to) - static_cast<int>(from);
  return (change > 0) - (change < 0);
}

// Replaces each run of kRampMarks marks or more, each a step the same way
// within kRampStepBars bars of the one before and spanning a bar at
// least, with its first and last mark and a hairpin between them.
std::vector<PhraseMark> Ramps(DynamicsPlan& plan, const PhraseLines& lines) {
  std::vector<PhraseMark> marks;
  for (const auto& [line, level] : plan.Marks) marks.push_back({line, level});
  const auto close = [&](size_t k) {
    return marks[k + 1].Line - marks[k].Line <= kRampStepBars * lines.Bar;
  };
  std::vector<PhraseMark> kept;
  size_t i = 0;
  while (i < marks.size()) {
    size_t j = i;
    if (i + 1 < marks.size()) {
      const int way = Step(marks[i].Level, marks[i + 1].Level);
      while (j + 1 < marks.size() && close(j) &&
             Step(marks[j].Level, marks[j + 1].Level) == way)
        ++j;
    }
    // The last mark of a ramp before may start this one.
    if (kept.empty() || kept.back().Line != marks[i].Line)
      kept.push_back(marks[i]);
    if (j + 1 - i < kRampMarks || marks[j].Line - marks[i].Line < lines.Bar) {
      ++i;
      continue;
    }
    plan.Hairpins[marks[i].Line] = {
        marks[j].Line,
        marks[j].Level > marks[i].Level ? Wedge::Crescendo : Wedge::Diminuendo};
    kept.back().OfHairpin = true;
    kept.push_back(marks[j]);
    kept.back().OfHairpin = true;
    if (j + 1 == marks.size()) break;
    i = j;
  }
  return kept;
}

}  // namespace

void ShapePhrases(DynamicsPlan& plan, const PhraseLines& lines) {
  if (plan.Marks.empty()) return;
  std::vector<PhraseMark> marks = Ramps(plan, lines);
  std::vector<PhraseMark> shaped;
  for (size_t k = 0; k < marks.size(); ++k) {
    PhraseMark& mark = marks[k];
    const int64_t holds = k + 1 < marks.size()
                              ? marks[k + 1].Line - mark.Line
                              : std::numeric_limits<int64_t>::max();
    if (holds >= lines.Bar || mark.OfHairpin) {
      if (shaped.empty() || shaped.back().Level != mark.Level || mark.OfHairpin)
        shaped.push_back(mark);
      continue;
    }
    // A wiggle. The first mark keeps its place and takes the level after
    // it; any other is left out, or an accent where it stood out loud.
    if (shaped.empty()) {
      if (!marks[k + 1].OfHairpin) {
        marks[k + 1].Line = mark.Line;
        continue;
      }
      shaped.push_back(mark);
      continue;
    }
    if (static_cast<int>(mark.Level) >=
        static_cast<int>(shaped.back().Level) + 2)
      plan.Accents.insert(mark.Line);
  }
  // A hairpin's last mark that another follows within a beat gives way to
  // it, where the hairpin still leads there.
  std::vector<PhraseMark> spaced;
  for (PhraseMark& mark : shaped) {
    if (!spaced.empty() && mark.Line - spaced.back().Line < lines.Beat &&
        spaced.back().OfHairpin && !mark.OfHairpin) {
      PhraseMark& end = spaced.back();
      for (auto& [start, hairpin] : plan.Hairpins) {
        if (hairpin.End != end.Line) continue;
        const Dynamic from = plan.Marks.at(start);
        const bool leads = hairpin.Shape == Wedge::Crescendo
                               ? mark.Level > from
                               : mark.Level < from;
        if (!leads) break;
        hairpin.End = mark.Line;
        end = mark;
        end.OfHairpin = true;
        break;
      }
      continue;
    }
    spaced.push_back(mark);
  }
  plan.Marks.clear();
  for (const PhraseMark& mark : spaced) plan.Marks[mark.Line] = mark.Level;
}

}  // namespace morvel::music
