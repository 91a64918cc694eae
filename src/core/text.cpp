/*
 * Treats text as plain bytes and keeps no state between calls. Letter case is folded by a local
 * ASCII-only helper, so the bytes of multi-byte characters pass through unchanged and the locale
 * plays no part. Utf8SequenceLength is the strict decoder: CleanText and ShownText advance by the
 * length it returns, or by one byte when it returns 0. Counting and cutting only look for
 * continuation bytes and validate nothing. The functions that return a view hand back part of the
 * caller's bytes, which must outlive it.
 */
#include "core/text.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace morvel {
namespace {

// Continuation bytes have the form 10xxxxxx: 0xB6 masks to 0x80, while 'B' (0x42) gives 0x40 and
// the lead byte 0xC3 gives 0xC0.
bool ContinuesSequence(char c) {
  return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

constexpr char ToLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Without the cast, a signed char such as 0xC3 would be negative and count as blank, and Trim
// would eat into non-ASCII text.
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
  // The size check above keeps this from wrapping. A 6-byte text and a 5-byte tag give 1, so
  // starts 0 and 1 are tried and text[i + k] stays in range.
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
  // substr throws when its start lies past the end, so such positions are turned away first; a
  // count that is too large is simply cut short by substr.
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
  // from_chars accepts no leading '+', so it is dropped here.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  // from_chars takes a '-' itself; a second sign must not slip through.
  const bool signTwice =
      text.size() > digits.size() && !digits.empty() && digits.front() == '-';
  // `ptr == end` refuses "12a", though `value` already holds 12 by then; callers may use `value`
  // only after true.
  return !digits.empty() && ec == std::errc() && ptr == end && !signTwice;
}

std::optional<int32_t> ParseHexNumber(std::string_view text) {
  // Seven digits reach at most 0xFFFFFFF, which fits int32_t, so the cast below cannot turn
  // negative.
  if (text.empty() || text.size() > 7) return std::nullopt;
  uint32_t value = 0;
  const char* end = text.data() + text.size();
  // Unsigned: from_chars takes no sign, and base 16 no "0x".
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return static_cast<int32_t>(value);
}

// `at` must be below text.size(), because the lead byte is read before any length check.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(text[at + i]);
  };
  const unsigned char lead = byte(0);
  size_t length = 0;
  uint32_t point = 0;
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they fall through to the 0 below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    // Each continuation byte adds six bits: E2 99 AA goes from 0x2 to 0x99 to 0x266A.
    point = (point << 6) | (byte(i) & 0x3Fu);
  }
  // The lead byte alone cannot rule these out: E0 80 80 passes the checks above yet decodes to 0,
  // which needs no three bytes.
  if ((length == 3 && point < 0x800) || (length == 4 && point < 0x10000) ||
      (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF ||
      point == 0xFFFE || point == 0xFFFF)
    return 0;
  return length;
}

size_t Utf8Characters(std::string_view text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return !ContinuesSequence(c); }));
}

// Asking for 2 bytes of "B\xC3\xB6se" lands on 0xB6, steps back to 0xC3 and returns "B".
std::string_view Utf8Prefix(std::string_view text, size_t length) {
  if (length >= text.size()) return text;
  while (length > 0 && ContinuesSequence(text[length])) --length;
  return text.substr(0, length);
}

std::string CleanText(std::string_view text) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string clean;
  clean.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8SequenceLength(text, at);
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 0 ||
        (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r')) {
      clean += kReplacement;
      // Only one byte is skipped, so the next one is judged on its own and valid text after a bad
      // byte survives.
      ++at;
      continue;
    }
    clean += text.substr(at, length);
    at += length;
  }
  return clean;
}

// As backslashes are not doubled, the result cannot be turned back into the original with
// certainty.
std::string ShownText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto escape = [](std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  };
  std::string shown;
  shown.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8SequenceLength(text, at);
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 0) {
      escape(shown, lead);
      ++at;
    } else if (length == 1 && (lead < 0x20 || lead == 0x7F)) {
      switch (lead) {
        case '\n':
          shown += "\\n";
          break;
        case '\r':
          shown += "\\r";
          break;
        case '\t':
          shown += "\\t";
          break;
        default:
          escape(shown, lead);
      }
      ++at;
    } else if (length == 2 && lead == 0xC2 &&
               static_cast<unsigned char>(text[at + 1]) < 0xA0) {
      // C1 controls (U+0080 to U+009F): some terminals obey them too.
      escape(shown, lead);
      escape(shown, static_cast<unsigned char>(text[at + 1]));
      at += 2;
    } else {
      shown += text.substr(at, length);
      at += length;
    }
  }
  return shown;
}

}  // namespace morvel
