/*
 * Checks how a song's effect columns, sequence and header turn into a Playback, and how SecondsAt
 * converts played lines to time. Small songs are described as fixtures, written out as a document,
 * indexed and read back, so the tests exercise the same path from text to Playback as a real
 * document. Most expectations sit in tables whose rows compare tempos and entries whole, default
 * fields included. The timing model and the seconds are also tested on hand-filled structures,
 * without a document.
 */
#include "song/playback.h"

#include <gtest/gtest.h>

#include "support/song_builder.h"

namespace morvel {
namespace {

using test::FixtureEffect;
using test::FixturePattern;
using test::FixtureTrack;
using test::PlayedSong;

// The index must be filled from the same lines before ReadPlayback runs, as it takes both. The
// header data is read separately and handed in.
Playback Read(const PlayedSong& song) {
  const SongLines lines(test::MakePlayedSong(song));
  SongIndex index;
  IndexSongLines(lines, index);
  return ReadPlayback(lines, index, ReadSongData(lines));
}

// Two tracks with a note each, so that the song has tracks to mute.
FixturePattern Pattern(int lines) {
  return {lines, {FixtureTrack{{{0, {"C-4"}}}}, FixtureTrack{{{0, {"E-4"}}}}}};
}

// Effects in `first` belong to the first pattern and those in `second` to the second. An effect
// gives its track, its line within the pattern, its code and its value in hex.
PlayedSong Song(int version, std::vector<FixtureEffect> first,
                std::vector<FixtureEffect> second = {}) {
  PlayedSong song;
  song.DocumentVersion = version;
  // Differs from TempoChange's default of 125, so a reading that missed the header's tempo would
  // show.
  song.Tempo = 120;
  song.Patterns = {Pattern(16), Pattern(16)};
  song.Effects = {std::move(first), std::move(second)};
  song.Sequence = {0, 1};
  return song;
}

// An entry that plays lines `first` up to `end`, muting nothing.
PlayedEntry Plays(int64_t first, int64_t end) {
  // Muted and Section keep their defaults, 0 and -1. Equality covers them too, so a comparison
  // with this entry also asserts that nothing beyond the common set is muted and that no section
  // starts.
  PlayedEntry entry;
  entry.FirstLine = first;
  entry.EndLine = end;
  return entry;
}

std::vector<PlayedEntry> Whole() { return {Plays(0, 16), Plays(0, 16)}; }

TEST(ReadPlayback, ReadsSpeedAndBreaksInBothGenerationsOfCodes) {
  struct Case {
    const char* Name;
    PlayedSong Song;
    // Rows that give three fields take TempoChange's defaults for the rest: 12 ticks per line, the
    // LinesPerBeat model and no held lines.
    std::vector<TempoChange> Tempos;
    std::vector<PlayedEntry> Entries;
  };
  const Case cases[] = {
      {"the header alone", Song(63, {}), {{0, 120, 4}}, Whole()},
      {"a tempo on the first line sets the start",
       Song(63, {{0, 0, "ZT", "DC"}}),
       {{0, 220, 4}},
       Whole()},
      {"numbers: F0 sets the tempo",
       Song(30, {{1, 0, "F0", "DC"}}),
       {{0, 220, 4}},
       Whole()},
      {"a tempo later in the song",
       Song(63, {}, {{2, 4, "ZT", "A0"}}),
       {{0, 120, 4}, {20, 160, 4}},
       Whole()},
      {"lines per beat, letters and numbers",
       Song(63, {{0, 8, "ZL", "02"}}, {{1, 0, "ZL", "04"}}),
       {{0, 120, 4}, {8, 120, 2}, {16, 120, 4}},
       Whole()},
      {"numbers: F1",
       Song(22, {{1, 8, "F1", "03"}}),
       {{0, 120, 4}, {8, 120, 3}},
       Whole()},
      {"the other generation's codes mean nothing",
       Song(30, {{1, 0, "ZT", "DC"}, {1, 4, "ZB", "00"}}),
       {{0, 120, 4}},
       Whole()},
      {"a number code is no command in a newer song",
       Song(63, {{1, 0, "F0", "DC"}}),
       {{0, 120, 4}},
       Whole()},
      {"a too slow tempo and a zero pattern delay are ignored",
       Song(22, {{1, 2, "FD", "00"}, {1, 3, "F0", "10"}}),
       {{0, 120, 4}},
       Whole()},
      {"a break skips the rest and starts the next entry at its line",
       Song(63, {{2, 5, "ZB", "04"}}),
       {{0, 120, 4}},
       {Plays(0, 6), Plays(4, 16)}},
      {"numbers: FB",
       Song(22, {{1, 11, "FB", "00"}}),
       {{0, 120, 4}},
       {Plays(0, 12), Plays(0, 16)}},
      {"a break to a line the pattern lacks starts at its top",
       Song(63, {{1, 3, "ZB", "40"}}),
       {{0, 120, 4}},
       {Plays(0, 4), Plays(0, 16)}},
      {"of two breaks the first wins, and skipped lines change nothing",
       Song(63, {{1, 3, "ZB", "02"}, {0, 3, "ZB", "08"}, {0, 9, "ZT", "DC"}},
            {{0, 0, "ZT", "A0"}, {0, 4, "ZT", "B0"}}),
       {{0, 120, 4}, {4 + 4 - 2, 176, 4}},
       {Plays(0, 4), Plays(2, 16)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Playback playback = Read(c.Song);
    EXPECT_EQ(playback.Tempos, c.Tempos);
    EXPECT_EQ(playback.Entries, c.Entries);
    int64_t lines = 0;
    for (const PlayedEntry& entry : c.Entries)
      lines += entry.EndLine - entry.FirstLine;
    EXPECT_EQ(playback.Lines, lines);
  }
}

// A speed as the song gives it; `model` and `held` as TempoChange has them.
TempoChange Speed(int64_t line, double tempo, int32_t ticks,
                  TimingModel model = TimingModel::Speed, int32_t held = 0) {
  // Lines per beat is fixed at 4, so a case that changes it has to spell out the six fields.
  return {line, tempo, 4, ticks, model, held};
}

constexpr TimingModel kLines = TimingModel::LinesPerBeat;

// An empty `engine` stands for a song that names none, which leaves the timing model to be settled
// from the rest of the header.
PlayedSong Engine(std::optional<int> engine, int ticks, int version,
                  std::vector<FixtureEffect> first,
                  std::vector<FixtureEffect> second = {}) {
  PlayedSong song = Song(version, std::move(first), std::move(second));
  song.EngineVersion = engine;
  song.TicksPerLine = ticks;
  return song;
}

// At 120 beats a minute: a line of 1/8 s at 4 lines per beat, of 2.5 x
// ticks / 120 s by speed (3/16 s at 9 ticks, 1/8 s at 6, 1/16 s at 3).
TEST(ReadPlayback, TimesLinesByTheSongsModelStopsAndHolds) {
  struct Case {
    const char* Name;
    PlayedSong Song;
    std::vector<TempoChange> Tempos;
    std::vector<PlayedEntry> Entries;
    // Worked out by hand from the line lengths above, independently of the expected tempos, so an
    // error in SecondsAt shows even where the changes are read correctly.
    double Seconds;  // to the song's end
  };
  const Case cases[] = {
      {"engine 4 times a line by lines per beat, whatever the ticks",
       Engine(4, 9, 63, {}),
       {Speed(0, 120, 9, kLines)},
       Whole(),
       4},
      {"engine 1 times a line by its ticks",
       Engine(1, 9, 54, {}),
       {Speed(0, 120, 9)},
       Whole(),
       6},
      {"without an engine, lines per beat: engine 4",
       Engine({}, 6, 22, {}),
       {Speed(0, 120, 6, kLines)},
       Whole(),
       4},
      {"letters, speed: ZL sets the ticks per line, ZK too",
       Engine(1, 9, 54, {{1, 8, "ZL", "06"}}, {{2, 0, "ZK", "03"}}),
       {Speed(0, 120, 9), Speed(8, 120, 6), Speed(16, 120, 3)},
       Whole(),
       1.5 + 1 + 1},
      {"numbers, speed: F1 and F2",
       Engine(1, 9, 22, {{1, 8, "F1", "06"}}, {{2, 0, "F2", "03"}}),
       {Speed(0, 120, 9), Speed(8, 120, 6), Speed(16, 120, 3)},
       Whole(),
       3.5},
      {"lines per beat: ZK changes nothing, ZL the lines per beat",
       Engine(4, 6, 63, {{1, 8, "ZK", "03"}}, {{1, 0, "ZL", "08"}}),
       {Speed(0, 120, 6, kLines), {16, 120, 8, 6, kLines, 0}},
       Whole(),
       2 + 1},
      {"letters: ZT00 stops the song after its line",
       Song(63, {{1, 5, "ZT", "00"}}, {{1, 0, "ZT", "A0"}}),
       {Speed(0, 120, 12, kLines)},
       {Plays(0, 6), Plays(0, 0)},
       0.75},
      {"letters: ZL00 stops it too, in the speed model as well",
       Engine(1, 6, 54, {}, {{0, 3, "ZL", "00"}}),
       {Speed(0, 120, 6)},
       {Plays(0, 16), Plays(0, 4)},
       2.5},
      {"numbers: F000 and F100 stop it",
       Song(22, {{1, 2, "F1", "00"}, {2, 9, "F0", "00"}}),
       {Speed(0, 120, 12, kLines)},
       {Plays(0, 3), Plays(0, 0)},
       0.375},
      {"letters: ZD holds its line for more lines",
       Song(63, {{1, 4, "ZD", "03"}}),
       {Speed(0, 120, 12, kLines), Speed(4, 120, 12, kLines, 3),
        Speed(5, 120, 12, kLines)},
       Whole(),
       35 * 0.125},
      {"numbers: FD, on the song's last line",
       Song(22, {}, {{1, 15, "FD", "01"}}),
       {Speed(0, 120, 12, kLines), Speed(31, 120, 12, kLines, 1)},
       Whole(),
       33 * 0.125},
      {"a held line takes its line's tempo, the next line's its own",
       Song(63, {{1, 4, "ZD", "02"}, {2, 4, "ZT", "F0"}, {1, 5, "ZT", "A0"}}),
       {Speed(0, 120, 12, kLines), Speed(4, 240, 12, kLines, 2),
        Speed(5, 160, 12, kLines)},
       Whole(),
       4 * 0.125 + 3 * 60.0 / 960 + 27 * 60.0 / 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Playback playback = Read(c.Song);
    EXPECT_EQ(playback.Tempos, c.Tempos);
    EXPECT_EQ(playback.Entries, c.Entries);
    // Asking for the line just past the last one gives the song's whole length, including a hold
    // on the final line.
    EXPECT_DOUBLE_EQ(SecondsAt(playback, static_cast<double>(playback.Lines)),
                     c.Seconds);
  }
}

TEST(TimingModelOf, TheEngineDecidesElseWhetherTheSongHasLinesPerBeat) {
  struct Case {
    const char* Name;
    // An empty value means the header lacks that field.
    std::optional<int32_t> Engine, LinesPerBeat, Version;
    TimingModel Model;
  };
  // The engine rows contradict what the version or lines per beat would suggest, to show that the
  // engine takes precedence. The last two rows pin the boundary: with both other fields absent,
  // version 10 times by speed and 11 by lines per beat.
  const Case cases[] = {
      {"engine 3", 3, 4, 63, TimingModel::Speed},
      {"engine 4", 4, 4, 22, kLines},
      {"an old song saved again keeps its engine", 1, 4, 54,
       TimingModel::Speed},
      {"no engine, lines per beat", {}, 4, 22, kLines},
      {"no engine, a Renoise 1.x document", {}, {}, 10, TimingModel::Speed},
      {"no engine, no lines per beat, a later document", {}, {}, 11, kLines},
  };
  for (const Case& c : cases) {
    SongData song;
    song.PlaybackEngineVersion = c.Engine;
    song.LinesPerBeat = c.LinesPerBeat;
    song.DocumentVersion = c.Version;
    EXPECT_EQ(TimingModelOf(song), c.Model) << c.Name;
  }
}

TEST(ReadPlayback, MutedSlotsCountTheSongsTracks) {
  PlayedSong song = Song(63, {});
  song.Sequence = {0, 1, 0};
  // Slot 2 is the master track: muting it silences no voice.
  song.Muted = {{}, {1, 2}, {0}};
  const Playback playback = Read(song);
  // Stops the test here on a wrong count, since the lines below index the entries.
  ASSERT_EQ(playback.Entries.size(), 3u);
  EXPECT_TRUE(MutedTracksOf(playback, playback.Entries[0]).empty());
  // The fixture's muted slots count from 0 and the tracks read back from 1, so slot 1 comes out as
  // track 2 and the master's slot 2 drops out.
  EXPECT_EQ(MutedTracksOf(playback, playback.Entries[1]), std::vector<int>{2});
  EXPECT_EQ(MutedTracksOf(playback, playback.Entries[2]), std::vector<int>{1});
  EXPECT_TRUE(IsMuted(playback, playback.Entries[2], 1));
  EXPECT_FALSE(IsMuted(playback, playback.Entries[2], 2));
}

TEST(ReadPlayback, ReadsWhereTheSongsSectionsStart) {
  PlayedSong song = Song(63, {});
  // The first and third entries play the same pattern but start different sections, so a section
  // must belong to the sequence entry, not the pattern.
  song.Sequence = {0, 1, 0};
  song.Sections = {"Verse &amp; Chorus", std::nullopt, "Untitled Section"};
  const Playback playback = Read(song);
  ASSERT_EQ(playback.Entries.size(), 3u);
  EXPECT_TRUE(StartsSection(playback.Entries[0]));
  // The document holds the name with its XML entity; the reader must decode it.
  EXPECT_EQ(SectionNameOf(playback, playback.Entries[0]), "Verse & Chorus");
  // The fixture names the section of an entry that starts none, too, as
  // Renoise does; it is no section.
  EXPECT_FALSE(StartsSection(playback.Entries[1]));
  EXPECT_EQ(SectionNameOf(playback, playback.Entries[1]), "");
  EXPECT_TRUE(StartsSection(playback.Entries[2]));
  EXPECT_EQ(SectionNameOf(playback, playback.Entries[2]), "Untitled Section");
}

TEST(ReadPlayback, AnInactiveTrackIsSilentInEverySlot) {
  std::string document = test::MakePlayedSong(Song(63, {}));
  // Must match the fixture's text exactly, line break and indent included. If that layout changes,
  // find returns npos and replace throws std::out_of_range.
  const std::string active = "<Name>T2</Name>\n      <State>Active</State>";
  document.replace(document.find(active), active.size(),
                   "<Name>T2</Name>\n      <State>Off</State>");
  // Read takes a song description, not a document already edited, so its steps are repeated here.
  const SongLines lines(document);
  SongIndex index;
  IndexSongLines(lines, index);
  const Playback playback = ReadPlayback(lines, index, ReadSongData(lines));
  for (const PlayedEntry& entry : playback.Entries)
    EXPECT_EQ(MutedTracksOf(playback, entry), std::vector<int>{2});
}

TEST(SecondsAt, FollowsEveryChangeOfSpeed) {
  Playback playback;
  // Entries and Lines stay empty: the times asked for here must follow from the tempos alone.
  playback.Tempos = {{0, 120, 4}, {8, 120, 2}, {12, 240, 2}};
  EXPECT_DOUBLE_EQ(SecondsAt(playback, 0), 0);
  EXPECT_DOUBLE_EQ(SecondsAt(playback, 8), 1.0);   // 8 lines of 1/8 s
  EXPECT_DOUBLE_EQ(SecondsAt(playback, 12), 2.0);  // 4 of 1/4 s
  EXPECT_DOUBLE_EQ(SecondsAt(playback, 14.5), 2.3125);
}

}  // namespace
}  // namespace morvel
