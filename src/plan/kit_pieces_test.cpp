/*
 * Checks how drum sounds get their pieces, from names, from General MIDI keys and from an
 * arrangement's drum map, and how sounds without a piece are spread over free lines. The first two
 * tests plan a voice and then place its unknown sounds, in that order; the last fills the voice by
 * hand to test the placing alone. Expected keys are an instrument (\"00\") where it strikes one
 * piece as a whole, or instrument and pitch (\"00:48\") where pitches are told apart.
 */
#include "plan/kit_pieces.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

using music::KitPiece;

// A song of instruments "00", "01"...: each its name and samples, and
// which sample each key plays (empty: sample 0 for every key).
SongData Song(const std::vector<std::pair<std::string, SampleMap>>& sounds) {
  // Names and samples are pushed in pairs, so one index, the instrument's number, fits both lists.
  SongData song;
  for (const auto& [name, samples] : sounds) {
    song.InstrumentNames.push_back(name);
    song.InstrumentSamples.push_back(samples);
  }
  return song;
}

SampleMap OneSample(const std::string& name) { return {{name}, {}}; }

// Keys 0 to 59 play sample 0, the rest sample 1.
SampleMap TwoSamples(const std::string& low, const std::string& high) {
  // The split at 60 lets pitches 48 and 72 in the tests reach different samples of one instrument.
  SampleMap map{{low, high}, std::vector<int32_t>(120, 0)};
  for (size_t key = 60; key < 120; ++key) map.SampleOfKey[key] = 1;
  return map;
}

TEST(KitPieces, EachSoundStrikesThePieceItsNamesSay) {
  // The expected maps hold the state after both planning and placing. In the last case \"909\"
  // names no piece and is played at several pitches, 36 and 38 among them drum keys, so each pitch
  // is struck by itself. Pitch 60 starts the Latin keys and gets no piece from its number; it and
  // 20 become sounds of their own, taking lines in key order.
  const struct {
    const char* what;
    std::string track;
    SongData song;
    std::map<std::string, std::set<int>> pitches;
    std::map<std::string, KitPiece> pieces;
    std::map<std::string, std::string> sounds;
  } cases[] = {
      {"open and closed hats and a cymbal by their samples",
       "Hats & Cymbal",
       Song({{"ho066", OneSample("ho066")},
             {"hh019", OneSample("hh019")},
             {"DM5-Cymbal-003", OneSample("DM5-Cymbal-003")}}),
       {{"00", {48}}, {"01", {48}}, {"02", {48}}},
       {{"00", KitPiece::OpenHiHat},
        {"01", KitPiece::ClosedHiHat},
        {"02", KitPiece::CrashCymbal}},
       {}},
      {"a sample no name tells gets a line of its own",
       "Perc",
       Song({{"TranceBD055", OneSample("TranceBD055")},
             {"instruments name)", OneSample("")}}),
       {{"00", {48}}, {"01", {48}}},
       {{"00", KitPiece::BassDrum}, {"01", KitPiece::Percussion1}},
       {{"01", "instruments name)"}}},
      {"an instrument's samples strike their own pieces by key",
       "Kit",
       Song({{"Kit 1", TwoSamples("bd01", "sd02")}}),
       {{"00", {48, 72}}},
       {{"00:48", KitPiece::BassDrum}, {"00:72", KitPiece::Snare}},
       {}},
      {"a drum machine's keys strike their General MIDI kit pieces, not "
       "the Latin percussion's",
       "Machine",
       Song({{"909", OneSample("909")}}),
       {{"00", {36, 38, 20, 60}}},
       {{"00:20", KitPiece::Percussion1},
        {"00:36", KitPiece::BassDrum},
        {"00:38", KitPiece::Snare},
        {"00:60", KitPiece::Percussion2}},
       {{"00:20", "909 20"}, {"00:60", "909 60"}}},
  };
  for (const auto& c : cases) {
    ReadableVoice voice;
    voice.Drums = true;
    PlanKitPieces(c.song, c.track, c.pitches, nullptr, voice);
    // Until this runs, every sound without a piece holds the same placeholder, so the two unknown
    // sounds of the drum machine would not yet differ.
    PlaceUnknownDrums(voice);
    EXPECT_EQ(c.pieces, voice.DrumOfInstrument) << c.what;
    EXPECT_EQ(c.sounds, voice.DrumSounds) << c.what;
  }
}

// The arrangement's drum map has the last word: a sample's piece before its
// instrument's, each pitch striking its own.
TEST(KitPieces, TheDrumMapMovesASoundToAnotherPiece) {
  const SongData song = Song({{"ho066", OneSample("ho066")},
                              {"TranceBD055", OneSample("TranceBD055")},
                              {"Kit 1", TwoSamples("bd01", "fx02")}});
  Arrangement arrangement;
  arrangement.DrumsBySample["ho066"] = {"closed hi-hat", {}, {}};
  arrangement.DrumsBySample["fx02"] = {"crash cymbal", {}, {}};
  // Keyed by instrument number: 1 is \"01\", whose sample has no entry of its own, so the
  // instrument's piece applies.
  arrangement.DrumsByInstrument[1] = {"snare", {}, {}};
  // Instrument 2 tests the precedence: pitch 48 plays \"bd01\", which the map does not list, and
  // falls back to the ride, while pitch 72 plays \"fx02\" and takes that sample's crash cymbal.
  arrangement.DrumsByInstrument[2] = {"ride", {}, {}};
  ReadableVoice voice;
  voice.Drums = true;
  PlanKitPieces(song, "Drums", {{"00", {48}}, {"01", {48}}, {"02", {48, 72}}},
                &arrangement, voice);
  PlaceUnknownDrums(voice);
  // Even an instrument played at one pitch is keyed by pitch here, since following the map
  // replaces the instrument's entry with one for each pitch.
  EXPECT_EQ((std::map<std::string, KitPiece>{{"00:48", KitPiece::ClosedHiHat},
                                             {"01:48", KitPiece::Snare},
                                             {"02:48", KitPiece::RideCymbal},
                                             {"02:72", KitPiece::CrashCymbal}}),
            voice.DrumOfInstrument);
  EXPECT_TRUE(voice.DrumSounds.empty());
  // Without a map, the names' guess.
  ReadableVoice guessed;
  // With no map to follow, the single sample stays under the plain instrument key.
  PlanKitPieces(song, "Drums", {{"00", {48}}}, nullptr, guessed);
  EXPECT_EQ((std::map<std::string, KitPiece>{{"00", KitPiece::OpenHiHat}}),
            guessed.DrumOfInstrument);
}

TEST(KitPieces, SoundsWithoutAPieceTakeLinesNoPieceOfTheKitStandsOn) {
  // \"00\" and \"01\" are also in DrumSounds, so their Percussion1 is only a placeholder and
  // reserves no line; the snare of \"02\" does.
  ReadableVoice voice;
  // The snare's line is where the first free line would otherwise be.
  voice.DrumOfInstrument = {{"00", KitPiece::Percussion1},
                            {"01", KitPiece::Percussion1},
                            {"02", KitPiece::Snare}};
  voice.DrumSounds = {{"00", "Shaker A"}, {"01", "Fx B"}};
  PlaceUnknownDrums(voice);
  EXPECT_EQ(KitPiece::Percussion1, voice.DrumOfInstrument.at("00"));
  EXPECT_EQ(KitPiece::Percussion2, voice.DrumOfInstrument.at("01"));
  // Keys of one instrument's one sample share its line; another
  // instrument's sample of that name is a sound apart.
  voice.DrumOfInstrument = {{"00:48", KitPiece::Percussion1},
                            {"00:50", KitPiece::Percussion1},
                            {"01", KitPiece::Percussion1}};
  // Sounds are told apart by the instrument before the colon plus the title: the first two entries
  // both become \"00 Fx B\", the third \"01 Fx B\", so two lines are used.
  voice.DrumSounds = {{"00:48", "Fx B"}, {"00:50", "Fx B"}, {"01", "Fx B"}};
  PlaceUnknownDrums(voice);
  EXPECT_EQ(KitPiece::Percussion1, voice.DrumOfInstrument.at("00:48"));
  EXPECT_EQ(KitPiece::Percussion1, voice.DrumOfInstrument.at("00:50"));
  EXPECT_EQ(KitPiece::Percussion2, voice.DrumOfInstrument.at("01"));
}

}  // namespace
}  // namespace morvel
