#include "music/drum_kit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace morvel::music {
namespace {

// The keys of General MIDI's percussion map, which LilyPond plays.
TEST(DrumKit, GivesGeneralMidiPercussionKeys) {
  struct Case {
    const char* drum;
    int key;
  };
  const Case cases[] = {
      {"bd", 36},   {"ss", 37},   {"sn", 38},   {"hc", 39},
      {"hhc", 42},  {"toml", 45}, {"hho", 46},  {"tommh", 48},
      {"cymc", 49}, {"tomh", 50}, {"cymr", 51}, {"tamb", 54},
      {"cb", 56},   {"mar", 70},  {"hhp", 44},  {"tomfl", 41},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, DrumNamed(c.drum).Key) << c.drum;
  for (const char* unknown : {"xyz", ""}) {
    EXPECT_EQ(nullptr, FindDrum(unknown));
    EXPECT_THROW(DrumNamed(unknown), std::invalid_argument);
  }
}

// The feet play the kick and the pedal hi-hat, in a voice of their own.
TEST(DrumKit, KnowsThePiecesTheFeetPlay) {
  for (const char* foot : {"bd", "hhp"})
    EXPECT_TRUE(PlayedByFoot(DrumNamed(foot))) << foot;
  for (const char* hand : {"sn", "hhc", "hho", "tomfl", "cymc"})
    EXPECT_FALSE(PlayedByFoot(DrumNamed(hand))) << hand;
}

TEST(DrumKit, StrikesTheInstrumentsPieceAndTheKickWithoutOne) {
  const std::map<std::string, const DrumPiece*> pieces = PiecesOfInstruments(
      {{"01", "sn"}, {"02", "hhc"}, {"04:42", "hhc"}, {"04:38", "sn"}});
  struct Case {
    int16_t instrument;
    int16_t key;
    const char* drum;
  };
  const Case cases[] = {
      {1, 48, "sn"},
      {2, 48, "hhc"},
      {kNone, 48, "bd"},  // no instrument
      {3, 48, "bd"},      // an instrument without a piece
      // A drum machine: each pitch its own piece, the kick for one without.
      {4, 42, "hhc"},
      {4, 38, "sn"},
      {4, 60, "bd"},
  };
  for (const Case& c : cases) {
    NoteColumnCell cell;
    cell.Instrument = c.instrument;
    cell.Key = c.key;
    EXPECT_EQ(c.drum, StruckDrum(pieces, cell).Name)
        << c.instrument << " at " << c.key;
  }
  EXPECT_THROW(PiecesOfInstruments({{"01", "gong"}}), std::invalid_argument);
}

TEST(DrumKit, FindsThePieceOfAGeneralMidiKey) {
  const std::pair<int, const char*> cases[] = {
      {36, "bd"},
      {38, "sn"},
      {42, "hhc"},
      {46, "hho"},
      {49, "cymc"},
      // Keys the kit has no piece of sound like one it has.
      {35, "bd"},
      {40, "sn"},
      {44, "hhc"},
      {57, "cymc"}};
  for (const auto& [key, name] : cases) {
    ASSERT_NE(nullptr, DrumOfKey(key)) << key;
    EXPECT_EQ(name, DrumOfKey(key)->Name) << key;
  }
  EXPECT_EQ(nullptr, DrumOfKey(20));
}

}  // namespace
}  // namespace morvel::music
