/*
 * Cuts names into lower-case words and finds keys in them by plain substring search. JoinedWords
 * leaves a blank on both sides of each word from NameWords, and SoughtKey puts the same blanks
 * around a key, so a hit means whole words.
 */
#include "music/name_words.h"

#include <cctype>

#include "core/text.h"

namespace morvel {

std::vector<std::string> NameWords(std::string_view name) {
  std::vector<std::string> words;
  std::string word;
  const auto flush = [&] {
    // Lower-cased only here: the capital test below needs the last letter as it was written.
    if (!word.empty()) words.push_back(LowerCase(word));
    word.clear();
  };
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(c)) {
      flush();
      continue;
    }
    if (!word.empty()) {
      const auto last = static_cast<unsigned char>(word.back());
      const bool caseUp = std::islower(last) && std::isupper(c);
      const bool kindChange = std::isdigit(last) != std::isdigit(c);
      if (caseUp || kindChange) flush();
    }
    word += static_cast<char>(c);
  }
  flush();
  return words;
}

std::string JoinedWords(std::string_view name) {
  std::string joined = " ";
  for (const std::string& word : NameWords(name)) joined += word + " ";
  return joined;
}

bool HasNameKey(std::string_view joined, std::string_view key, bool inside) {
  // An empty key would be found at position 0 of any text when `inside` is set.
  if (key.empty()) return false;
  if (inside) return joined.find(key) != std::string_view::npos;
  return joined.find(SoughtKey(key, false)) != std::string_view::npos;
}

std::string SoughtKey(std::string_view key, bool inside) {
  // Appended, not joined with +: gcc 12 takes the joins for overlapping
  // copies (-Wrestrict) at -O3.
  std::string sought;
  sought.reserve(key.size() + 2);
  if (!inside) sought.push_back(' ');
  sought.append(key);
  if (!inside) sought.push_back(' ');
  return sought;
}

}  // namespace morvel
