// The score builder's decisions, read from the model itself: what every
// writer renders. The writers' own tests show the same through their text.
#include "music/score_builder.h"

#include <gtest/gtest.h>

#include "music/bar_grid.h"
#include "music/drum_kit.h"
#include "music/staff_register.h"
#include "song/note_cell.h"
#include "support/song_builder.h"
#include "support/song_reading_fixture.h"

namespace morvel::music {
namespace {

using test::FixtureRow;
using test::FixtureTrack;

struct Built {
  std::vector<Measure> Measures;
  ConversionStatistics Statistics;
};

// The registers a treble staff plans for `events`, as the score's head
// plans them from a song's rows: the heads each bar begins.
std::vector<BarRegister> RegistersOf(
    const std::vector<std::pair<std::string, int64_t>>& events,
    const Rhythm& timing) {
  std::vector<BarSteps> bars;
  int64_t line = 0;
  for (const auto& [text, lines] : events) {
    const BarSpan bar = BarAt(timing.LinesPerBar, timing.BarCuts, line);
    line += lines;
    for (const std::string_view cell : SoundingCells(text)) {
      if (bars.empty() || bars.back().Start != bar.Start)
        bars.push_back({bar.Start, bar.Start / timing.LinesPerBar});
      AddHead(bars.back(), StepNumber(cell, true));
    }
  }
  return PlanRegisters(bars, Clef{}, false);
}

// The measures of a one-part score in 4/4, one line a sixteenth, of the
// events `events` ("C-4" or "OFF" and its lines); `ottavas`: the part takes
// octave brackets.
Built Build(const std::vector<std::pair<std::string, int64_t>>& events,
            const Rhythm& timing = {}, bool ottavas = false,
            const std::vector<LineTempo>& tempos = {}) {
  Score score;
  score.Timing = timing;
  score.TempoChanges = tempos;
  score.Parts.emplace_back();
  score.Parts[0].Ottavas = ottavas;
  if (ottavas) score.Parts[0].Registers = {RegistersOf(events, timing)};
  Built built;
  BuildPartMeasures(
      score, 0,
      [&events](const CellEventSink& to) {
        for (const auto& [text, lines] : events)
          test::HandEvent(to, text, lines);
      },
      built.Statistics,
      [&built](const Measure& measure) { built.Measures.push_back(measure); });
  return built;
}

// The events of a measure's only voice; none in a whole-bar rest.
const std::vector<Event>& Events(const Measure& measure) {
  static const std::vector<Event> kNone;
  return measure.Voices.empty() ? kNone : measure.Voices.front();
}

// The octave bracket each written event starts, in order.
std::vector<std::optional<int32_t>> Brackets(const Built& built) {
  std::vector<std::optional<int32_t>> brackets;
  for (const Measure& measure : built.Measures)
    for (const Event& event : Events(measure)) brackets.push_back(event.Ottava);
  return brackets;
}

TEST(ScoreBuilder,
     ABreakCutsABarShortWithAMeterOfItsOwnAndTemposFallInTheirBars) {
  Rhythm timing;
  timing.WholeBarRests = true;
  timing.BarCuts = {21};  // a break after 21 lines: the second bar is cut
  const Built built =
      Build({{"C-4", 18}, {"OFF", 19}}, timing, false,
            {{20, Tempo{4, 90, true}}, {21, Tempo{4, 120, true}}});
  ASSERT_EQ(3u, built.Measures.size());
  const Measure& before = built.Measures[0];
  EXPECT_FALSE(before.Time);
  EXPECT_TRUE(before.Tempos.empty());
  EXPECT_TRUE(Events(before).back().TiedOut);
  const Measure& cut = built.Measures[1];
  EXPECT_EQ(cut.Time, (TimeSignature{5, 16}));
  EXPECT_FALSE(cut.WholeRest);
  ASSERT_EQ(2u, Events(cut).size());
  EXPECT_EQ((Fraction{1, 8}), Events(cut)[0].Length);
  EXPECT_EQ((Fraction{3, 16}), Events(cut)[1].Length);
  EXPECT_EQ(cut.Tempos, (std::vector<TempoMark>{{{1, 4}, Tempo{4, 90, true}}}));
  // The bar after it runs from the break on, in the score's meter again.
  const Measure& after = built.Measures[2];
  EXPECT_EQ(after.Time, (TimeSignature{4, 4}));
  EXPECT_TRUE(after.WholeRest);
  EXPECT_EQ(after.Tempos,
            (std::vector<TempoMark>{{{0, 1}, Tempo{4, 120, true}}}));
  EXPECT_TRUE(after.Last);
}

// Every part holds the marks, so that no staff hides one under a simile
// mark; a writer shows them once.
TEST(ScoreBuilder, SetsRehearsalMarksAtTheNextBarLineInEveryPart) {
  Score score;
  score.Parts.resize(2);
  // Two marks before the second bar line: the later names that bar.
  score.Rehearsals = {{0, "Intro"}, {5, "A"}, {12, "B"}, {32, "C"}};
  for (size_t part = 0; part < 2; ++part) {
    std::vector<std::string> marks;
    Built built;
    BuildPartMeasures(
        score, part,
        [](const CellEventSink& to) { test::HandEvent(to, "C-4", 48); },
        built.Statistics,
        [&marks](Measure&& measure) { marks.push_back(measure.Rehearsal); });
    EXPECT_EQ(marks, (std::vector<std::string>{"Intro", "B", "C"})) << part;
  }
}

TEST(ScoreBuilder, ABarLikeTheOneBeforeItIsASimileMarkUnlessItHidesSomething) {
  struct Case {
    const char* Name;
    std::vector<std::pair<std::string, int64_t>> Events;
    std::vector<RehearsalMark> Marks;
    // Per measure: '%' a simile mark, '2' or '4' one of a two- or four-bar
    // mark's bars, 'p' or 'q' the first of a pair or group of four such
    // marks repeat, '.' written.
    std::string Similes;
  };
  const std::vector<std::pair<std::string, int64_t>> bar = {{"C-4", 8},
                                                            {"E-4", 8}};
  // Two bars unlike each other, played `count` times.
  const auto pairs = [&bar](double count) {
    std::vector<std::pair<std::string, int64_t>> events;
    for (int i = 0; i < static_cast<int>(2 * count); ++i) {
      if (i % 2 == 0)
        events.insert(events.end(), bar.begin(), bar.end());
      else
        events.emplace_back("G-4", 16);
    }
    return events;
  };
  // Four bars, of which each half differs from the other, played `count`
  // times; `halves`: the second half is the first again.
  const auto fours = [&bar](double count, bool halves = false) {
    std::vector<std::pair<std::string, int64_t>> events;
    for (int i = 0; i < static_cast<int>(4 * count); ++i) {
      if (i % 4 == 0) events.insert(events.end(), bar.begin(), bar.end());
      if (i % 4 == 1) events.emplace_back("G-4", 16);
      if (i % 4 == 2) {
        events.emplace_back(halves ? "C-4" : "A-4", 8);
        events.emplace_back("E-4", 8);
      }
      if (i % 4 == 3) events.emplace_back(halves ? "G-4" : "B-4", 16);
    }
    return events;
  };
  const auto bars = [&bar](int count) {
    std::vector<std::pair<std::string, int64_t>> events;
    for (int i = 0; i < count; ++i)
      events.insert(events.end(), bar.begin(), bar.end());
    return events;
  };
  const Case cases[] = {
      {"repeated bars", bars(3), {}, ".%%"},
      {"a run is written out again after seven marks",
       bars(10),
       {},
       ".%%%%%%%.%"},
      {"a rehearsal mark's bar is written out", bars(4), {{32, "A"}}, ".%.%"},
      {"a note tied over the bar line",
       {{"C-4", 24}, {"E-4", 8}, {"C-4", 16}},
       {},
       "..."},
      {"a bar of rests", {{"C-4", 16}, {"OFF", 32}, {"C-4", 16}}, {}, "...."},
      {"two bars played again", pairs(3), {}, "p.2222"},
      {"a pair's run is written out again after three marks",
       pairs(6),
       {},
       "p.222222p.22"},
      {"a pair is only repeated whole", pairs(2.5), {}, "p.22."},
      {"a tie between a pair's bars is repeated with it",
       {{"C-4", 24},
        {"E-4", 8},
        {"C-4", 24},
        {"E-4", 8},
        {"C-4", 24},
        {"E-4", 8}},
       {},
       "p.2222"},
      {"a tie over a pair's ends writes it out",
       {{"D-4", 8},
        {"C-4", 16},
        {"E-4", 16},
        {"C-4", 16},
        {"E-4", 16},
        {"C-4", 16},
        {"E-4", 16}},
       {},
       "......."},
      {"a rehearsal mark's bar is written out", pairs(2), {{32, "A"}}, "...."},
      {"four bars played again", fours(2), {}, "q...4444"},
      {"a group's run is written out again after one mark",
       fours(4),
       {},
       "q...4444q...4444"},
      {"four bars that are a pair played twice",
       fours(2, true),
       {},
       "p.222222"},
      {"a group is only repeated whole", fours(1.75), {}, "......."},
      {"a rehearsal mark in the repeat writes it out",
       fours(2),
       {{96, "A"}},
       "........"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Score score;
    score.SimileMarks = true;
    score.Rehearsals = c.Marks;
    score.Parts.emplace_back();
    std::string similes;
    ConversionStatistics statistics;
    BuildPartMeasures(
        score, 0,
        [&c](const CellEventSink& to) {
          for (const auto& [text, lines] : c.Events)
            test::HandEvent(to, text, lines);
        },
        statistics,
        [&similes](Measure&& measure) {
          similes += measure.Simile == 1        ? '%'
                     : measure.Simile == 2      ? '2'
                     : measure.Simile == 4      ? '4'
                     : measure.SimileGroup == 2 ? 'p'
                     : measure.SimileGroup == 4 ? 'q'
                                                : '.';
        });
    EXPECT_EQ(similes, c.Similes);
  }
  // Only a score that asks for them has simile marks.
  Built built = Build(bars(2));
  ASSERT_EQ(built.Measures.size(), 2u);
  EXPECT_FALSE(built.Measures[1].Simile);
}

// A repeat's first play is handed on between its signs, numbered on from
// the bars before; its later plays are not. A simile mark never looks back
// across a repeat sign, but may stand at the end of a repeat.
TEST(ScoreBuilder, WritesARepeatsFirstPlayBetweenItsSigns) {
  struct Case {
    const char* Name;
    int Bars;  // alike, one whole note each
    RepeatSpan Repeat;
    // Per measure handed on: '%' a simile mark, '.' written, then '[' at a
    // forward repeat sign and ']' at a backward one.
    std::string Measures;
  };
  const Case cases[] = {
      {"one bar twice", 5, {16, 16, 2}, ". .[] . %"},
      {"two bars twice", 6, {16, 32, 2}, ". .[ %] ."},
      {"one bar three times at the start", 4, {0, 16, 3}, ".[] ."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Score score;
    score.SimileMarks = true;
    score.Repeats = {c.Repeat};
    score.Parts.emplace_back();
    std::string measures;
    int32_t number = 0;
    ConversionStatistics statistics;
    BuildPartMeasures(
        score, 0,
        [&c](const CellEventSink& to) {
          for (int bar = 0; bar < c.Bars; ++bar) test::HandEvent(to, "C-4", 16);
        },
        statistics,
        [&](Measure&& measure) {
          EXPECT_EQ(++number, measure.Number);
          if (!measures.empty()) measures += ' ';
          measures += measure.Simile == 1 ? '%' : '.';
          if (measure.RepeatStart != 0) {
            EXPECT_EQ(c.Repeat.Times, measure.RepeatStart);
            measures += '[';
          }
          if (measure.RepeatEnd != 0) {
            EXPECT_EQ(c.Repeat.Times, measure.RepeatEnd);
            measures += ']';
          }
        });
    EXPECT_EQ(c.Measures, measures);
    EXPECT_EQ(c.Bars, statistics.Bars);  // bars played
  }
}

TEST(ScoreBuilder, MarksDynamicsAtTheNotesThePlanNamesAndSoundsEachAtItsLevel) {
  Score score;
  score.Parts.emplace_back();
  score.Parts[0].Dynamics.Marks = {{0, Dynamic::P}};
  score.Parts[0].Dynamics.Accents = {4};
  Built built;
  BuildPartMeasures(
      score, 0,
      [](const CellEventSink& to) {
        test::HandEvent(to, "C-4", 4, {0x30});
        test::HandEvent(to, "E-4G-4", 16, {0x20, 0x80});  // tied over
        test::HandEvent(to, "OFF", 12);
      },
      built.Statistics,
      [&built](const Measure& measure) { built.Measures.push_back(measure); });
  ASSERT_EQ(2u, built.Measures.size());
  const std::vector<Event>& first = Events(built.Measures[0]);
  ASSERT_EQ(2u, first.size());
  EXPECT_EQ(first[0].Mark, Dynamic::P);
  EXPECT_FALSE(first[0].Accent);
  EXPECT_EQ(first[0].Velocity, VelocityOfVolume(0x30));
  EXPECT_FALSE(first[1].Mark);
  EXPECT_TRUE(first[1].Accent);
  EXPECT_EQ(first[1].Velocity, 127);  // a chord sounds at its loudest
  const std::vector<Event>& second = Events(built.Measures[1]);
  EXPECT_TRUE(second[0].TiedIn);
  EXPECT_FALSE(second[0].Accent);  // the tie carries the note on
  EXPECT_EQ(second[0].Velocity, 127);
  EXPECT_EQ(second[1].Velocity, 0);  // a rest
}

TEST(ScoreBuilder, SplitsEventsAtBarLinesAndTiesNotesOverThem) {
  const Built built = Build({{"OFF", 12}, {"C-4E-4", 8}, {"D-4", 4}});
  ASSERT_EQ(2u, built.Measures.size());
  const Measure& first = built.Measures[0];
  EXPECT_EQ(1, first.Number);
  EXPECT_FALSE(first.Last);
  ASSERT_EQ(2u, Events(first).size());
  EXPECT_TRUE(Events(first)[0].Notes.empty());
  EXPECT_EQ((Fraction{3, 4}), Events(first)[0].Length);
  EXPECT_EQ((std::vector<NoteValue>{{2, 1}}), Events(first)[0].Values);
  const Event& tiedOut = Events(first)[1];
  EXPECT_EQ(2u, tiedOut.Notes.size());
  EXPECT_EQ((Pitch{0, 0, 4}), tiedOut.Notes[0].Sound);
  EXPECT_EQ((Pitch{2, 0, 4}), tiedOut.Notes[1].Sound);
  EXPECT_TRUE(tiedOut.TiedOut);
  const Measure& second = built.Measures[1];
  EXPECT_EQ(2, second.Number);
  EXPECT_TRUE(second.Last);
  ASSERT_EQ(2u, Events(second).size());
  EXPECT_TRUE(Events(second)[0].TiedIn);
  EXPECT_FALSE(Events(second)[0].TiedOut);
  EXPECT_EQ((Fraction{1, 4}), Events(second)[0].Length);
  EXPECT_EQ(1, built.Statistics.ChordTies);
  EXPECT_EQ(2, built.Statistics.Bars);
  // Counted per written piece, as the LilyPond writers count: the chord
  // twice, the rest and the last note once.
  EXPECT_EQ(3, built.Statistics.SoundingEvents);
  EXPECT_EQ(1, built.Statistics.Rests);
}

TEST(ScoreBuilder, WithoutTiesCutsNotesAtTheBarLine) {
  Rhythm timing;
  timing.Ties = false;
  const Built built = Build({{"C-4", 20}}, timing);
  ASSERT_EQ(2u, built.Measures.size());
  EXPECT_FALSE(Events(built.Measures[0])[0].TiedOut);
  EXPECT_TRUE(Events(built.Measures[1])[0].Notes.empty());
  EXPECT_FALSE(Events(built.Measures[1])[0].TiedIn);
}

TEST(ScoreBuilder, SilentBarsAreWholeRestsAndAnEmptyPartHasOneMeasure) {
  Rhythm timing;
  timing.WholeBarRests = true;
  const Built silent = Build({{"OFF", 16}, {"C-4", 4}}, timing);
  ASSERT_EQ(2u, silent.Measures.size());
  EXPECT_TRUE(silent.Measures[0].WholeRest);
  EXPECT_TRUE(Events(silent.Measures[0]).empty());
  // The last bar stays short, and never becomes a whole rest.
  EXPECT_FALSE(silent.Measures[1].WholeRest);
  const Built empty = Build({});
  ASSERT_EQ(1u, empty.Measures.size());
  EXPECT_TRUE(empty.Measures[0].Last);
  EXPECT_TRUE(Events(empty.Measures[0]).empty());
  EXPECT_EQ(0, empty.Statistics.Bars);
  // An event of no length is counted but not written.
  const Built zero = Build({{"C-4", 0}, {"D-4", 16}});
  ASSERT_EQ(1u, zero.Measures.size());
  EXPECT_EQ(1u, Events(zero.Measures[0]).size());
  EXPECT_EQ(2, zero.Statistics.SoundingEvents);
}

TEST(ScoreBuilder, OctaveBracketsHoldWholeBars) {
  const Built built = Build(
      {
          {"C-4", 8},
          {"C-7", 8},   // far above the staff: the bar goes under 8va
          {"B-6", 16},  // still off the staff: the bracket stays
          {"A-6", 8},
          {"E-5", 8},   // on the staff, but not the whole bar
          {"C-4", 16},  // on the staff: the bracket ends with the bar
      },
      {}, true);
  ASSERT_EQ(4u, built.Measures.size());
  const std::vector<std::optional<int32_t>> expected = {
      1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0};
  EXPECT_EQ(expected, Brackets(built));
}

// D-6 lies on the third ledger line above the treble staff: a bar that
// reaches it takes a bracket only beside another that wants one.
// Every head keeps within two ledger lines: a lone one just off the staff
// takes a bracket too.
TEST(ScoreBuilder, BarsJustOffTheStaffTakeABracketSharedSideBySide) {
  struct Case {
    const char* what;
    std::vector<const char*> bars;  // one note a bar
    std::vector<std::optional<int32_t>> expected;
  };
  const std::optional<int32_t> none;
  const Case cases[] = {
      {"alone, every other bar: one each",
       {"C-4", "D-6", "C-4", "D-6"},
       {none, 1, 0, 1}},
      {"two in a row: one bracket from the first",
       {"C-4", "D-6", "D-6", "C-4"},
       {none, 1, none, 0}},
      {"beside a bar far off the staff: bracketed with it",
       {"D-6", "C-7", "C-4"},
       {1, none, 0}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, int64_t>> events;
    for (const char* note : c.bars) events.push_back({note, 16});
    EXPECT_EQ(c.expected, Brackets(Build(events, {}, true))) << c.what;
  }
}

// A bracket changes on the first beat of a bar that no tie enters: a tie's
// two notes keep one written pitch.
TEST(ScoreBuilder, OctaveBracketsChangeWhereNoTieCrosses) {
  const Built built = Build(
      {
          {"C-7", 8},
          {"G-5", 16},  // tied over the bar line
          {"C-4", 8},   // the bracket ends here, on the third beat
      },
      {}, true);
  const std::optional<int32_t> none;
  EXPECT_EQ((std::vector<std::optional<int32_t>>{1, none, none, 0}),
            Brackets(built));
}

// In 128th lines, events of three lines after a tied one meet a beat only
// at the bar's middle: the search adds 22 lengths of 1/128 and 3/128,
// which must not overflow on the way.
TEST(ScoreBuilder, FindsTheBracketsBeatAfterManyShortEvents) {
  Rhythm timing;
  timing.LineValue = 128;
  timing.LinesPerBar = 128;
  std::vector<std::pair<std::string, int64_t>> events = {
      {"C-5", 127}, {"C-5", 2}};  // the second tied over the bar line
  for (int i = 0; i < 42; ++i) events.push_back({"C-7", 3});
  const Built built = Build(events, timing, true);
  ASSERT_LE(2u, built.Measures.size());
  const std::vector<Event>& second = Events(built.Measures[1]);
  ASSERT_LE(23u, second.size());
  for (size_t i = 0; i < 22; ++i) EXPECT_FALSE(second[i].Ottava) << i;
  EXPECT_EQ(1, second[22].Ottava);
}

// The pieces the kit tests strike, shortly.
std::string PieceText(const DrumPiece& drum) {
  switch (drum.Piece) {
    case KitPiece::BassDrum:
      return "bd";
    case KitPiece::Snare:
      return "sn";
    case KitPiece::ClosedHiHat:
      return "hhc";
    default:
      return std::string(drum.Title);
  }
}

// A voice's events as "piece:length" ("bd+sn:1/4", "r:1/2").
std::string KitText(const std::vector<Event>& events) {
  std::string text;
  for (const Event& event : events) {
    std::string pieces;
    for (const Note& note : event.Notes)
      pieces += (pieces.empty() ? "" : "+") + PieceText(*note.Drum);
    text += (text.empty() ? "" : " ") + (pieces.empty() ? "r" : pieces) + ":" +
            std::to_string(event.Length.Numerator) + "/" +
            std::to_string(event.Length.Denominator);
  }
  return text;
}

// A pitched voice's events as "C4+E4:1/4" ("r:1/2"): "~" after a length
// ties on, "!" after a note ends it there while the tie holds the others.
std::string PitchText(const std::vector<Event>& events) {
  std::string text;
  for (const Event& event : events) {
    std::string notes;
    for (const Note& note : event.Notes)
      notes += (notes.empty() ? "" : "+") +
               std::string(1, "CDEFGAB"[note.Sound.Step]) +
               std::to_string(note.Sound.Octave) + (note.Ends ? "!" : "");
    text += (text.empty() ? "" : " ") + (notes.empty() ? "r" : notes) + ":" +
            std::to_string(event.Length.Numerator) + "/" +
            std::to_string(event.Length.Denominator) +
            (event.TiedOut ? "~" : "");
  }
  return text;
}

// The measures of a readable score of the one pitched track of `document`,
// with `voices` voices on its staff.
std::vector<Measure> ColumnMeasures(const std::string& document,
                                    ConversionStatistics& statistics,
                                    const Rhythm& timing = {}) {
  const SongReading model = test::ModelOf(document);
  Score score;
  score.Timing = timing;
  score.Parts.emplace_back();
  score.Parts[0].Track = 1;
  score.Parts[0].StaffVoices = 4;
  std::vector<Measure> measures;
  BuildMeasures(model, score, 0, statistics,
                [&measures](const Measure& m) { measures.push_back(m); });
  return measures;
}

TEST(ScoreBuilder, NoteColumnsSoundTheirOwnLengthsInVoicesOfTheStaff) {
  // C-4 and E-4 begin together; E-4 stops first, and G-4 begins while C-4
  // still sounds. A-4 is struck in column 2, then again in column 1.
  const std::string document =
      test::MakeSongDocument({{32,
                               {FixtureTrack{{{0, {"C-4", "E-4"}},
                                              {4, {"---", "OFF"}},
                                              {8, {"---", "---", "G-4"}},
                                              {12, {"OFF"}},
                                              {20, {"---", "---", "OFF"}},
                                              {24, {"---", "A-4"}},
                                              {26, {"A-4"}}}}}}},
                             {0});
  ConversionStatistics statistics;
  const std::vector<Measure> measures = ColumnMeasures(document, statistics);
  ASSERT_EQ(2u, measures.size());
  ASSERT_EQ(4u, measures[0].Voices.size());
  // The chord ties on to the note that goes on; the voice that starts
  // later takes the next voice of the staff, and the others stay silent.
  EXPECT_EQ("C4+E4!:1/4~ C4:1/2 r:1/4", PitchText(measures[0].Voices[0]));
  EXPECT_EQ("r:1/2 G4:1/2~", PitchText(measures[0].Voices[1]));
  EXPECT_TRUE(measures[0].Voices[2].empty());
  EXPECT_TRUE(measures[0].Voices[3].empty());
  // A key struck again ends the note that holds it, as one player would.
  EXPECT_EQ("r:1/2 A4:1/8 A4:3/8", PitchText(measures[1].Voices[0]));
  EXPECT_EQ("G4:1/4 r:3/4", PitchText(measures[1].Voices[1]));
  EXPECT_EQ(0, statistics.NotesCut);
}

TEST(ScoreBuilder, AChordTiedOverABarLineEndsItsNotesInTheLaterBar) {
  const std::string document = test::MakeSongDocument(
      {{32,
        {FixtureTrack{
            {{8, {"C-4", "E-4"}}, {24, {"---", "OFF"}}, {28, {"OFF"}}}}}}},
      {0});
  ConversionStatistics statistics;
  const std::vector<Measure> measures = ColumnMeasures(document, statistics);
  ASSERT_EQ(2u, measures.size());
  EXPECT_EQ("r:1/2 C4+E4:1/2~", PitchText(measures[0].Voices[0]));
  EXPECT_EQ("C4+E4!:1/2~ C4:1/4 r:1/4", PitchText(measures[1].Voices[0]));
}

TEST(ScoreBuilder, NoteColumnsBeyondTheStaffsVoicesCutTheEarliestNote) {
  // Five notes begin one after the other and sound on: the fifth has no
  // voice left, so the first ends where the fifth begins.
  const std::string document = test::MakeSongDocument(
      {{16,
        {FixtureTrack{{{0, {"C-4"}},
                       {1, {"---", "D-4"}},
                       {2, {"---", "---", "E-4"}},
                       {3, {"---", "---", "---", "F-4"}},
                       {4, {"---", "---", "---", "---", "G-4"}}}}}}},
      {0});
  ConversionStatistics statistics;
  const std::vector<Measure> measures = ColumnMeasures(document, statistics);
  ASSERT_EQ(1u, measures.size());
  EXPECT_EQ("C4:1/4 G4:3/4", PitchText(measures[0].Voices[0]));
  EXPECT_EQ("r:1/16 D4:15/16", PitchText(measures[0].Voices[1]));
  EXPECT_EQ(1, statistics.NotesCut);
}

TEST(ScoreBuilder, DrumKitsStrikeHandsAndFeetInTwoVoicesOfHits) {
  // Track 1: kick, snare, kick; track 2: hat, the same snare, hat. Unnamed
  // instrument 00 strikes the kick.
  std::string document = test::MakeSongDocument(
      {{16,
        {FixtureTrack{{{0, {"C-4"}}, {4, {"C-4"}}, {12, {"C-4"}}}},
         FixtureTrack{{{0, {"C-4"}}, {4, {"D-4"}}, {6, {"C-4"}}}}}}},
      {0});
  for (const auto& [cell, instrument] :
       std::vector<std::pair<int, std::string>>{
           {1, "01"}, {3, "02"}, {4, "01"}, {5, "02"}})
    document = test::WithInstrument(document, cell, instrument);
  const SongReading model = test::ModelOf(document);
  ReadablePlan plan;
  ReadableVoice kit;
  kit.Track = 1;
  kit.KitTracks = {2};
  kit.Name = "Drums";
  kit.Drums = true;
  kit.DrumOfInstrument = {{"01", KitPiece::Snare},
                          {"02", KitPiece::ClosedHiHat}};
  plan.Voices = {kit};
  ScoreRequest request;
  request.Plan = &plan;
  std::vector<std::string> notes;
  const Score score = BuildScoreHead(model, {}, {}, request, notes);
  ASSERT_EQ(1u, score.Parts.size());
  const Part& part = score.Parts[0];
  EXPECT_TRUE(part.Percussion);
  EXPECT_TRUE(part.HandsAndFeet);
  EXPECT_EQ(ClefSign::Percussion, part.StartClef.Sign);
  // In the kit's order, the kick always among them.
  ASSERT_EQ(3u, part.Drums.size());
  EXPECT_EQ(KitPiece::BassDrum, part.Drums[0]->Piece);
  std::vector<Measure> measures;
  ConversionStatistics statistics;
  BuildMeasures(model, score, 0, statistics,
                [&measures](const Measure& m) { measures.push_back(m); });
  ASSERT_EQ(1u, measures.size());
  ASSERT_EQ(2u, measures[0].Voices.size());
  // A hit lasts to its voice's next hit, within its beat; the snare both
  // tracks strike sounds once.
  EXPECT_EQ("hhc:1/4 sn:1/8 hhc:1/8 r:1/2", KitText(measures[0].Voices[0]));
  EXPECT_EQ("bd:1/4 r:1/2 bd:1/4", KitText(measures[0].Voices[1]));
}

// The measures of the readable score of `document` whose one part is the
// drum kit `kit`.
std::vector<Measure> KitMeasures(const std::string& document,
                                 const ReadableVoice& kit) {
  const SongReading model = test::ModelOf(document);
  ReadablePlan plan;
  plan.Voices = {kit};
  ScoreRequest request;
  request.Plan = &plan;
  std::vector<std::string> notes;
  const Score score = BuildScoreHead(model, {}, {}, request, notes);
  std::vector<Measure> measures;
  ConversionStatistics statistics;
  BuildMeasures(model, score, 0, statistics,
                [&measures](const Measure& m) { measures.push_back(m); });
  return measures;
}

// Each hit sounds at its volume; a mark stands once at its line, in the
// first voice that strikes there.
TEST(ScoreBuilder, KitHitsSoundAtTheirVolumesUnderOneMark) {
  test::PlayedSong song;
  song.Patterns = {
      {16, {FixtureTrack{{{0, {"C-4 40"}}}}, FixtureTrack{{{0, {"C-4 20"}}}}}}};
  song.Sequence = {0};
  const std::string document =
      test::WithInstrument(test::MakePlayedSong(song), 1, "01");
  ReadableVoice kit;
  kit.Track = 1;
  kit.KitTracks = {2};
  kit.Drums = true;
  kit.DrumOfInstrument = {{"01", KitPiece::Snare}};
  kit.Dynamics.Marks = {{0, Dynamic::P}};
  const std::vector<Measure> measures = KitMeasures(document, kit);
  ASSERT_EQ(1u, measures.size());
  const Event& hand = measures[0].Voices[0].front();
  const Event& foot = measures[0].Voices[1].front();
  EXPECT_EQ(hand.Velocity, VelocityOfVolume(0x20));
  EXPECT_EQ(foot.Velocity, VelocityOfVolume(0x40));
  EXPECT_EQ(1, (hand.Mark ? 1 : 0) + (foot.Mark ? 1 : 0));
}

TEST(ScoreBuilder, AKitVoiceSilentInABarIsLeftOutOfIt) {
  // Hats alone in bar 1, a kick alone in bar 2, nothing in bar 3.
  std::string document = test::MakeSongDocument(
      {{48, {FixtureTrack{{{0, {"C-4"}}, {16, {"C-4"}}}}}}}, {0});
  document = test::WithInstrument(document, 0, "02");
  ReadableVoice kit;
  kit.Track = 1;
  kit.Drums = true;
  kit.DrumOfInstrument = {{"02", KitPiece::ClosedHiHat}};
  const std::vector<Measure> measures = KitMeasures(document, kit);
  ASSERT_EQ(3u, measures.size());
  EXPECT_EQ("hhc:1/4 r:3/4", KitText(measures[0].Voices[0]));
  EXPECT_TRUE(measures[0].Voices[1].empty());
  EXPECT_TRUE(measures[1].Voices[0].empty());
  EXPECT_EQ("bd:1/4 r:3/4", KitText(measures[1].Voices[1]));
  EXPECT_TRUE(measures[2].WholeRest);
  EXPECT_TRUE(measures[2].Last);
}

TEST(ScoreBuilder, DefaultFormPlacesVoicesAsTheRelativeStartAndFitsMusicXml) {
  // G-0 falls below the relative start's c, so the voice is written an
  // octave lower than its own octaves and leaves MusicXML's: moved up.
  const SongReading model = test::ModelOf(test::MakeSongDocument(
      {{16, {FixtureTrack{{{0, {"G-0"}}, {4, {"C-1"}}}}}}}, {0}));
  ScoreRequest request;
  request.MusicXmlOctaves = true;
  TrackSettings tracks;
  tracks[1].OctaveShift = -3;
  std::vector<std::string> notes;
  const Score score = BuildScoreHead(model, {}, tracks, request, notes);
  EXPECT_FALSE(score.Parts[0].NameShown);
  EXPECT_EQ(0, score.Parts[0].OctaveShift);
  ASSERT_EQ(1u, notes.size());
  EXPECT_EQ(
      "StimmeA (track 1) is written 1 octave higher: MusicXML holds octaves "
      "0 to 9 only",
      notes[0]);
  request.MusicXmlOctaves = false;
  notes.clear();
  EXPECT_EQ(
      -1,
      BuildScoreHead(model, {}, tracks, request, notes).Parts[0].OctaveShift);
  EXPECT_TRUE(notes.empty());
}

}  // namespace
}  // namespace morvel::music
