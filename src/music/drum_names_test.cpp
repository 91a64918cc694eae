#include "music/drum_names.h"

#include <gtest/gtest.h>

#include <set>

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
      {"Kick", "bd"},        {"TranceBD055", "bd"}, {"Snare 2", "sn"},
      {"Clap", "hc"},        {"Rimshot", "ss"},     {"4-Hihat", "hhc"},
      {"Open Hihat", "hho"}, {"OpenHat", "hho"},    {"Crash", "cymc"},
      {"Ride", "cymr"},      {"China", "cymch"},    {"Splash", "cyms"},
      {"Tom", "tommh"},      {"Tom Hi", "tomh"},    {"Low Tom", "toml"},
      {"Floor Tom", "toml"}, {"Shaker", "mar"},     {"Tambourine", "tamb"},
      {"Cowbell", "cb"},     {"Conga", "cgh"},      {"Bongo", "boh"},
      {"Percussion", ""},    {"Drums", ""},         {"Lead", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.drum, DrumNameFor(c.name)) << c.name;
}

// The keys of General MIDI's percussion map, which LilyPond plays.
TEST(DrumMidiKey, GivesGeneralMidiPercussionKeys) {
  struct Case {
    const char* drum;
    int key;
  };
  const Case cases[] = {
      {"bd", 36},   {"ss", 37},   {"sn", 38},   {"hc", 39},
      {"hhc", 42},  {"toml", 45}, {"hho", 46},  {"tommh", 48},
      {"cymc", 49}, {"tomh", 50}, {"cymr", 51}, {"tamb", 54},
      {"cb", 56},   {"mar", 70},  {"xyz", 0},   {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, DrumMidiKey(c.drum)) << c.drum;
}

// Instrument names that ask for each drum the names can give.
constexpr const char* kNamedDrums[] = {
    "Kick",    "Snare",  "Clap",       "Rim",     "Hihat", "Open Hihat",
    "Crash",   "Ride",   "China",      "Splash",  "Tom",   "Tom Hi",
    "Tom Low", "Shaker", "Tambourine", "Cowbell", "Conga", "Bongo"};

// A drum the names give or a neutral one without a key would be written
// into the score but never heard, and --verify would miss it.
TEST(DrumMidiKey, KnowsEveryDrumTheNamesGive) {
  for (const char* name : kNamedDrums)
    EXPECT_NE(0, DrumMidiKey(DrumNameFor(name))) << name;
  for (const std::string& drum : NeutralDrumNames())
    EXPECT_NE(0, DrumMidiKey(drum)) << drum;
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
