#include "music/rehearsal_marks.h"

#include <algorithm>
#include <set>

#include "core/text.h"

namespace morvel::music {
namespace {

// Renoise names every entry's section so until the user renames it.
bool Named(const EntryStart& entry) {
  const std::string_view name = Trim(entry.SectionName);
  return !name.empty() && name != "Untitled Section";
}

// Without I, which reads as a 1 on a stand, as engravers leave it out.
std::string Letter(size_t index) {
  constexpr std::string_view kLetters = "ABCDEFGHJKLMNOPQRSTUVWXYZ";
  std::string text;
  for (size_t n = index + 1; n > 0; n = (n - 1) / kLetters.size())
    text.insert(text.begin(), kLetters[(n - 1) % kLetters.size()]);
  return text;
}

}  // namespace

std::vector<RehearsalMark> PlanRehearsalMarks(
    const std::vector<EntryStart>& entries, int64_t linesPerBar) {
  std::vector<RehearsalMark> marks;
  size_t letters = 0;
  const auto add = [&marks](int64_t line, std::string text) {
    // Two sections starting in one bar (a pattern shorter than a bar):
    // the later one names the bar.
    if (!marks.empty() && marks.back().Line == line) marks.pop_back();
    marks.push_back({line, std::move(text)});
  };
  // A lone untitled section at the song's start is Renoise's default, not
  // a choice of the song's.
  const bool sections =
      std::any_of(entries.begin(), entries.end(), [](const EntryStart& entry) {
        return entry.SectionStart && (entry.Line > 0 || Named(entry));
      });
  if (sections) {
    for (const EntryStart& entry : entries) {
      if (!entry.SectionStart) continue;
      if (Named(entry))
        add(entry.Line, std::string(Trim(entry.SectionName)));
      else if (entry.Line > 0)
        add(entry.Line, Letter(letters++));
    }
    return marks;
  }
  std::set<int32_t> heard;
  int64_t last = 0;
  for (const EntryStart& entry : entries) {
    if (!heard.insert(entry.Pattern).second || entry.Line == 0) continue;
    if (entry.Line - last < kBarsBetweenLetters * linesPerBar) continue;
    add(entry.Line, Letter(letters++));
    last = entry.Line;
  }
  return marks;
}

}  // namespace morvel::music
