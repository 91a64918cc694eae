#include "music/part_names.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "core/text.h"
#include "music/instruments.h"
#include "music/name_words.h"

namespace morvel::music {
namespace {

constexpr size_t kShortName = 8;  // bytes a short name keeps whole

bool MostlySigns(std::string_view name) {
  int letters = 0, signs = 0;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u) || u >= 0x80)
      ++letters;
    else if (!std::isdigit(u) && !std::isspace(u))
      ++signs;
  }
  return letters == 0 || signs > letters;
}

// Renoise's names for what the user has not named, without their number.
bool TrackerDefault(std::string_view name) {
  std::vector<std::string> words = NameWords(name);
  while (!words.empty() &&
         std::isdigit(static_cast<unsigned char>(words.back()[0])))
    words.pop_back();
  std::string joined;
  for (const std::string& word : words)
    joined += (joined.empty() ? "" : " ") + word;
  static const std::set<std::string, std::less<>> kDefaults = {
      "track",
      "group",
      "sample",
      "instrument",
      "send",
      "recorded sample",
      "rendered selection",
      "untitled",
      "master",
      "mst"};
  return kDefaults.count(joined) != 0;
}

// "VST: surge (Default)", "VST_Clinkster (Basic)", "Clinkster (Basic)".
bool PluginName(std::string_view name) {
  const std::string lower = LowerCase(name);
  for (const std::string_view prefix :
       {"vst:", "vst_", "vst3:", "vsti:", "au:", "ladspa:", "dssi:", "lv2:"})
    if (lower.starts_with(prefix)) return true;
  for (const std::string_view patch : {"(default)", "(basic)", "(init)"})
    if (lower.ends_with(patch)) return true;
  return false;
}

// Credits that old modules spread over their instrument names.
bool Credit(std::string_view name) {
  const std::string lower = LowerCase(name);
  for (const std::string_view mark : {"://", "@", "www.", ".com", ".org"})
    if (lower.find(mark) != std::string::npos) return true;
  const std::string joined = JoinedWords(name);
  for (const std::string_view word :
       {"tracker", "renoise", "converted", "released", "visit", "copyright",
        "module", "modules", "mod", "by", "used"})
    if (HasNameKey(joined, word, false)) return true;
  return false;
}

// `text` cut to at most `bytes` bytes, not within a UTF-8 sequence.
std::string Cut(std::string_view text, size_t bytes) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t length = std::max<size_t>(1, Utf8SequenceLength(text, end));
    if (end + length > bytes) break;
    end += length;
  }
  return std::string(text.substr(0, end));
}

std::string ShortOf(std::string_view name) {
  if (name.size() <= kShortName) return std::string(name);
  const std::string_view first = name.substr(0, name.find(' '));
  if (first.size() >= 2 && first.size() <= kShortName)
    return std::string(first);
  return Cut(name, kShortName - 2) + ".";
}

struct Chosen {
  std::string Base;  ///< the name before its number
  bool OfInstrument = false;
  const Instrument* Plays = nullptr;
};

Chosen ChooseName(const PartNameSource& part) {
  const Instrument& plays =
      part.Plays != nullptr ? *part.Plays : DefaultInstrument();
  for (const std::string& name : part.Names)
    if (!IsNoName(name)) return {std::string(Trim(name)), false, &plays};
  return {std::string(plays.Name), true, &plays};
}

// Numbers for the names that several parts share, each one no part is
// called by; 0: the name is one part's alone.
std::vector<int> Numbers(const std::vector<Chosen>& chosen) {
  std::map<std::string, int> uses;
  std::set<std::string> taken;
  for (const Chosen& c : chosen) {
    ++uses[LowerCase(c.Base)];
    taken.insert(LowerCase(c.Base));
  }
  std::map<std::string, int> next;
  std::vector<int> numbers;
  for (const Chosen& c : chosen) {
    const std::string key = LowerCase(c.Base);
    if (uses[key] < 2) {
      numbers.push_back(0);
      continue;
    }
    int& n = next[key];
    do ++n;
    while (taken.count(key + " " + std::to_string(n)) != 0);
    taken.insert(key + " " + std::to_string(n));
    numbers.push_back(n);
  }
  return numbers;
}

}  // namespace

bool IsNoName(std::string_view name) {
  const std::string_view trimmed = Trim(name);
  return trimmed.empty() || MostlySigns(trimmed) || TrackerDefault(trimmed) ||
         PluginName(trimmed) || Credit(trimmed);
}

std::vector<PartName> DistinctPartNames(
    const std::vector<PartNameSource>& parts) {
  std::vector<Chosen> chosen;
  for (const PartNameSource& part : parts) chosen.push_back(ChooseName(part));
  const std::vector<int> numbers = Numbers(chosen);
  std::vector<PartName> names;
  for (size_t i = 0; i < chosen.size(); ++i) {
    // Appended, not joined with +, which gcc 12 takes for overlapping
    // copies (-Wrestrict).
    std::string number;
    if (numbers[i] != 0) number.append(" ").append(std::to_string(numbers[i]));
    const std::string shortName = chosen[i].OfInstrument
                                      ? std::string(chosen[i].Plays->ShortName)
                                      : ShortOf(chosen[i].Base);
    names.push_back({chosen[i].Base + number, shortName + number});
  }
  // Short names alike for different parts give way to the whole names,
  // which are distinct; each round only ever lengthens a short name.
  for (bool changed = true; changed;) {
    changed = false;
    std::map<std::string, int> uses;
    for (const PartName& name : names) ++uses[LowerCase(name.ShortName)];
    for (PartName& name : names)
      if (uses[LowerCase(name.ShortName)] > 1 && name.ShortName != name.Name) {
        name.ShortName = name.Name;
        changed = true;
      }
  }
  return names;
}

}  // namespace morvel::music
