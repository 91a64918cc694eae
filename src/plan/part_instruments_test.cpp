#include "plan/part_instruments.h"

#include <gtest/gtest.h>

#include "music/instruments.h"

namespace morvel {
namespace {

// The instrument a pitched voice plays, and how a concert score writes it.
TEST(PartInstruments, APitchedVoicePlaysWhatItsNamesSay) {
  struct Case {
    music::TrackNames names;
    const char* instrument;
    int transposition;
    bool ownClef;
  };
  const Case cases[] = {
      {{"bassline", {}}, "bass-guitar", 12, true},
      {{"Track 01", {{"Fat Bass", {}, 40}}}, "bass-guitar", 12, true},
      {{"", {}}, "piano", 0, false},
      {{"VST: surge (Default)", {}}, "piano", 0, false},
      // Drums on a pitched staff: the piano plays it.
      {{"Kick", {}}, "piano", 0, false},
      {{"PAD Toxic Area", {}}, "synth-pad", 0, false},
      {{"guitar", {}}, "electric-guitar", 12, true},
      // A B-flat trumpet reads at concert pitch in a full score.
      {{"trumpet", {}}, "trumpet", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.Name);
    const music::Instrument& plays = PitchedInstrumentOf(c.names);
    EXPECT_EQ(c.instrument, plays.Id);
    ReadableVoice voice;
    PlayOn(plays, false, std::nullopt, voice);
    EXPECT_EQ(c.instrument, voice.Instrument);
    EXPECT_EQ(c.transposition, voice.Transposition);
    EXPECT_EQ(c.ownClef, KeepsOwnClef(plays));
  }
}

// The arrangement's choice of written or sounding pitch holds in a
// concert score; a transposed score writes every part at its written pitch.
TEST(PartInstruments, ATransposedChoiceWritesThePitchItSays) {
  const struct {
    const char* instrument;
    bool transposedScore;
    std::optional<bool> transposed;
    int transposition;
  } cases[] = {
      {"trumpet", false, std::nullopt, 0},
      {"trumpet", false, true, 2},
      {"trumpet", true, std::nullopt, 2},
      {"trumpet", true, false, 2},
      {"bass-guitar", false, std::nullopt, 12},
      {"bass-guitar", false, false, 0},
      {"alto-sax", false, true, 9},
  };
  for (const auto& c : cases) {
    ReadableVoice voice;
    const music::Instrument* plays = music::FindInstrument(c.instrument);
    ASSERT_NE(nullptr, plays) << c.instrument;
    PlayOn(*plays, c.transposedScore, c.transposed, voice);
    EXPECT_EQ(c.transposition, voice.Transposition)
        << c.instrument << " " << c.transposedScore << " "
        << c.transposed.value_or(-1);
    EXPECT_EQ(c.transposed, voice.Transposed);
  }
}

// No two parts share a name; a name that names nothing gives way to the
// instrument's, and a kit keeps its own.
TEST(PartInstruments, VoicesAreNamedApart) {
  const auto voice = [](std::vector<std::string> sources,
                        std::string instrument, bool drums = false) {
    ReadableVoice one;
    one.NameSources = std::move(sources);
    one.Name = one.NameSources.empty() ? "" : one.NameSources.front();
    one.Instrument = std::move(instrument);
    one.Drums = drums;
    return one;
  };
  std::vector<ReadableVoice> voices = {
      voice({"VST: surge (Default)", ""}, "synth"),
      voice({"VST: surge (Default)", ""}, "synth"),
      voice({"Tracker used: Renoise", "Bassline"}, "bass-guitar"),
      voice({"Lead"}, "synth-lead"),
      voice({"Drums"}, "", true),
  };
  NameVoices(voices);
  std::vector<std::string> names;
  for (const ReadableVoice& one : voices) names.push_back(one.Name);
  EXPECT_EQ((std::vector<std::string>{"Synth 1", "Synth 2", "Bassline", "Lead",
                                      "Drums"}),
            names);
}

}  // namespace
}  // namespace morvel
