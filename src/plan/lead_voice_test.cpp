#include "plan/lead_voice.h"

#include <gtest/gtest.h>

#include "support/song_builder.h"
#include "support/song_reading_fixture.h"

namespace morvel {
namespace {

using test::FixtureRow;
using test::FixtureTrack;

// Four tracks of one bar: a low busy bass, block chords high up, a tune
// above middle C, and a drum track.
SongReading Band() {
  std::vector<FixtureRow> bass, chords, tune, drums;
  for (int line = 0; line < 16; ++line) bass.push_back({line, {"A-2"}});
  for (int line = 0; line < 16; line += 2)
    chords.push_back({line, {"A-4", "C-5", "E-5"}});
  for (int line = 0; line < 16; line += 4) tune.push_back({line, {"E-5"}});
  for (int line = 0; line < 16; ++line) drums.push_back({line, {"C-4"}});
  return test::ModelOf(
      test::MakeSongDocument({{16,
                               {FixtureTrack{bass}, FixtureTrack{chords},
                                FixtureTrack{tune}, FixtureTrack{drums}}}},
                             {0}));
}

ReadablePlan PlanOf(const std::vector<int>& tracks, int drumTrack) {
  ReadablePlan plan;
  for (const int track : tracks) {
    ReadableVoice voice;
    voice.Track = track;
    voice.Drums = track == drumTrack;
    plan.Voices.push_back(voice);
  }
  return plan;
}

TEST(LeadVoice, TakesTheBusiestHighSingerNeverDrumsOrChords) {
  const SongReading model = Band();
  struct Case {
    const char* name;
    std::vector<int> tracks;
    int drumTrack;
    std::optional<size_t> lead;
  };
  const Case cases[] = {
      {"the tune, though bass, chords and drums are busier",
       {1, 2, 3, 4},
       4,
       2},
      {"without the tune, the bass sings: chords are none", {1, 2, 4}, 4, 0},
      {"chords alone are still pitched", {2, 4}, 4, 0},
      {"drums alone carry no melody", {4}, 4, std::nullopt},
      {"a pitched voice of drum notes counts as any other", {1, 3, 4}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.lead, LeadVoice(model, PlanOf(c.tracks, c.drumTrack)));
  }
  // The drum notes above middle C, played on a bass: the tune sings over it.
  ReadablePlan bass = PlanOf({1, 3, 4}, 0);
  bass.Voices[2].Instrument = "bass-guitar";
  EXPECT_EQ(1u, LeadVoice(model, bass));
}

TEST(LeadVoice, TheArrangementsLeadWins) {
  const SongReading model = Band();
  ReadablePlan plan = PlanOf({1, 2, 3, 4}, 4);
  // The chord player's part gathers tracks 2 and 1.
  plan.Voices[1].KitTracks = {1};
  plan.Voices.erase(plan.Voices.begin());
  Arrangement arrangement;
  arrangement.Parts.resize(3);
  arrangement.Parts[0].Tracks = {3};
  arrangement.Parts[0].Lead = false;
  arrangement.Parts[1].Tracks = {1, 2};
  arrangement.Parts[1].Lead = true;
  EXPECT_EQ(0u, LeadVoice(model, plan, &arrangement));
  // A lead the plan does not play (its tracks are silent) leaves the guess.
  arrangement.Parts[1].Lead.reset();
  arrangement.Parts[2].Tracks = {9};
  arrangement.Parts[2].Lead = true;
  EXPECT_EQ(LeadVoice(model, plan), LeadVoice(model, plan, &arrangement));
}

}  // namespace
}  // namespace morvel
