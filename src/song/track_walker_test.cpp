/*
 * Checks what walking a song's tracks hands on, by building small song documents in memory and
 * comparing what the sinks receive, mostly put into short strings, with expected lists. Walk loads
 * a document and walks it without playback data, also writing the voice as score text; Played
 * reads the playback data too, so that breaks and muted slots take effect. In both, the lines must
 * be loaded and indexed before a walk. The sinks append to local vectors while the walk runs, and
 * the tests compare these once it has returned.
 */
#include "song/track_walker.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/song_document_error.h"
#include "notation/score_file.h"
#include "notation/score_writer.h"
#include "song/playback.h"
#include "song/song_data.h"
#include "song/song_index.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

using test::FixturePattern;
using test::FixtureTrack;
using Event = std::pair<std::string, int64_t>;
using Events = std::vector<Event>;

// Document, index and writer state for a walk without a Playback, so the sequence is followed
// straight through with no breaks or mutes applied. The whole-score test hands `model` and `state`
// to the writer itself and does not call Voice.
struct Walk {
  SongReading model;
  ConversionState state;
  std::ostringstream out;

  explicit Walk(const std::string& document, int usedTracks = 1) {
    // The index is built from the lines held in the model, so they have to be in place first; the
    // walker then takes both together.
    model.Lines = SongLines(document);
    IndexSongLines(model.Lines, model.Index);
    model.UsedTrackCount = usedTracks;
    for (int track = 1; track <= usedTracks; ++track)
      model.Voices.push_back({track, {}});
    state.UsedTrackCount = usedTracks;
    // This key shows up in the score as the \key line that the whole-score test compares, so
    // another value here changes that expected text.
    state.Settings.KeySignatureText = "c \\major";
  }
  // The events the walker hands on; the voice is written to `out` as well.
  Events Voice(int track) {
    // The walk comes before the writing: if it throws, nothing has been written and the exception
    // goes on to the caller, which the refusal test relies on. A second call writes to the same
    // stream, as nothing here empties it.
    Events events;
    WalkTrack(model.Lines, model.Index, track,
              [&events](std::string_view text, int64_t lines) {
                // The text arrives as a view that owns nothing, so it is copied into a string that
                // can outlive this call.
                events.emplace_back(std::string(text), lines);
              });
    ScoreFile file(out, "memory");
    WriteVoice(state, model, VoiceModel{track, {}}, file);
    return events;
  }
};

// The rows go into the pattern's single track, which is why tests built on this walk track 1.
FixturePattern Pattern(int lines, std::vector<test::FixtureRow> rows) {
  return FixturePattern{lines, {FixtureTrack{std::move(rows)}}};
}

TEST(WalkTrack, TurnsRowsIntoTimedEvents) {
  const FixturePattern a1 = Pattern(64, {{0, {"C-4"}}, {32, {"E-4"}}});
  const FixturePattern a2 = Pattern(64, {{16, {"G-4"}}});
  const FixturePattern offs = Pattern(64, {{8, {"C-4"}}, {24, {"OFF"}}});
  const FixturePattern d0 = Pattern(64, {{0, {"D-4"}}});
  const FixturePattern empty64 = Pattern(64, {});
  const FixturePattern b4 = Pattern(32, {{4, {"A-4"}}});
  const FixturePattern at10 = Pattern(64, {{10, {"C-4"}}});
  const FixturePattern at48 = Pattern(64, {{48, {"C-4"}}});
  const FixturePattern at8 = Pattern(64, {{8, {"E-4"}}});
  struct Case {
    const char* name;
    std::vector<FixturePattern> patterns;
    std::vector<int> sequence;
    Events expected;
  };
  const Case cases[] = {
      {"two patterns",
       {a1, a2},
       {0, 1},
       {{"C-4", 32}, {"E-4", 48}, {"G-4", 48}}},
      {"note-off ends a note",
       {offs, d0},
       {0, 1},
       {{"OFF", 8}, {"C-4", 16}, {"OFF", 40}, {"D-4", 64}}},
      {"leading rest over a pattern",
       {empty64, b4},
       {0, 1, 0},
       {{"OFF", 68}, {"A-4", 92}}},
      {"pattern played twice",
       {a1},
       {0, 0},
       {{"C-4", 32}, {"E-4", 32}, {"C-4", 32}, {"E-4", 32}}},
      {"last event ends with the song",
       {at10},
       {0},
       {{"OFF", 10}, {"C-4", 54}}},
      {"an empty entry lengthens the event",
       {at48, empty64, at8},
       {0, 1, 2},
       {{"OFF", 48}, {"C-4", 88}, {"E-4", 56}}},
      {"cells joined, empty cells dropped",
       {Pattern(
           16,
           {{0, {"C-4", "---", "G-4"}}, {4, {"---"}}, {8, {"OFF", "E-4"}}})},
       {0},
       {{"C-4G-4", 8}, {"OFFE-4", 8}}},
      {"rows past the pattern length are ignored",
       {Pattern(16, {{0, {"C-4"}}, {16, {"D-4"}}, {20, {"E-4"}}})},
       {0},
       {{"C-4", 16}}},
      {"no rows at all", {Pattern(16, {})}, {0}, {}},
      {"empty sequence", {a1}, {}, {}},
  };
  for (const Case& c : cases) {
    Walk walk(test::MakeSongDocument(c.patterns, c.sequence));
    EXPECT_EQ(c.expected, walk.Voice(1)) << c.name;
  }
}

TEST(WalkTrack, CountsOnlyTrackBlocksOfTheTrackElement) {
  // Pattern 0 has three tracks, pattern 1 only two: track 3 sounds on.
  const FixtureTrack none;
  // The empty tracks hold places, since a track's number comes from its position in the pattern:
  // the C-4 is on track 3 because two tracks stand before it.
  const FixturePattern three{16, {none, none, FixtureTrack{{{4, {"C-4"}}}}}};
  const FixturePattern two{16, {none, FixtureTrack{{{0, {"D-4"}}}}}};
  Walk walk(test::MakeSongDocument({three, two}, {0, 1}), 3);
  EXPECT_EQ((Events{{"OFF", 4}, {"C-4", 28}}), walk.Voice(3));
  EXPECT_EQ((Events{{"OFF", 16}, {"D-4", 16}}), walk.Voice(2));
}

TEST(WalkTrack, TagTestsIgnoreCaseButEndsMustMatchExactly) {
  std::string document =
      test::MakeSongDocument({Pattern(16, {{0, {"C-4"}}, {8, {"E-4"}}})}, {0});
  // A lower-case note tag still holds a note ...
  document.replace(document.find("<Note>E-4</Note>"), 16, "<note>E-4</note>");
  Walk lower(document);
  EXPECT_EQ((Events{{"C-4", 8}, {"E-4", 8}}), lower.Voice(1));
  // ... but a lower-case row end does not end the row.
  document.replace(document.find("</Line>"), 7, "</line>");
  Walk unended(document);
  EXPECT_EQ((Events{{"C-4E-4", 16}}), unended.Voice(1));
}

TEST(WriteVoice, ClosesTheLastIncompleteBar) {
  Walk walk(test::MakeSongDocument({Pattern(40, {{0, {"C-4"}}})}, {0}));
  // Called for the score text it leaves in `out`; the returned events are not needed here.
  walk.Voice(1);
  // A bar of 4/4 holds 16 lines, so 40 lines make two whole notes and a half note, tied together.
  // The half note fills 8 of the third bar's 16 lines, and the bar line is still written after it.
  EXPECT_NE(std::string::npos,
            walk.out.str().find("   c1~ |\n   c1~ |\n   c2 |\n\n}\n"));
}

TEST(WalkTrack, RefusesSongsThatCannotBeWalked) {
  // The document the broken variants start from. Each of them changes one spot, so the refusal can
  // be put down to that change.
  const std::string good =
      test::MakeSongDocument({Pattern(16, {{4, {"C-4"}}, {8, {"E-4"}}})}, {0});
  // Changes the first match in a copy of `good`. The searched text must occur there: a failed find
  // gives npos, and std::string::replace then throws std::out_of_range while the table is being
  // built.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string document = good;
    document.replace(document.find(from), from.size(), to);
    return document;
  };
  struct Case {
    const char* name;
    std::string document;
    const char* textPart;
  };
  const Case cases[] = {
      {"missing pattern", test::MakeSongDocument({Pattern(16, {})}, {0, 3}),
       "sequence entry 1 plays pattern 3"},
      {"rows out of order", replaced("index=\"8\"", "index=\"2\""),
       "negative length"},
      {"negative line index", replaced("index=\"4\"", "index=\"-4\""),
       "negative line index"},
      {"negative pattern length",
       replaced("<NumberOfLines>16", "<NumberOfLines>-16"),
       "negative length -16"},
      {"no pattern end", replaced("</Pattern>", "</Patern>"), "does not exist"},
      {"bad row index", replaced("index=\"8\"", "index=\"8x\""), "\"8x\""},
      {"no note cell", replaced("<Note>E-4", "<Note>F- "),
       "\"F- \" is not a note cell"},
  };
  for (const Case& c : cases) {
    // Built outside the try block: loading and indexing have to accept these documents, and the
    // refusal must come from Voice.
    Walk walk(c.document);
    try {
      walk.Voice(1);
      // Reached when Voice returns normally. Without it, a song that was wrongly accepted would
      // pass unnoticed.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const std::exception& error) {
      EXPECT_NE(std::string::npos, std::string(error.what()).find(c.textPart))
          << c.name << ": " << error.what();
    }
  }
}

// The events and kit rows of a song walked as it plays.
// The notes of `cells` as written, joined ("C-4OFF").
std::string TextOf(std::span<const NoteColumnCell> cells) {
  std::string text;
  for (const NoteColumnCell& cell : cells) text += NoteText(cell);
  return text;
}

// A song with its playback data, for walks that follow breaks and muted slots. The walks get a
// pointer to the `playback` member, and the const methods leave the song unchanged, so one object
// can serve several walks.
struct Played {
  SongLines lines;
  SongIndex index;
  Playback playback;

  explicit Played(const test::PlayedSong& song)
      : lines(test::MakePlayedSong(song)) {
    // The index must be filled before ReadPlayback, which takes it along with the lines.
    IndexSongLines(lines, index);
    playback = ReadPlayback(lines, index, ReadSongData(lines));
  }
  Events Voice(int track) const {
    Events events;
    WalkTrack(
        lines, index, track,
        [&events](std::string_view text, int64_t length) {
          events.emplace_back(std::string(text), length);
        },
        &playback);
    return events;
  }
  std::vector<std::pair<int64_t, std::string>> Kit(std::vector<int> tracks,
                                                   int64_t& end) const {
    std::vector<std::pair<int64_t, std::string>> rows;
    // The walk's return value, the song's length in lines, goes out through `end`, since the rows
    // are already the method's result. No step count is passed, so the grid is one step a line and
    // the line alone gives a row's place.
    end = WalkRowsOfTracks(
        lines, index, tracks,
        [&rows](const PatternRow& row) {
          rows.emplace_back(row.Line, TextOf(row.Cells));
        },
        &playback);
    return rows;
  }
  // The kit's rows as "line.step:cells", on a grid of `steps` a line.
  std::vector<std::string> KitSteps(std::vector<int> tracks,
                                    int32_t steps) const {
    std::vector<std::string> rows;
    WalkRowsOfTracks(
        lines, index, tracks,
        [&rows](const PatternRow& row) {
          // Step 0 is left out of the text: a row on the line itself reads "1:D-4", one two steps
          // later "0.2:C-4".
          rows.push_back(std::to_string(row.Line) +
                         (row.Step > 0 ? "." + std::to_string(row.Step) : "") +
                         ":" + TextOf(row.Cells));
        },
        &playback, steps);
    return rows;
  }
};

TEST(WalkTrack, FollowsBreaksAndMutedSlotsWhenTheSongIsPlayed) {
  test::PlayedSong song;
  song.Patterns = {{16,
                    {FixtureTrack{{{0, {"C-4"}}, {8, {"E-4"}}, {12, {"F-4"}}}},
                     FixtureTrack{{{4, {"C-2"}}}}}},
                   {16,
                    {FixtureTrack{{{2, {"G-4"}}, {6, {"A-4"}}}},
                     FixtureTrack{{{0, {"D-2"}}, {8, {"E-2"}}}}}}};
  // Pattern 0 breaks after line 9 to line 4; the third entry mutes track 1.
  song.Effects = {{{2, 9, "ZB", "04"}}};
  song.Sequence = {0, 1, 1};
  // There is one list for each sequence entry, and its track numbers count from 0, while Voice and
  // Kit count from 1: the {0} in the third list mutes track 1.
  song.Muted = {{}, {}, {0}};
  const Played played(song);
  // F-4 and G-4 never play; A-4 is silenced where the muted slot starts.
  EXPECT_EQ(played.Voice(1),
            (Events{{"C-4", 8}, {"E-4", 4}, {"A-4", 10}, {"OFF", 16}}));
  // D-2 lies before where the break sends play, so C-2 lasts to E-2.
  EXPECT_EQ(
      played.Voice(2),
      (Events{{"OFF", 4}, {"C-2", 10}, {"E-2", 8}, {"D-2", 8}, {"E-2", 8}}));
  int64_t end = 0;
  EXPECT_EQ(played.Kit({1, 2}, end),
            (std::vector<std::pair<int64_t, std::string>>{{0, "C-4"},
                                                          {4, "C-2"},
                                                          {8, "E-4"},
                                                          {12, "A-4"},
                                                          {14, "E-2"},
                                                          {22, "D-2"},
                                                          {30, "E-2"}}));
  EXPECT_EQ(end, 10 + 12 + 16);
}

TEST(WalkTrackCells, HandsOnEachCellsVolume) {
  test::PlayedSong song;
  song.Patterns = {{16,
                    {FixtureTrack{{{0, {"C-4 40", "E-4"}},
                                   {4, {"G-4 80"}},
                                   {8, {"A-4 1F"}},
                                   {12, {"B-4 G1"}}}}}}};
  song.Sequence = {0};
  const Played played(song);
  std::vector<std::vector<int16_t>> levels;
  std::vector<bool> commands;
  WalkTrackCells(
      played.lines, played.index, 1,
      [&](const NoteEvent& event) {
        // One inner list is started per event, so the levels stay grouped by row, while `commands`
        // runs flat over the cells: its fifth entry is B-4.
        levels.emplace_back();
        for (const NoteColumnCell& cell : event.Cells) {
          levels.back().push_back(cell.Volume.Level);
          commands.push_back(cell.Volume.IsCommand());
        }
      },
      &played.playback);
  // A cell without a volume, or with a command in its volume column, has
  // no level; the command is kept.
  EXPECT_EQ(levels, (std::vector<std::vector<int16_t>>{
                        {0x40, kNone}, {0x80}, {0x1F}, {kNone}}));
  EXPECT_EQ(commands, (std::vector<bool>{false, false, false, false, true}));
}

TEST(WalkNoteColumns, NamesEachCellsColumnAndSilencesMutedSlots) {
  test::PlayedSong song;
  // Columns left empty are written both ways Renoise writes them.
  song.Patterns = {{8,
                    {FixtureTrack{{{0, {"C-4", "", "E-4 40"}},
                                   {2, {"", "G-4"}},
                                   {4, {"---", "OFF"}},
                                   {6, {"D-4"}}}}}}};
  song.Sequence = {0, 0};
  song.Muted = {{}, {0}};
  const Played played(song);
  std::vector<std::string> rows;
  const int64_t end = WalkNoteColumns(
      played.lines, played.index, 1,
      [&rows](const PatternRow& row) {
        std::string text = std::to_string(row.Line) + ":";
        // A silencing row carries no cells, so its text ends here.
        if (row.Silences) text += "silence";
        for (const NoteColumnCell& cell : row.Cells)
          text += NoteText(cell) + "@" + std::to_string(cell.Column) + "/" +
                  std::to_string(cell.Volume.Level) + " ";
        rows.push_back(text);
      },
      &played.playback);
  // Cells keep the number of their own column when the ones before them are empty, so E-4 stays in
  // column 2. Volumes are written in hexadecimal in the song and printed in decimal here: 40
  // becomes 64, and a missing one shows as -1. The muted second slot gives a single silencing row
  // at its first line, 8.
  EXPECT_EQ(rows, (std::vector<std::string>{"0:C-4@0/-1 E-4@2/64 ",
                                            "2:G-4@1/-1 ", "4:OFF@1/-1 ",
                                            "6:D-4@0/-1 ", "8:silence"}));
  // The muted slot still takes up its 8 lines.
  EXPECT_EQ(end, 16);
}

// A cell sounds at the step of its line nearest its delay; one nearer the
// next line joins the row there, where a cell in its own column wins, or
// stands alone. One step a line is the nearest line.
TEST(WalkNoteColumns, HandsEachCellOnAtTheStepNearestItsDelay) {
  test::PlayedSong song;
  song.Patterns = {{8,
                    {FixtureTrack{{{0, {"C-4 .. 7F", "E-4 .. 80"}},
                                   {1, {"D-4", "", "G-4"}},
                                   {3, {"F-4 .. FF"}},
                                   {5, {"", "A-4 .. C0"}},
                                   {6, {"", "B-4"}}}}}}};
  song.Sequence = {0};
  const Played played(song);
  // `columns` is what WalkNoteColumns gives and `kit` what WalkRowsOfTracks gives for the same
  // track.
  struct Case {
    int32_t steps;
    std::vector<std::string> columns;
    std::vector<std::string> kit;
  };
  // A delay counts in 256ths of a line, and a tie goes to the later step. On one step, 7F (127)
  // stays on its line while 80 (128) moves to the next; on two, C0 gives 192 × 2 / 256 = 1.5, so
  // step 2, which is the next line. There A-4 meets B-4 in column 1 and is dropped by
  // WalkNoteColumns, whereas the kit keeps both, in separate rows with the delayed one first.
  const Case cases[] = {
      {1,
       {"0:C-4@0 ", "1:E-4@1 D-4@0 G-4@2 ", "4:F-4@0 ", "6:B-4@1 "},
       {"0:C-4", "1:E-4", "1:D-4G-4", "4:F-4", "6:A-4", "6:B-4"}},
      // Halves: 7F and 80 both sound half a line late, C0 at the next line.
      {2,
       {"0.1:C-4@0 E-4@1 ", "1:D-4@0 G-4@2 ", "4:F-4@0 ", "6:B-4@1 "},
       {"0.1:C-4E-4", "1:D-4G-4", "4:F-4", "6:A-4", "6:B-4"}},
      // Quarters: C0 is three quarters into line 5, before B-4 comes.
      {4,
       {"0.2:C-4@0 E-4@1 ", "1:D-4@0 G-4@2 ", "4:F-4@0 ", "5.3:A-4@1 ",
        "6:B-4@1 "},
       {"0.2:C-4E-4", "1:D-4G-4", "4:F-4", "5.3:A-4", "6:B-4"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows;
    WalkNoteColumns(
        played.lines, played.index, 1,
        [&rows](const PatternRow& row) {
          std::string text =
              std::to_string(row.Line) +
              (row.Step > 0 ? "." + std::to_string(row.Step) : "") + ":";
          for (const NoteColumnCell& cell : row.Cells)
            text += NoteText(cell) + "@" + std::to_string(cell.Column) + " ";
          rows.push_back(text);
        },
        &played.playback, c.steps);
    EXPECT_EQ(rows, c.columns) << c.steps << " steps";
    EXPECT_EQ(played.KitSteps({1}, c.steps), c.kit) << c.steps << " steps";
  }
}

// Cells waiting at a later step of their line come before the next line's
// row and before a muted slot silences the columns.
TEST(WalkNoteColumns, HandsLaterStepsOnBeforeTheNextLine) {
  test::PlayedSong song;
  song.Patterns = {{4,
                    {FixtureTrack{{{0, {"C-4", "E-4 .. 80"}},
                                   {3, {"G-4 .. 40", "B-4 .. C0"}}}}}}};
  song.Sequence = {0, 0};
  song.Muted = {{}, {0}};
  const Played played(song);
  std::vector<std::string> rows;
  const int64_t end = WalkNoteColumns(
      played.lines, played.index, 1,
      [&rows](const PatternRow& row) {
        rows.push_back(std::to_string(row.Line) + "." +
                       std::to_string(row.Step) +
                       (row.Silences ? " silence" : " " + TextOf(row.Cells)));
      },
      &played.playback, 4);
  EXPECT_EQ(rows, (std::vector<std::string>{"0.0 C-4", "0.2 E-4", "3.1 G-4",
                                            "3.3 B-4", "4.0 silence"}));
  EXPECT_EQ(end, 8);
}

// A cell delayed past its line's end sounds at the next line; where none
// follows for its track (the song ends, or the next slot mutes it), it
// sounds at the last step of its own line rather than not at all.
TEST(WalkNoteColumns, KeepsANoteDelayedPastTheLastLineItHas) {
  struct Case {
    const char* Name;
    std::vector<int32_t> Sequence;
    std::vector<std::vector<int>> Muted;
    int32_t Steps;
    std::vector<std::string> Columns;
    std::vector<std::string> Kit;
  };
  const Case cases[] = {
      {"the song's last line, one step a line",
       {0},
       {},
       1,
       {"3.0 C-4"},
       {"3:C-4"}},
      {"the song's last line, quarters", {0}, {}, 4, {"3.3 C-4"}, {"3.3:C-4"}},
      {"before a slot that mutes the track",
       {0, 0},
       {{}, {0}},
       1,
       {"3.0 C-4", "4.0 silence"},
       {"3:C-4"}},
      {"before a slot that mutes the track, quarters",
       {0, 0},
       {{}, {0}},
       4,
       {"3.3 C-4", "4.0 silence"},
       {"3.3:C-4"}},
      {"a slot that plays the track takes it at its start",
       {0, 0},
       {},
       4,
       {"4.0 C-4", "7.3 C-4"},
       {"4:C-4", "7.3:C-4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    test::PlayedSong song;
    song.Patterns = {{4, {FixtureTrack{{{3, {"C-4 .. E0"}}}}}}};
    song.Sequence = c.Sequence;
    song.Muted = c.Muted;
    const Played played(song);
    std::vector<std::string> rows;
    WalkNoteColumns(
        played.lines, played.index, 1,
        [&rows](const PatternRow& row) {
          rows.push_back(std::to_string(row.Line) + "." +
                         std::to_string(row.Step) +
                         (row.Silences ? " silence" : " " + TextOf(row.Cells)));
        },
        &played.playback, c.Steps);
    EXPECT_EQ(rows, c.Columns);
    EXPECT_EQ(played.KitSteps({1}, c.Steps), c.Kit);
  }
}

TEST(WalkNoteColumns, RefusesRowsOutOfLineOrder) {
  const SongLines lines(test::OneTrackSong({{4, {"C-4"}}, {2, {"D-4"}}}));
  SongIndex index;
  // Indexing accepts the rows out of order; it is the walk that must throw. The sink does nothing,
  // because just the exception matters.
  IndexSongLines(lines, index);
  EXPECT_THROW(WalkNoteColumns(lines, index, 1, [](const PatternRow&) {}),
               SongDocumentError);
}

TEST(WriteScore, WritesTheWholeScoreForASmallSong) {
  Walk walk(
      test::MakeSongDocument({Pattern(16, {{0, {"C-4"}}, {8, {"E-4"}}})}, {0}));
  ScoreFile file(walk.out, "memory");
  WriteScore(walk.state, walk.model, ScoreDate{2026, "12/15/26"}, file);
  // Each note lasts 8 of the bar's 16 lines, a half note. The second is written as a bare "e"
  // because LilyPond carries the last duration over. The text is compared while `file` is still
  // alive, so it must have reached the stream without waiting for the file's destructor.
  EXPECT_EQ(
      "\\header {\n"
      "   copyright = \\markup { \\tiny \"\xC2\xA9 2026 by [composer]\"}\n"
      "   dedication = \"Generated with MORvel-Converter\"\n"
      "   title = \"[Title of piece]\"\n"
      "   subtitle = \"[Tempo] C Major\"\n"
      "   composer =  \\markup \\right-column { \"[Composer]\" \\small "
      "\"12/15/26\" }\n"
      "} \n\n\\layout {\n}\n"
      "\n   StimmeA = \\relative c' {\n\n   \\clef treble\n   \\time 4/4  \n"
      "   \\key c \\major\n\n   c2 e |\n\n}\n"
      "\n<<\n\n\\new Staff \\StimmeA\n\n >>\n\n  \\score {\n <<\n\n"
      "  \\new Staff \\StimmeA\n\n>>\n\n  \\midi {\n  \\context {\n  \\Score\n"
      "  tempoWholesPerMinute = #(ly:make-moment 160 4)\n }\n }\n}\n",
      walk.out.str());
  // The counts are filled in while the score is written, so they can be read only after
  // WriteScore: 16 lines make one bar, with two notes sounding.
  EXPECT_EQ(1, walk.state.Statistics.Bars);
  EXPECT_EQ(2, walk.state.Statistics.SoundingEvents);
}

}  // namespace
}  // namespace morvel
