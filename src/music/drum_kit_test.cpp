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
      {"bd", 36},   {"ss", 37},   {"sn", 38},    {"hc", 39},   {"hhc", 42},
      {"toml", 45}, {"hho", 46},  {"tommh", 48}, {"cymc", 49}, {"tomh", 50},
      {"cymr", 51}, {"tamb", 54}, {"cb", 56},    {"mar", 70},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, DrumNamed(c.drum).Key) << c.drum;
  for (const char* unknown : {"xyz", ""}) {
    EXPECT_EQ(nullptr, FindDrum(unknown));
    EXPECT_THROW(DrumNamed(unknown), std::invalid_argument);
  }
}

TEST(DrumKit, StrikesTheInstrumentsPieceAndTheKickWithoutOne) {
  const std::map<std::string, const DrumPiece*> pieces =
      PiecesOfInstruments({{"01", "sn"}, {"02", "hhc"}});
  // Two characters per cell; ".." for a cell without an instrument.
  const std::string_view instruments = "0102..03";
  EXPECT_EQ("sn", StruckDrum(pieces, instruments, 0).Name);
  EXPECT_EQ("hhc", StruckDrum(pieces, instruments, 1).Name);
  EXPECT_EQ("bd", StruckDrum(pieces, instruments, 2).Name);
  EXPECT_EQ("bd", StruckDrum(pieces, instruments, 3).Name);
  EXPECT_EQ("bd", StruckDrum(pieces, instruments, 9).Name);  // past the end
  EXPECT_THROW(PiecesOfInstruments({{"01", "gong"}}), std::invalid_argument);
}

}  // namespace
}  // namespace morvel::music
