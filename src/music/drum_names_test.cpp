#include "music/drum_names.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

TEST(SaysDrums, FindsDrumWordsButNotLettersInsideOtherWords) {
  struct Case {
    const char* name;
    bool drums;
  };
  const Case cases[] = {
      {"Kick", true},
      {"4-Hihat", true},
      {"TranceBD055", true},  // "bd" as a word of its own between case changes
      {"drums (k s t)", true},
      {"Bassdrum", true},
      {"SNARE", true},
      {"Superclap", true},
      {"Percussion", true},
      {"Lead", false},
      {"Bass", false},
      {"Override", false},  // "ride" only as a whole word
      {"Hatch", false},     // "hat" too
      {"Tomato", false},    // and "tom"
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.drums, SaysDrums(c.name)) << c.name;
}

}  // namespace
}  // namespace morvel
