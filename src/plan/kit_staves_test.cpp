/*
 * Feeds small hand-built voices to ShareKitStaves and checks which tracks end up on which staff.
 * One helper builds the voices and another flattens the result into a single string, so a table of
 * cases can state names, order and joined tracks at once. A second test looks at the fields a join
 * combines.
 */
#include "plan/kit_staves.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

using music::KitPiece;

// The key range follows from the track number, so two voices never have equal ranges: track 1 gets
// 37 to 41, track 2 gets 38 to 42.
ReadableVoice Voice(int track, const std::string& name, bool drums,
                    std::map<std::string, KitPiece> pieces = {}) {
  ReadableVoice voice;
  voice.Track = track;
  voice.Name = name;
  voice.Drums = drums;
  voice.DrumOfInstrument = std::move(pieces);
  voice.LowestKey = 36 + track;
  voice.HighestKey = 40 + track;
  return voice;
}

// Writes each voice as its name, its own track, then its joined tracks in the order they joined. A
// name may end in a number itself: "Drums 2 3+4" is the staff "Drums 2" of track 3, which track 4
// joined.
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
       {Voice(1, "Bass", false),
        Voice(2, "Kick", true, {{"01", KitPiece::BassDrum}}),
        Voice(3, "Lead", false),
        Voice(4, "Snare", true, {{"02", KitPiece::Snare}}),
        Voice(5, "Hats", true,
              {{"03", KitPiece::ClosedHiHat}, {"02", KitPiece::Snare}})},
       "Bass 1, Drums 2+4+5, Lead 3"},
      {"a single drum track keeps its name",
       {Voice(1, "Beat", true, {{"01", KitPiece::BassDrum}}),
        Voice(2, "Pad", false)},
       "Beat 1, Pad 2"},
      {"an instrument that strikes two pieces keeps two staves",
       {Voice(1, "Kick", true, {{"01", KitPiece::BassDrum}}),
        Voice(2, "Snare", true, {{"01", KitPiece::Snare}})},
       "Kick 1, Snare 2"},
      {"two sounds without a piece share a kit on lines of their own",
       {Voice(1, "Perc", true, {{"01", KitPiece::Percussion1}}),
        Voice(2, "Fx", true, {{"02", KitPiece::Percussion1}})},
       "Drums 1+2"},
      {"a kit past eight pieces takes a second staff",
       {Voice(1, "Kit", true,
              {{"01", KitPiece::Snare},
               {"02", KitPiece::ClosedHiHat},
               {"03", KitPiece::OpenHiHat},
               {"04", KitPiece::CrashCymbal},
               {"05", KitPiece::LowTom}}),
        Voice(2, "Toms", true,
              {{"06", KitPiece::HighTom}, {"07", KitPiece::HiMidTom}}),
        Voice(3, "Latin", true,
              {{"08", KitPiece::HighConga}, {"09", KitPiece::LowConga}}),
        Voice(4, "Bells", true, {{"0A", KitPiece::Cowbell}})},
       "Drums 1+2, Drums 2 3+4"},
  };
  for (const auto& c : cases) {
    // The call edits its argument in place and the table is const, so each case works on a copy.
    std::vector<ReadableVoice> voices = c.voices;
    ShareKitStaves(voices);
    EXPECT_EQ(c.staves, Staves(voices)) << c.what;
  }
}

TEST(KitStaves, AKitTakesTheInstrumentsAndRangeOfItsTracks) {
  std::vector<ReadableVoice> voices = {
      Voice(1, "Kick", true, {{"01", KitPiece::BassDrum}}),
      Voice(2, "Snare", true, {{"02", KitPiece::Snare}})};
  ShareKitStaves(voices);
  // Stops the test here on failure, since the checks below read the first voice.
  ASSERT_EQ(1u, voices.size());
  EXPECT_EQ((std::map<std::string, KitPiece>{{"01", KitPiece::BassDrum},
                                             {"02", KitPiece::Snare}}),
            voices[0].DrumOfInstrument);
  // The low end comes from track 1 and the high end from track 2, so neither voice's own range
  // would pass.
  EXPECT_EQ(37, voices[0].LowestKey);
  EXPECT_EQ(42, voices[0].HighestKey);
}

}  // namespace
}  // namespace morvel
