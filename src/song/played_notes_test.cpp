#include "song/played_notes.h"

#include <gtest/gtest.h>

#include <vector>

#include "song/song_data.h"
#include "support/song_builder.h"
#include "support/song_reading_fixture.h"

namespace morvel {
namespace {

using test::FixtureTrack;

SongReading PlayedModel(const test::PlayedSong& song) {
  SongReading model = test::ModelOf(test::MakePlayedSong(song));
  model.Plays =
      ReadPlayback(model.Lines, model.Index, ReadSongData(model.Lines));
  return model;
}

std::vector<PlayedEdge> EdgesOf(const SongReading& model,
                                const std::vector<int>& tracks) {
  std::vector<PlayedEdge> edges;
  WalkPlayedNotes(model, tracks,
                  [&edges](const PlayedEdge& edge) { edges.push_back(edge); });
  return edges;
}

constexpr int64_t kLine = kPlayedLine;

// Tracks walked as one: in time order, each track's columns its own, and a
// slot that mutes one track ends its notes alone.
TEST(WalkPlayedNotes, WalksTracksAsOnePlayerInTimeOrder) {
  test::PlayedSong song;
  song.Patterns = {{8,
                    {FixtureTrack{{{2, {"C-4 .. 40"}}}},
                     FixtureTrack{{{0, {"E-4"}}, {2, {"G-4"}}}}}}};
  song.Sequence = {0, 0};
  song.Muted = {{}, {0}};
  const SongReading model = PlayedModel(song);
  const auto edge = [](int64_t at, bool start, uint32_t source, int16_t key) {
    return PlayedEdge{at, start, source, key, 0, kNone};
  };
  // Track 2's columns count from 12; the muted slot ends track 1's note at
  // line 8, and the second play's notes are track 2's alone.
  EXPECT_EQ(
      (std::vector<PlayedEdge>{
          edge(0, true, 12, 52), edge(2 * kLine, false, 12, 52),
          edge(2 * kLine, true, 12, 55), edge(2 * kLine + 0x40, true, 0, 48),
          edge(8 * kLine, false, 0, 48), edge(8 * kLine, false, 12, 55),
          edge(8 * kLine, true, 12, 52), edge(10 * kLine, false, 12, 52),
          edge(10 * kLine, true, 12, 55), edge(16 * kLine, false, 12, 55)}),
      EdgesOf(model, {1, 2}));
}

// More tracks than one walk takes: their notes all the same, in time order.
TEST(WalkPlayedNotes, TakesMoreTracksThanOneWalkDoes) {
  test::PlayedSong song;
  std::vector<FixtureTrack> tracks;
  std::vector<int> numbers;
  for (int track = 0; track < 30; ++track) {
    tracks.push_back(FixtureTrack{{{30 - track, {"C-4"}}}});
    numbers.push_back(track + 1);
  }
  song.Patterns = {{32, tracks}};
  song.Sequence = {0};
  const SongReading model = PlayedModel(song);
  const std::vector<PlayedEdge> edges = EdgesOf(model, numbers);
  ASSERT_EQ(60u, edges.size());
  for (size_t i = 1; i < edges.size(); ++i)
    EXPECT_LE(edges[i - 1].At, edges[i].At) << i;
  EXPECT_EQ(1 * kLine, edges.front().At);
  EXPECT_EQ(32 * kLine, edges.back().At);
}

}  // namespace
}  // namespace morvel
