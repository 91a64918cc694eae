#include "core/text.h"

#include <charconv>
#include <stdexcept>

namespace morvel {
namespace {

constexpr char ToLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) < 33; }

}  // namespace

std::string_view Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool ContainsIgnoreCase(std::string_view text, std::string_view lowerTag) {
  if (lowerTag.empty()) return true;
  if (text.size() < lowerTag.size()) return false;
  const char first = lowerTag[0];
  const size_t last = text.size() - lowerTag.size();
  for (size_t i = 0; i <= last; ++i) {
    if (ToLower(text[i]) != first) continue;
    size_t k = 1;
    while (k < lowerTag.size() && ToLower(text[i + k]) == lowerTag[k]) ++k;
    if (k == lowerTag.size()) return true;
  }
  return false;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToLower(a[i]) != ToLower(b[i])) return false;
  return true;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ToLower(c);
  return result;
}

std::string_view MiddlePart(std::string_view text, int64_t position,
                            int64_t count) {
  if (position < 1 || count <= 0 ||
      position > static_cast<int64_t>(text.size()))
    return {};
  return text.substr(static_cast<size_t>(position - 1),
                     static_cast<size_t>(count));
}

std::string RepeatText(int64_t count, std::string_view text) {
  std::string result;
  for (int64_t i = 0; i < count; ++i) result += text;
  return result;
}

bool ParsePlainInteger(std::string_view text, int32_t& value) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  // from_chars takes a '-' itself; a second sign must not slip through.
  const bool signTwice =
      text.size() > digits.size() && !digits.empty() && digits.front() == '-';
  return !digits.empty() && ec == std::errc() && ptr == end && !signTwice;
}

}  // namespace morvel
