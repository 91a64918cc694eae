/*
 * Builds whole song documents from fixture patterns and checks what AnalyseTrackUsage reports for
 * them. They all go through Analyse: the text becomes SongLines, IndexSongLines fills the index
 * from those lines, and the analysis takes both. The table varies patterns, sequence and settings,
 * while several later tests edit the finished text to reach other forms of a track or row.
 */
#include "song/track_usage.h"

#include <gtest/gtest.h>

#include "core/song_document_error.h"
#include "song/song_index.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

using test::FixturePattern;
using test::FixtureTrack;

// A 64-line pattern with `count` tracks and one row with `cell` in `track`.
FixturePattern NoteInTrack(int count, int track, const char* cell = "C-4",
                           int line = 0) {
  FixturePattern pattern{64,
                         std::vector<FixtureTrack>(static_cast<size_t>(count))};
  // `track` counts from 1 and must not exceed `count`, as it indexes the vector unchecked.
  pattern.Tracks[static_cast<size_t>(track - 1)].Rows.push_back({line, {cell}});
  return pattern;
}

// `pattern` with a note in `track` too.
FixturePattern AndNoteIn(FixturePattern pattern, int track) {
  // The pattern must already have this track. It comes by value, so the caller's own stays as it
  // was.
  pattern.Tracks[static_cast<size_t>(track - 1)].Rows.push_back({0, {"E-4"}});
  return pattern;
}

TrackUsage Analyse(const std::string& document,
                   const TrackSettings& tracks = {}) {
  const SongLines lines(document);
  SongIndex index;
  IndexSongLines(lines, index);
  return AnalyseTrackUsage(lines, index, tracks);
}

TEST(AnalyseTrackUsage, FindsTheHighestTrackWithNotesAndCountsVoices) {
  struct Case {
    const char* name;
    std::vector<FixturePattern> patterns;
    std::vector<int> sequence;
    std::vector<int> unused;
    int32_t usedTrackCount, voices;
    // The highest track with a note, and those after the 16th; as the
    // first when not given.
    int32_t highest = -1;
    std::vector<int32_t> later = {};
  };
  // Settings change only Voices: with track 3 unused the count stays 3 and the voices drop to 2.
  // Notes in 3, 17 and 19 raise the count from 3 to 16, with 19 the highest; a note in 19 alone
  // leaves it at 0. A row at 64 is not below a length of 64, so it is ignored.
  const Case cases[] = {
      {"notes in track 3", {NoteInTrack(4, 3)}, {0}, {}, 3, 3},
      {"track 3 not converted", {NoteInTrack(4, 3)}, {0}, {3}, 3, 2},
      {"tracks 1-3 not converted", {NoteInTrack(4, 3)}, {0}, {1, 2, 3}, 3, 0},
      {"note-offs count", {NoteInTrack(2, 2, "OFF")}, {0}, {}, 2, 2},
      {"row at the pattern length",
       {NoteInTrack(2, 2, "C-4", 64)},
       {0},
       {},
       0,
       0},
      {"pattern never played",
       {FixturePattern{64, {{}}}, NoteInTrack(3, 3)},
       {0},
       {},
       0,
       0},
      {"capped at 16",
       {AndNoteIn(AndNoteIn(NoteInTrack(20, 19), 3), 17)},
       {0},
       {},
       16,
       16,
       19,
       {17, 19}},
      // The default score would have no note to write.
      {"notes after the 16th only",
       {NoteInTrack(20, 19)},
       {0},
       {},
       0,
       0,
       19,
       {19}},
      {"no sequence", {NoteInTrack(2, 2)}, {}, {}, 0, 0},
      {"most tracks in a later pattern",
       {FixturePattern{64, {{}}}, NoteInTrack(5, 5)},
       {0, 1},
       {},
       5,
       5},
  };
  for (const Case& c : cases) {
    TrackSettings tracks;
    for (const int track : c.unused) tracks[track].Used = false;
    const TrackUsage usage =
        Analyse(test::MakeSongDocument(c.patterns, c.sequence), tracks);
    EXPECT_EQ(c.usedTrackCount, usage.UsedTrackCount) << c.name;
    EXPECT_EQ(c.voices, usage.Voices) << c.name;
    EXPECT_EQ(c.highest < 0 ? c.usedTrackCount : c.highest, usage.HighestTrack)
        << c.name;
    EXPECT_EQ(c.later, usage.LaterTracks) << c.name;
  }
}

TEST(AnalyseTrackUsage, OnlyTheCountedTrackElementMakesTracks) {
  std::string document = test::MakeSongDocument({NoteInTrack(2, 2)}, {0});
  // Renamed, the second block is no counted track and its notes count not.
  const std::string open = "<PatternTrack type=\"PatternTrack\">";
  // The last opening tag is that of the track with the note. Its spelling must match the
  // builder's, or replace throws std::out_of_range.
  document.replace(document.rfind(open), open.size(),
                   "<PatternGroupTrack type=\"PatternGroupTrack\">");
  const TrackUsage usage = Analyse(document);
  EXPECT_EQ(0, usage.UsedTrackCount);
  EXPECT_EQ(0, usage.Voices);
}

TEST(AnalyseTrackUsage, AnEmptyTrackInOneTagIsATrack) {
  // The second pattern has its note behind two empty tracks: were the one-tag form not counted,
  // that note would fall to track 1 and the result would be 1, not 3.
  const std::string document =
      test::MakeSongDocument({NoteInTrack(4, 1), NoteInTrack(4, 3)}, {0, 1});
  for (const char* const tag :
       {"<PatternTrack type=\"PatternTrack\"/>", "<PatternTrack />"}) {
    const std::string oneTag = test::EmptyTracksAsOneTag(document, tag);
    // Without this the test could pass on the long form if the rewrite matched nothing.
    ASSERT_NE(document, oneTag);
    const TrackUsage usage = Analyse(oneTag);
    EXPECT_EQ(3, usage.UsedTrackCount) << tag;
    EXPECT_EQ(3, usage.Voices) << tag;
  }
}

TEST(AnalyseTrackUsage, AnEmptyDocumentFindsNothing) {
  EXPECT_EQ(0, Analyse("").Voices);
}

TEST(AnalyseTrackUsage, AnUnclosedRowReadsPastTheEndAndFails) {
  std::string document = test::MakeSongDocument({NoteInTrack(1, 1)}, {0});
  // Erases just the seven characters of the tag, so the row never ends and the scan runs off the
  // document.
  document.erase(document.find("</Line>"), 7);
  EXPECT_THROW(Analyse(document), SongDocumentError);
}

}  // namespace
}  // namespace morvel
