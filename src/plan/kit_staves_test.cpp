#include "plan/kit_staves.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

ReadableVoice Voice(int track, const std::string& name, bool drums,
                    std::map<std::string, std::string> pieces = {}) {
  ReadableVoice voice;
  voice.Track = track;
  voice.Name = name;
  voice.Drums = drums;
  voice.DrumOfInstrument = std::move(pieces);
  voice.LowestKey = 36 + track;
  voice.HighestKey = 40 + track;
  return voice;
}

std::string Staves(const std::vector<ReadableVoice>& voices) {
  std::string text;
  for (const ReadableVoice& voice : voices) {
    text += (text.empty() ? "" : ", ") + voice.Name + " " +
            std::to_string(voice.Track);
    for (const int track : voice.KitTracks) text += "+" + std::to_string(track);
  }
  return text;
}

TEST(KitStaves, DrumTracksShareAStaffWhileItTellsTheirSoundsApart) {
  const struct {
    const char* what;
    std::vector<ReadableVoice> voices;
    const char* staves;
  } cases[] = {
      {"kick, snare and hats join the first drum track's place",
       {Voice(1, "Bass", false), Voice(2, "Kick", true, {{"01", "bd"}}),
        Voice(3, "Lead", false), Voice(4, "Snare", true, {{"02", "sn"}}),
        Voice(5, "Hats", true, {{"03", "hhc"}, {"02", "sn"}})},
       "Bass 1, Drums 2+4+5, Lead 3"},
      {"a single drum track keeps its name",
       {Voice(1, "Beat", true, {{"01", "bd"}}), Voice(2, "Pad", false)},
       "Beat 1, Pad 2"},
      {"an instrument that strikes two pieces keeps two staves",
       {Voice(1, "Kick", true, {{"01", "bd"}}),
        Voice(2, "Snare", true, {{"01", "sn"}})},
       "Kick 1, Snare 2"},
      {"two sounds without a piece share a kit on lines of their own",
       {Voice(1, "Perc", true, {{"01", "perca"}}),
        Voice(2, "Fx", true, {{"02", "perca"}})},
       "Drums 1+2"},
      {"a kit past eight pieces takes a second staff",
       {Voice(1, "Kit", true,
              {{"01", "sn"},
               {"02", "hhc"},
               {"03", "hho"},
               {"04", "cymc"},
               {"05", "toml"}}),
        Voice(2, "Toms", true, {{"06", "tomh"}, {"07", "tommh"}}),
        Voice(3, "Latin", true, {{"08", "cgh"}, {"09", "cgl"}}),
        Voice(4, "Bells", true, {{"0A", "cb"}})},
       "Drums 1+2, Drums 2 3+4"},
  };
  for (const auto& c : cases) {
    std::vector<ReadableVoice> voices = c.voices;
    ShareKitStaves(voices);
    EXPECT_EQ(c.staves, Staves(voices)) << c.what;
  }
}

TEST(KitStaves, AKitTakesTheInstrumentsAndRangeOfItsTracks) {
  std::vector<ReadableVoice> voices = {Voice(1, "Kick", true, {{"01", "bd"}}),
                                       Voice(2, "Snare", true, {{"02", "sn"}})};
  ShareKitStaves(voices);
  ASSERT_EQ(1u, voices.size());
  EXPECT_EQ((std::map<std::string, std::string>{{"01", "bd"}, {"02", "sn"}}),
            voices[0].DrumOfInstrument);
  EXPECT_EQ(37, voices[0].LowestKey);
  EXPECT_EQ(42, voices[0].HighestKey);
}

}  // namespace
}  // namespace morvel
