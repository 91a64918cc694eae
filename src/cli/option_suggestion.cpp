#include "cli/option_suggestion.h"

#include <algorithm>

namespace morvel::cli {

size_t EditDistance(std::string_view a, std::string_view b) {
  // Optimal string alignment: three rows of the classic table suffice.
  std::vector<size_t> before(b.size() + 1), previous(b.size() + 1),
      current(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::optional<std::string> SuggestOption(
    std::string_view typed, const std::vector<std::string>& known) {
  const std::string_view name = typed.substr(0, typed.find('='));
  std::optional<std::string> best;
  size_t bestDistance = 0;
  for (const std::string& candidate : known) {
    const size_t distance = EditDistance(name, candidate);
    if (!best || distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  // A third of the name may be wrong, at least one character, at most three.
  const size_t allowed = std::clamp<size_t>(name.size() / 3, 1, 3);
  if (!best || bestDistance == 0) return std::nullopt;
  if (bestDistance <= allowed) return best;
  // A unique beginning ("--out") names its option too.
  std::optional<std::string> prefixed;
  for (const std::string& candidate : known) {
    if (name.size() < 3 || candidate.rfind(name, 0) != 0) continue;
    if (prefixed) return std::nullopt;
    prefixed = candidate;
  }
  return prefixed;
}

}  // namespace morvel::cli
