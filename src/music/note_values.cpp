#include "music/note_values.h"

#include <array>
#include <numeric>
#include <stdexcept>
#include <string>

#include "music/beat_rhythm.h"

namespace morvel::music {
namespace {

constexpr std::array<int32_t, 8> kBases = {1, 2, 4, 8, 16, 32, 64, 128};

}  // namespace

Fraction LinesLength(int64_t lines, int32_t lineValue) {
  const int64_t common = std::gcd(lines, int64_t{lineValue});
  if (common == 0) return {0, 1};
  return {lines / common, lineValue / common};
}

Fraction Sum(const Fraction& a, const Fraction& b) {
  const int64_t numerator =
      a.Numerator * b.Denominator + b.Numerator * a.Denominator;
  const int64_t denominator = a.Denominator * b.Denominator;
  const int64_t common = std::gcd(numerator, denominator);
  return {numerator / common, denominator / common};
}

Fraction ValueLength(const NoteValue& value) {
  // Each dot adds half of what came before: 1/4.. is 7/16.
  const int64_t denominator = int64_t{value.Base} << value.Dots;
  const int64_t numerator = (int64_t{2} << value.Dots) - 1;
  const int64_t common = std::gcd(numerator, denominator);
  return {numerator / common, denominator / common};
}

std::optional<NoteValue> SingleValue(int32_t lines, int32_t lineValue) {
  if (lines < 1) return std::nullopt;
  for (int32_t value = 1; value <= lineValue; value *= 2) {
    if (lineValue % value != 0) continue;
    const int32_t base = lineValue / value;  // lines of the undotted value
    if (lines == base) return NoteValue{value, 0};
    if (base % 2 == 0 && lines == base + base / 2) return NoteValue{value, 1};
    if (base % 4 == 0 && lines == base + base / 2 + base / 4)
      return NoteValue{value, 2};
  }
  return std::nullopt;
}

// Each pass takes every value that still fits, largest first; with dots a
// value right after the one taken before it in the same pass lengthens that
// part instead of opening a new one.
std::vector<NoteValue> BarValues(int32_t lines, int32_t lineValue,
                                 bool dotted) {
  std::vector<NoteValue> values;
  int64_t remaining = lines;
  while (remaining != 0) {
    int lastTaken = -1;
    for (int i = 0; i < static_cast<int>(kBases.size()); ++i) {
      const int32_t base = kBases[static_cast<size_t>(i)];
      if (base > lineValue) break;
      const int64_t worth = lineValue / base;
      if (remaining < worth) continue;
      remaining -= worth;
      if (dotted && lastTaken == i - 1 && lastTaken >= 0)
        ++values.back().Dots;
      else
        values.push_back({base, 0});
      lastTaken = i;
    }
    if (lastTaken < 0)
      throw std::logic_error("a line value of 1/" + std::to_string(lineValue) +
                             " cannot spell a length of " +
                             std::to_string(lines) + " lines");
  }
  return values;
}

std::vector<NoteValue> BeatValues(const TimeSignature& time, int32_t lineValue,
                                  bool dotted, int32_t position, int32_t lines,
                                  bool rest) {
  const std::optional<Meter> meter =
      MeterOf(time.Beats, time.BeatType, lineValue);
  if (!meter) return BarValues(lines, lineValue, dotted);
  std::vector<NoteValue> values;
  for (const int32_t piece :
       BeatPieces(*meter, position, lines, rest, lineValue))
    values.push_back(*SingleValue(piece, lineValue));
  return values;
}

}  // namespace morvel::music
