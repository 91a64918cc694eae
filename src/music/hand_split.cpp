#include "music/hand_split.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace morvel::music {
namespace {

// The written keys each plain staff holds within two ledger lines.
constexpr int kTrebleLow = 57, kTrebleHigh = 84;  // A3 to C6
constexpr int kBassLow = 36, kBassHigh = 64;      // C2 to E4

// How well the chord `keys` reads with its lowest `left` notes in the left
// hand; less is better. First the stretch of each hand beyond a twelfth,
// which no staff shows well; then its stretch beyond a tenth together with
// the semitones the upper staff's lowest note lies below two ledger lines
// of the treble staff and the lower staff's highest above the bass
// staff's; then a chord kept whole before one parted, then the distance
// from `splitKey` (the middle of a whole chord, the gap of a parted one),
// then the wider gap.
std::tuple<int, int, int, int, int> Cost(std::span<const int> keys, size_t left,
                                         int splitKey) {
  const size_t count = keys.size();
  const auto beyond = [](int span, int most) {
    return std::max(0, span - most);
  };
  int wide = 0, off = 0;
  const auto hand = [&](int span) {
    wide += beyond(span, kWidestStaffChord);
    off += beyond(span, kHandSpan);
  };
  if (left > 0) {
    hand(keys[left - 1] - keys.front());
    off += std::max(0, keys[left - 1] - kBassHigh);
  }
  if (left < count) {
    hand(keys.back() - keys[left]);
    off += std::max(0, kTrebleLow - keys[left]);
  }
  if (left == 0 || left == count) {
    const int middle = keys.front() + keys.back();
    const int distance = left == 0 ? std::max(0, 2 * splitKey - middle)
                                   : std::max(0, middle - 2 * splitKey + 1);
    return {wide, off, 0, distance, 0};
  }
  const int distance =
      2 * std::max({0, keys[left - 1] + 1 - splitKey, splitKey - keys[left]});
  return {wide, off, 1, distance, keys[left - 1] - keys[left]};
}

}  // namespace

int LeftHandBelow(std::span<const int> keys, int splitKey) {
  if (keys.empty()) return splitKey;
  size_t best = 0;
  for (size_t left = 1; left <= keys.size(); ++left) {
    if (left < keys.size() && keys[left] == keys[left - 1]) continue;
    if (Cost(keys, left, splitKey) < Cost(keys, best, splitKey)) best = left;
  }
  return best == keys.size() ? keys.back() + 1 : keys[best];
}

int BarSplitKey(const BarChords& rows, int splitKey) {
  // Semitones a staff shows within two ledger lines, with a bracket where
  // need be.
  constexpr int kStaffSpan = kTrebleHigh - kTrebleLow;
  std::tuple<int, int64_t, int> best{0, 0, -1};
  int bestKey = splitKey;
  for (int key = splitKey - kBarSplitReach; key <= splitKey + kBarSplitReach;
       ++key) {
    int lowUpper = 1000, highUpper = -1000, lowLower = 1000, highLower = -1000;
    int64_t off = 0;
    size_t begin = 0;
    for (const size_t end : rows.Ends) {
      const std::span<const int> keys(rows.Keys.data() + begin, end - begin);
      begin = end;
      const int below = LeftHandBelow(keys, key);
      for (const int note : keys) {
        if (note < below) {
          lowLower = std::min(lowLower, note);
          highLower = std::max(highLower, note);
          off += note < kBassLow || note > kBassHigh ? 1 : 0;
        } else {
          lowUpper = std::min(lowUpper, note);
          highUpper = std::max(highUpper, note);
          off += note < kTrebleLow || note > kTrebleHigh ? 1 : 0;
        }
      }
    }
    const int beyond = std::max(0, highUpper - lowUpper - kStaffSpan) +
                       std::max(0, highLower - lowLower - kStaffSpan);
    const std::tuple<int, int64_t, int> cost{beyond, off,
                                             std::abs(key - splitKey)};
    if (std::get<2>(best) < 0 || cost < best) best = cost, bestKey = key;
  }
  return bestKey;
}

void CountChord(ChordCounts& chords, const std::vector<int>& keys,
                int64_t times) {
  const auto found = chords.find(keys);
  if (found != chords.end())
    found->second += times;
  else if (chords.size() < kMostCountedChords)
    chords.emplace(keys, times);
}

bool NeedsGrandStaff(const ChordCounts& chords, int splitKey, int64_t bars,
                     int64_t wideBars) {
  int64_t notes = 0, left = 0;
  bool wide = false;
  for (const auto& [keys, times] : chords) {
    if (keys.empty()) continue;
    wide = wide || keys.back() - keys.front() > kWidestStaffChord;
    const int below = LeftHandBelow(keys, splitKey);
    for (const int key : keys) {
      notes += times;
      if (key < below) left += times;
    }
  }
  // Shares as whole numbers: 100 × part >= share × whole.
  const auto atLeast = [](int64_t part, int64_t whole, int64_t percent) {
    return 100 * part >= percent * whole;
  };
  if (notes == 0 || (!wide && (wideBars == 0 || !atLeast(wideBars, bars, 5))))
    return false;
  return atLeast(left, notes, 5) && atLeast(notes - left, notes, 5);
}

}  // namespace morvel::music
