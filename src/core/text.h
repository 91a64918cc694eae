// Byte-string helpers shared by the readers and writers. Positions count
// from 1 where a helper takes one; lower-casing touches A to Z only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvel {

/// Removes bytes below 33 (blanks, control characters) at both ends.
std::string_view Trim(std::string_view text);

/// Whether `text` contains `lowerTag` (already lower case), ignoring case.
bool ContainsIgnoreCase(std::string_view text, std::string_view lowerTag);

/// Whether two texts are equal ignoring ASCII case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

/// `text` with A to Z changed to a to z.
std::string LowerCase(std::string_view text);

/// Up to `count` bytes from 1-based `position`; empty beyond the end.
std::string_view MiddlePart(std::string_view text, int64_t position,
                            int64_t count);

/// `count` copies of `text`; empty when `count` is 0 or negative.
std::string RepeatText(int64_t count, std::string_view text);

/// Length of the UTF-8 sequence at byte `at` of `text` (1 for ASCII), or 0
/// when the bytes there are none: a stray or overlong byte, a surrogate, a
/// code point beyond U+10FFFF, U+FFFE or U+FFFF, or a sequence cut short.
size_t Utf8SequenceLength(std::string_view text, size_t at);

/// Characters of UTF-8 `text`: its bytes but those that continue a
/// sequence.
size_t Utf8Characters(std::string_view text);

/// The first `length` bytes of `text`, fewer where that would cut a UTF-8
/// sequence.
std::string_view Utf8Prefix(std::string_view text, size_t length);

/// `text` as every writer may take it: each byte that starts no UTF-8
/// sequence, and each control character but tab, line feed and carriage
/// return, becomes U+FFFD.
std::string CleanText(std::string_view text);

/// `text` as a terminal may show it: control characters (C0, DEL, C1) and
/// bytes that start no UTF-8 sequence written as escapes ("\n", "\x1B",
/// "\xFF"); a backslash stays as it is.
std::string ShownText(std::string_view text);

/// The whole of `text` as a 32-bit decimal integer with an optional sign;
/// false when it is not one.
bool ParsePlainInteger(std::string_view text, int32_t& value);

/// The whole of `text`, 1 to 7 hexadecimal digits of either case ("0A",
/// "8c"), as a number; none when it is not one.
std::optional<int32_t> ParseHexNumber(std::string_view text);

}  // namespace morvel
