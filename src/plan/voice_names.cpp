#include "plan/voice_names.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/text.h"
#include "plan/part_instruments.h"

namespace morvel {
namespace {

constexpr size_t kShortNameLength = 5;

// Names this long stay whole on later systems too.
constexpr size_t kWholeShortName = 8;

std::string ShortName(const std::string& name, size_t length) {
  if (name.size() <= std::max(length + 1, kWholeShortName)) return name;
  return std::string(Trim(Utf8Prefix(name, length))) + ".";
}

// The words of `text` after its first `count`; empty when it has no more.
std::string_view WordsAfter(std::string_view text, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return {};
    text = Trim(text.substr(blank + 1));
  }
  return text;
}

std::string_view FirstWord(std::string_view text) {
  return text.substr(0, text.find(' '));
}

// Voices with the text their short name is made of: the name, or what is
// left of it once the words alike names share are left out.
using NamedVoices = std::vector<std::pair<ReadableVoice*, std::string>>;

// How many opening words all texts share, each text keeping one more.
size_t SharedWords(const NamedVoices& alike) {
  size_t shared = 0;
  const auto allShare = [&alike](size_t words) {
    const std::string_view first =
        FirstWord(WordsAfter(alike[0].second, words));
    return std::all_of(alike.begin(), alike.end(), [&](const auto& one) {
      return !WordsAfter(one.second, words + 1).empty() &&
             FirstWord(WordsAfter(one.second, words)) == first;
    });
  };
  while (allShare(shared)) ++shared;
  return shared;
}

// What tells `text` apart once its first `shared` words are left out.
// Brackets and signs open many names, but the letters tell them apart; a
// bracket whose opening is cut off closes nothing.
std::string Distinguishing(const std::string& text, size_t shared) {
  std::string rest(WordsAfter(text, shared));
  while (!rest.empty() &&
         std::string_view("([{-_:. ").find(rest[0]) != std::string_view::npos)
    rest.erase(0, 1);
  if (!rest.empty() &&
      std::string_view(")]}").find(rest.back()) != std::string_view::npos &&
      rest.find_first_of("([{") == std::string::npos)
    rest.pop_back();
  return rest.empty() ? text : rest;
}

// Short names of texts that no words tell apart: cut later, until the cuts
// differ, and numbered where they stay alike.
void CutApart(NamedVoices& group) {
  size_t longest = 0;
  for (const auto& one : group) longest = std::max(longest, one.second.size());
  size_t length = kShortNameLength;
  std::set<std::string> cuts;
  while (cuts.size() < group.size() && length < longest) {
    ++length;
    cuts.clear();
    for (const auto& one : group)
      cuts.insert(std::string(Utf8Prefix(one.second, length)));
  }
  std::map<std::string, int> seen;
  for (auto& one : group) {
    const std::string cut = ShortName(one.second, length);
    const auto count =
        std::count_if(group.begin(), group.end(), [&](const auto& other) {
          return ShortName(other.second, length) == cut;
        });
    one.first->ShortName =
        count > 1 ? cut + " " + std::to_string(++seen[cut]) : cut;
  }
}

// Gives each voice of `alike`, whose texts begin the same, a short name of
// what tells it apart: the words all share are left out, each rest is cut
// as a short name is, and texts that are all the same are numbered.
void TellApart(NamedVoices& alike) {
  if (alike.size() == 1) {
    alike[0].first->ShortName = ShortName(alike[0].second, kShortNameLength);
    return;
  }
  const bool same = std::all_of(
      alike.begin(), alike.end(),
      [&](const auto& one) { return one.second == alike[0].second; });
  if (same) {
    int number = 0;
    for (auto& [voice, text] : alike)
      voice->ShortName =
          ShortName(text, kShortNameLength) + " " + std::to_string(++number);
    return;
  }
  const size_t shared = SharedWords(alike);
  std::map<std::string, NamedVoices> byShort;
  for (auto& [voice, text] : alike) {
    std::string rest = Distinguishing(text, shared);
    byShort[ShortName(rest, kShortNameLength)].push_back({voice, rest});
  }
  for (auto& [shortName, group] : byShort) {
    // No word left out and none split off: words tell these apart no more.
    if (group.size() > 1 && shared == 0 && group.size() == alike.size())
      CutApart(group);
    else
      TellApart(group);
  }
}

// Short names that tell the staves apart on later systems.
void DistinctShortNames(std::vector<ReadableVoice>& voices) {
  std::map<std::string, NamedVoices> byShort;
  for (ReadableVoice& voice : voices)
    byShort[ShortName(voice.Name, kShortNameLength)].push_back(
        {&voice, voice.Name});
  for (auto& [shortName, alike] : byShort) TellApart(alike);
}

}  // namespace

void NameReadableVoices(std::vector<ReadableVoice>& voices) {
  std::vector<std::pair<std::string, std::string>> chosen;
  for (const ReadableVoice& voice : voices)
    chosen.push_back({voice.Name, voice.ShortName});
  NameVoices(voices);
  for (size_t at = 0; at < voices.size(); ++at)
    if (voices[at].NameChosen) voices[at].Name = chosen[at].first;
  DistinctShortNames(voices);
  for (size_t at = 0; at < voices.size(); ++at)
    if (voices[at].ShortNameChosen) voices[at].ShortName = chosen[at].second;
}

}  // namespace morvel
