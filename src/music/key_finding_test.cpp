#include "music/key_finding.h"

#include <gtest/gtest.h>

#include <map>

#include "music/key_signature.h"

namespace morvel::music {
namespace {

// Lines per pitch class; each sounding class gets one head per 4 lines.
PitchClassUse Use(const std::map<int, int64_t>& lines) {
  PitchClassUse use;
  for (const auto& [pitchClass, length] : lines) {
    use.Lines[static_cast<size_t>(pitchClass)] = length;
    use.Heads[static_cast<size_t>(pitchClass)] = (length + 3) / 4;
  }
  return use;
}

TEST(FindKey, NamesTheKeyTheNotesDwellIn) {
  struct Case {
    const char* what;
    std::map<int, int64_t> lines;
    Key expected;
  };
  const Case cases[] = {
      {"C major: tonic and fifth weigh most",
       {{0, 40}, {2, 10}, {4, 20}, {5, 10}, {7, 30}, {9, 10}, {11, 10}},
       {0, 0, true}},
      {"A minor with its raised leading note",
       {{9, 40}, {11, 10}, {0, 20}, {2, 10}, {4, 30}, {5, 10}, {8, 8}},
       {5, 0, false}},
      {"D major",
       {{2, 40}, {4, 10}, {6, 20}, {7, 10}, {9, 30}, {11, 10}, {1, 10}},
       {1, 0, true}},
      {"E-flat major, named by flats",
       {{3, 40}, {5, 10}, {7, 20}, {8, 10}, {10, 30}, {0, 10}, {2, 10}},
       {2, -1, true}},
      {"C-sharp minor, named by sharps",
       {{1, 40}, {3, 10}, {4, 20}, {6, 10}, {8, 30}, {9, 10}, {11, 10}},
       {0, 1, false}},
  };
  for (const Case& c : cases) {
    const std::optional<Key> key = FindKey(Use(c.lines));
    ASSERT_TRUE(key) << c.what;
    EXPECT_EQ(c.expected.TonicStep, key->TonicStep) << c.what;
    EXPECT_EQ(c.expected.TonicAlter, key->TonicAlter) << c.what;
    EXPECT_EQ(c.expected.Major, key->Major) << c.what;
  }
  EXPECT_FALSE(FindKey({}));
}

// A long-held note off the best signature pulls the correlation its way,
// but a key whose signature costs many more accidentals is never taken.
TEST(FindKey, NeverTakesASignatureThatCostsManyMoreAccidentals) {
  PitchClassUse use =
      Use({{0, 10}, {2, 10}, {4, 10}, {5, 10}, {7, 10}, {9, 10}, {11, 10}});
  // F# held long but struck once: a G or D key would correlate well.
  use.Lines[6] = 400;
  use.Heads[6] = 1;
  for (size_t pc : {0, 2, 4, 5, 7, 9, 11}) use.Heads[pc] = 50;
  const std::optional<Key> key = FindKey(use);
  ASSERT_TRUE(key);
  // C major's signature leaves 1 head of 351 to accidentals; G major's 50.
  EXPECT_EQ(0, KeyFifths(*key));
}

}  // namespace
}  // namespace morvel::music
