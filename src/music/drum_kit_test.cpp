/*
 * Checks the kit's table and the lookups over it: from a piece to its entry, from a name or a
 * General MIDI key to a piece, and from a played cell to the piece it strikes. The expected values
 * are written out by hand, so a changed key or alias that a case covers fails here until the case
 * changes too. The tests share no state and may run in any order.
 */
#include "music/drum_kit.h"

#include <gtest/gtest.h>

#include <optional>

namespace morvel::music {
namespace {

// The keys of General MIDI's percussion map, which LilyPond plays.
TEST(DrumKit, GivesGeneralMidiPercussionKeys) {
  struct Case {
    KitPiece drum;
    int key;
  };
  const Case cases[] = {
      {KitPiece::BassDrum, 36},    {KitPiece::SideStick, 37},
      {KitPiece::Snare, 38},       {KitPiece::HandClap, 39},
      {KitPiece::ClosedHiHat, 42}, {KitPiece::LowTom, 45},
      {KitPiece::OpenHiHat, 46},   {KitPiece::HiMidTom, 48},
      {KitPiece::CrashCymbal, 49}, {KitPiece::HighTom, 50},
      {KitPiece::RideCymbal, 51},  {KitPiece::Tambourine, 54},
      {KitPiece::Cowbell, 56},     {KitPiece::Maracas, 70},
      {KitPiece::PedalHiHat, 44},  {KitPiece::LowFloorTom, 41},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.key, DrumOf(c.drum).Key) << DrumOf(c.drum).Title;
    // DrumOf indexes the table by the enum's value, so this holds only while the table and
    // KitPiece keep the same order.
    EXPECT_EQ(c.drum, DrumOf(c.drum).Piece);
  }
}

// An arrangement names pieces by their titles or a drummer's word.
TEST(DrumKit, KnowsThePiecesAnArrangementNames) {
  // Names are compared in lower case with all but letters and digits dropped, so "closed hihat"
  // meets "Closed Hi-Hat". A closing " 1" may be left off only where the entry is not Unknown:
  // "bass drum" finds "Bass Drum 1", but "percussion" does not find "Percussion 1".
  const std::pair<const char*, std::optional<KitPiece>> cases[] = {
      {"open hi-hat", KitPiece::OpenHiHat},
      {"Open Hi-Hat", KitPiece::OpenHiHat},
      {"closed hihat", KitPiece::ClosedHiHat},
      {"bass drum", KitPiece::BassDrum},
      {"Bass Drum 1", KitPiece::BassDrum},
      {"kick", KitPiece::BassDrum},
      {"SNARE", KitPiece::Snare},
      {"acoustic snare", KitPiece::Snare},
      {"crash cymbal", KitPiece::CrashCymbal},
      {"ride", KitPiece::RideCymbal},
      {"low floor tom", KitPiece::LowFloorTom},
      {"percussion 2", KitPiece::Percussion2},
      {"percussion", std::nullopt},
      {"gong", std::nullopt},
      {"bd", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, piece] : cases)
    EXPECT_EQ(piece, KitPieceNamed(name)) << name;
}

// The feet play the kick and the pedal hi-hat, in a voice of their own.
TEST(DrumKit, KnowsThePiecesTheFeetPlay) {
  for (const KitPiece foot : {KitPiece::BassDrum, KitPiece::PedalHiHat})
    EXPECT_TRUE(PlayedByFoot(DrumOf(foot))) << DrumOf(foot).Title;
  for (const KitPiece hand :
       {KitPiece::Snare, KitPiece::ClosedHiHat, KitPiece::OpenHiHat,
        KitPiece::LowFloorTom, KitPiece::CrashCymbal})
    EXPECT_FALSE(PlayedByFoot(DrumOf(hand))) << DrumOf(hand).Title;
}

TEST(DrumKit, StrikesTheInstrumentsPieceAndTheKickWithoutOne) {
  // StruckDrum looks up instrument and pitch together before the instrument alone. Instrument 4 at
  // 42 finds "04:42"; 1 at 48 misses "01:48" and falls back to "01"; 4 at 60 misses both and
  // strikes the kick.
  const std::map<std::string, const DrumPiece*> pieces =
      PiecesOfInstruments({{"01", KitPiece::Snare},
                           {"02", KitPiece::ClosedHiHat},
                           {"04:42", KitPiece::ClosedHiHat},
                           {"04:38", KitPiece::Snare}});
  struct Case {
    int16_t instrument;
    int16_t key;
    KitPiece drum;
  };
  const Case cases[] = {
      {1, 48, KitPiece::Snare},
      {2, 48, KitPiece::ClosedHiHat},
      {kNone, 48, KitPiece::BassDrum},  // no instrument
      {3, 48, KitPiece::BassDrum},      // an instrument without a piece
      // A drum machine: each pitch its own piece, the kick for one without.
      {4, 42, KitPiece::ClosedHiHat},
      {4, 38, KitPiece::Snare},
      {4, 60, KitPiece::BassDrum},
  };
  for (const Case& c : cases) {
    NoteColumnCell cell;
    cell.Instrument = c.instrument;
    cell.Key = c.key;
    EXPECT_EQ(c.drum, StruckDrum(pieces, cell).Piece)
        << c.instrument << " at " << c.key;
  }
}

TEST(DrumKit, FindsThePieceOfAGeneralMidiKey) {
  // 44 is also the pedal hi-hat's own key, yet it gives the closed hat, because DrumOfKey reads
  // its list of alike keys before the table.
  const std::pair<int, KitPiece> cases[] = {
      {36, KitPiece::BassDrum},
      {38, KitPiece::Snare},
      {42, KitPiece::ClosedHiHat},
      {46, KitPiece::OpenHiHat},
      {49, KitPiece::CrashCymbal},
      // Keys the kit has no piece of sound like one it has.
      {35, KitPiece::BassDrum},
      {40, KitPiece::Snare},
      {44, KitPiece::ClosedHiHat},
      {57, KitPiece::CrashCymbal}};
  for (const auto& [key, name] : cases) {
    // A null must end the test here, since the next line dereferences the result.
    ASSERT_NE(nullptr, DrumOfKey(key)) << key;
    EXPECT_EQ(name, DrumOfKey(key)->Piece) << key;
  }
  EXPECT_EQ(nullptr, DrumOfKey(20));
}

}  // namespace
}  // namespace morvel::music
