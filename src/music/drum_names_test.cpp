#include "music/drum_names.h"

#include <gtest/gtest.h>

#include <set>

#include "music/drum_kit.h"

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

TEST(DrumNameFor, NamesTheDrumAnInstrumentsNameAsksFor) {
  struct Case {
    const char* name;
    const char* drum;  // empty: no particular drum
  };
  const Case cases[] = {
      {"Kick", "bd"},
      {"TranceBD055", "bd"},
      {"Snare 2", "sn"},
      {"Clap", "hc"},
      {"Rimshot", "ss"},
      {"4-Hihat", "hhc"},
      {"Open Hihat", "hho"},
      {"OpenHat", "hho"},
      {"Crash", "cymc"},
      {"Ride", "cymr"},
      {"China", "cymch"},
      {"Splash", "cyms"},
      {"Tom", "tommh"},
      {"Tom Hi", "tomh"},
      {"Low Tom", "toml"},
      {"Floor Tom", "toml"},
      {"Shaker", "mar"},
      {"Tambourine", "tamb"},
      {"Cowbell", "cb"},
      {"Conga", "cgh"},
      {"Bongo", "boh"},
      {"Percussion", ""},
      {"Drums", ""},
      {"Lead", ""},
      // Sample names of old trackers, cut to eight capitals.
      {"OPNHIHAT", "hho"},
      {"CRSHCYM1", "cymc"},
      {"OPENHH", "hho"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.drum, DrumNameFor(c.name)) << c.name;
}

// Instrument names that ask for each drum the names can give.
constexpr const char* kNamedDrums[] = {
    "Kick",    "Snare",  "Clap",       "Rim",     "Hihat", "Open Hihat",
    "Crash",   "Ride",   "China",      "Splash",  "Tom",   "Tom Hi",
    "Tom Low", "Shaker", "Tambourine", "Cowbell", "Conga", "Bongo"};

// A drum the names give or a neutral one outside the kit would have no
// place on the staff and no key to sound.
TEST(DrumNameFor, GivesOnlyPiecesOfTheKit) {
  for (const char* name : kNamedDrums)
    EXPECT_NE(nullptr, music::FindDrum(DrumNameFor(name))) << name;
  for (const std::string& drum : NeutralDrumNames())
    EXPECT_NE(nullptr, music::FindDrum(drum)) << drum;
}

// Instruments whose names say no drum are told apart by the neutral drums,
// which must not stand for a drum some other instrument is named after.
TEST(NeutralDrumNames, AreDistinctAndNoneANamedDrum) {
  const std::vector<std::string>& neutral = NeutralDrumNames();
  EXPECT_EQ(neutral.size(),
            std::set<std::string>(neutral.begin(), neutral.end()).size());
  for (const char* name : kNamedDrums) {
    const std::string drum = DrumNameFor(name);
    for (const std::string& other : neutral) EXPECT_NE(drum, other) << name;
  }
}

}  // namespace
}  // namespace morvel
