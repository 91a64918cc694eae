/*
 * Reduces the struck keys to a 12-bit set of pitch classes and compares it with the chord
 * templates built on each sounding root. Every match gets one rank number and the lowest is kept,
 * so all preferences between chords lie in that number. No state outlasts a call.
 */
#include "music/chord_naming.h"

#include <algorithm>
#include <bit>

namespace morvel::music {
namespace {

uint32_t Bit(int32_t pitchClass) {
  // The remainder of a negative number is negative in C++, so 12 is added and reduced again: -1
  // becomes 11.
  return 1u << static_cast<uint32_t>(((pitchClass % 12) + 12) % 12);
}

// The template's pitch classes on `root`, less its perfect fifth.
uint32_t WithoutFifth(const ChordTemplate& row, int32_t root) {
  return ChordPitchClasses(row.Kind, root) & ~Bit(root + 7);
}

struct Candidate {
  ChordSymbol Symbol;
  int32_t Rank = 0;  ///< lower wins
};

}  // namespace

std::optional<ChordSymbol> NameChord(std::span<const int32_t> keys,
                                     const ChordNaming& naming) {
  if (keys.empty()) return std::nullopt;
  uint32_t classes = 0;
  for (const int32_t key : keys) classes |= Bit(key);
  const int32_t bass =
      ((*std::min_element(keys.begin(), keys.end()) % 12) + 12) % 12;
  const int count = std::popcount(classes);
  if (count < 2) return std::nullopt;
  const auto templates = ChordTemplates();
  std::optional<Candidate> best;
  for (size_t index = 0; index < templates.size(); ++index) {
    const ChordTemplate& row = templates[index];
    if (row.Kind == ChordKind::Power && !naming.PowerChords) continue;
    // Two classes can only be a power chord; with those switched off, no row is left and the
    // result is empty.
    if (count == 2 && row.Kind != ChordKind::Power) continue;
    for (int32_t root = 0; root < 12; ++root) {
      if (!(classes & Bit(root))) continue;
      const bool complete = ChordPitchClasses(row.Kind, root) == classes;
      const bool omitted = !complete && row.FifthMayBeOmitted &&
                           WithoutFifth(row, root) == classes;
      if (!complete && !omitted) continue;
      // Complete before incomplete, root in the bass before a slash chord,
      // then the table's order.
      const int32_t rank = (omitted ? 2000 : 0) + (root == bass ? 0 : 1000) +
                           static_cast<int32_t>(index);
      // On equal ranks the chord found first stays, which is the one with the lower root.
      if (best && best->Rank <= rank) continue;
      best = Candidate{{row.Kind, root, bass, omitted}, rank};
    }
  }
  if (!best) return std::nullopt;
  return best->Symbol;
}

}  // namespace morvel::music
