/*
 * Builds the texts that go with an arrangement: error messages, the keys that name a part's
 * fields, and names made valid UTF-8. Each is put together from its arguments alone.
 */
#include "song/arrangement.h"

#include "core/text.h"

namespace morvel {
namespace {

std::string ErrorText(std::string_view file, int32_t line, std::string_view key,
                      std::string_view problem) {
  std::string text(file);
  // Appended piece by piece: GCC 12 takes an insert at the front of a
  // string for an overlapping copy (-Wrestrict).
  if (line > 0) text.append(":").append(std::to_string(line));
  text.append(": ");
  if (!key.empty()) text.append(key).append(": ");
  text.append(problem);
  return text;
}

}  // namespace

ArrangementError::ArrangementError(std::string_view file, int32_t line,
                                   std::string_view key,
                                   std::string_view problem)
    : std::runtime_error(ErrorText(file, line, key, problem)), line_(line) {}

// `index` counts from 0, the key from 1: 0 with "name" gives "parts[1].name".
std::string ArrangementPartKey(size_t index, std::string_view field) {
  std::string key = "parts[";
  key.append(std::to_string(index + 1)).append("]");
  if (!field.empty()) key.append(".").append(field);
  return key;
}

std::string ArrangementName(std::string_view text) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string name;
  name.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    // Length 0 means no sequence starts here. Just one byte is replaced then, so valid text right
    // after it survives: a, FF, b becomes a, U+FFFD, b.
    const size_t length = Utf8SequenceLength(text, at);
    if (length == 0) {
      name += kReplacement;
      ++at;
      continue;
    }
    name += text.substr(at, length);
    at += length;
  }
  return name;
}

}  // namespace morvel
