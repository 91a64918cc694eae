#include "music/key_signature.h"

#include <stdexcept>
#include <string>

namespace morvel::music {

Key KeyNamed(std::string_view name, bool major) {
  static constexpr std::string_view kLetters = "CDEFGAB";
  const auto invalid = [&name] {
    return std::invalid_argument("\"" + std::string(name) +
                                 "\" is no key name");
  };
  if (name.empty() || kLetters.find(name[0]) == std::string_view::npos)
    throw invalid();
  Key key;
  key.TonicStep = static_cast<int32_t>(kLetters.find(name[0]));
  key.Major = major;
  const std::string_view suffix = name.substr(1);
  if (suffix == "is")
    key.TonicAlter = 1;
  else if (suffix == "es" || suffix == "s")
    key.TonicAlter = -1;
  else if (!suffix.empty())
    throw invalid();
  return key;
}

int32_t KeyFifths(const Key& key) {
  // Fifths above C of each letter's major key: F is -1, B 5.
  static constexpr int32_t kLetterFifths[] = {0, 2, 4, -1, 1, 3, 5};
  const int32_t fifths = kLetterFifths[key.TonicStep] + 7 * key.TonicAlter;
  return key.Major ? fifths : fifths - 3;
}

}  // namespace morvel::music
