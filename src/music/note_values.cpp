#include "music/note_values.h"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <stdexcept>
#include <string>

#include "music/beat_rhythm.h"

namespace morvel::music {
namespace {

constexpr std::array<int32_t, 8> kBases = {1, 2, 4, 8, 16, 32, 64, 128};

// `numerator`/`denominator` divided by `common`, a positive divisor of
// both. The lengths of a score's millions of values and events share a
// power of two, if anything, which a shift divides out far sooner than a
// division does.
Fraction Reduced(int64_t numerator, int64_t denominator, int64_t common) {
  if ((common & (common - 1)) == 0) {
    const int shift = std::countr_zero(static_cast<uint64_t>(common));
    return {numerator >> shift, denominator >> shift};
  }
  return {numerator / common, denominator / common};
}

}  // namespace

Fraction LinesLength(int64_t lines, int32_t lineValue) {
  const int64_t common = std::gcd(lines, int64_t{lineValue});
  if (common == 0) return {0, 1};
  return Reduced(lines, lineValue, common);
}

Fraction Sum(const Fraction& a, const Fraction& b) {
  const int64_t numerator =
      a.Numerator * b.Denominator + b.Numerator * a.Denominator;
  const int64_t denominator = a.Denominator * b.Denominator;
  return Reduced(numerator, denominator, std::gcd(numerator, denominator));
}

Fraction ValueLength(const NoteValue& value) {
  // Each dot adds half of what came before: 1/4.. is 7/16.
  const int64_t denominator =
      (int64_t{value.Base} << value.Dots) * (value.Triplet ? 3 : 1);
  const int64_t numerator =
      ((int64_t{2} << value.Dots) - 1) * (value.Triplet ? 2 : 1);
  return Reduced(numerator, denominator, std::gcd(numerator, denominator));
}

std::optional<NoteValue> SingleValue(int32_t lines, int32_t lineValue) {
  if (lines < 1) return std::nullopt;
  for (int32_t value = 1; value <= lineValue; value *= 2) {
    if (lineValue % value != 0) continue;
    const int32_t base = lineValue / value;  // lines of the undotted value
    if (lines == base) return NoteValue{value, 0};
    // A dot needs a base that halves evenly, or the integer division would accept a wrong length.
    // At 1/16 a quarter is 4 lines, so 6 lines make it dotted and 7 double-dotted.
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
  // With dots, 11 lines of 1/16 become a half (8), then an eighth (2) that the last line dots; the
  // quarter did not fit, so the eighth opens a new part. Zero lines give an empty list.
  std::vector<NoteValue> values;
  int64_t remaining = lines;
  while (remaining != 0) {
    int lastTaken = -1;
    for (int i = 0; i < static_cast<int>(kBases.size()); ++i) {
      const int32_t base = kBases[static_cast<size_t>(i)];
      // A finer base would be worth 0 lines and seem to fit without end.
      if (base > lineValue) break;
      const int64_t worth = lineValue / base;
      if (remaining < worth) continue;
      remaining -= worth;
      // At i = 0 an untouched lastTaken of -1 also equals i - 1; the second test keeps that case
      // from dotting an empty list or a value of an earlier pass.
      if (dotted && lastTaken == i - 1 && lastTaken >= 0)
        ++values.back().Dots;
      else
        values.push_back({base, 0});
      lastTaken = i;
    }
    // A pass that takes nothing would repeat forever. It happens for a negative length, or for one
    // line of 1/256, where the smallest base is worth two.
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
  // The unchecked dereference relies on each piece being a length that SingleValue can spell.
  for (const int32_t piece :
       BeatPieces(*meter, position, lines, rest, lineValue))
    values.push_back(*SingleValue(piece, lineValue));
  return values;
}

std::vector<NoteValue> GridValues(const TimeSignature& time, int32_t unitValue,
                                  bool dotted, bool beatRhythm,
                                  int32_t position, int32_t units, bool rest) {
  const auto binary = [&](int32_t at, int32_t length, int32_t value) {
    return beatRhythm ? BeatValues(time, value, dotted, at, length, rest)
                      : BarValues(length, value, dotted);
  };
  if (unitValue % 3 != 0) return binary(position, units, unitValue);
  // Three units make the grid's finest binary value.
  if (position % 3 == 0 && units % 3 == 0)
    return binary(position / 3, units / 3, unitValue / 3);
  std::vector<NoteValue> values;
  const int32_t beat = std::max(1, unitValue / time.BeatType);
  while (units > 0) {
    const int32_t piece = std::min(units, beat - position % beat);
    if (position % 3 == 0 && piece % 3 == 0) {
      for (const NoteValue& value : BarValues(piece / 3, unitValue / 3, dotted))
        values.push_back(value);
    } else {
      // A triplet 1/base lasts 2 * unitValue / (3 * base) units; the
      // largest that fits first. With dots, as in BarValues, the half of
      // the value taken last dots that one.
      int32_t left = piece;
      int32_t lastBase = 0;
      for (int32_t base = 1; left > 0 && base <= 128; base *= 2) {
        const int32_t worth = 2 * unitValue / (3 * base);
        if (2 * unitValue % (3 * base) != 0 || worth > left) continue;
        while (left >= worth) {
          if (dotted && lastBase == base / 2 && lastBase > 0)
            ++values.back().Dots;
          else
            values.push_back({base, 0, true});
          lastBase = base;
          left -= worth;
        }
      }
      if (left > 0)
        throw std::logic_error(
            "a unit value of 1/" + std::to_string(unitValue) +
            " cannot spell a length of " + std::to_string(piece) + " units");
    }
    position += piece;
    units -= piece;
  }
  return values;
}

namespace {

// Shapes a speller keeps at most: a part of ordinary bars asks for a few
// hundred, and bars of thousands of lines could ask for millions.
constexpr size_t kMostKept = size_t{1} << 14;

// Positions and lengths below this are looked up in a table of their own.
constexpr int32_t kNear = 64;

}  // namespace

GridSpeller::GridSpeller(const TimeSignature& time, int32_t unitValue,
                         bool dotted, bool beatRhythm)
    : time_(time),
      unitValue_(unitValue),
      dotted_(dotted),
      beatRhythm_(beatRhythm) {}

const std::vector<NoteValue>& GridSpeller::Values(int32_t position,
                                                  int32_t units, bool rest) {
  const bool near =
      position >= 0 && units >= 0 && position < kNear && units < kNear;
  const size_t nearSlot = near ? (static_cast<size_t>(position) * kNear +
                                  static_cast<size_t>(units)) *
                                         2 +
                                     (rest ? 1 : 0)
                               : 0;
  const uint64_t key = (uint64_t{static_cast<uint32_t>(position)} << 32) |
                       (uint64_t{static_cast<uint32_t>(units)} << 1) |
                       (rest ? 1 : 0);
  if (near) {
    if (near_.empty()) near_.assign(kNear * kNear * 2, -1);
    if (near_[nearSlot] >= 0)
      return spelled_[static_cast<size_t>(near_[nearSlot])];
  } else if (const auto found = known_.find(key); found != known_.end()) {
    return spelled_[found->second];
  }
  std::vector<NoteValue> values = GridValues(
      time_, unitValue_, dotted_, beatRhythm_, position, units, rest);
  if (spelled_.size() >= kMostKept) {
    unkept_ = std::move(values);
    return unkept_;
  }
  if (near)
    near_[nearSlot] = static_cast<int32_t>(spelled_.size());
  else
    known_.emplace(key, spelled_.size());
  spelled_.push_back(std::move(values));
  return spelled_.back();
}

std::vector<TupletBracket> TupletBrackets(const VoiceEvents& events,
                                          int32_t beatType) {
  std::vector<TupletBracket> brackets;
  bool any = false;
  for (const Event& event : events)
    for (const NoteValue& value : event.Values) any = any || value.Triplet;
  if (!any) return brackets;
  Fraction at{0, 1};
  bool open = false;
  for (const Event& event : events)
    for (const NoteValue& value : event.Values) {
      TupletBracket bracket;
      if (value.Triplet && !open) bracket.Starts = open = true;
      // An open bracket means an earlier value was already pushed, so back() exists.
      if (!value.Triplet && open) {
        brackets.back().Stops = true;
        open = false;
      }
      // `at` is now this value's end, counted from the bar's start. Over quarter beats, triplet
      // eighths end at 1/12, 1/6 and 1/4, and only the third lands on a beat.
      at = Sum(at, ValueLength(value));
      // A bracket ends with its beat.
      if (open && (at.Numerator * beatType) % at.Denominator == 0) {
        bracket.Stops = true;
        open = false;
      }
      brackets.push_back(bracket);
    }
  // The bar's values may end within a beat, so the last one closes the bracket.
  if (open) brackets.back().Stops = true;
  return brackets;
}

}  // namespace morvel::music
