#include "notation/readable_score.h"

#include <gtest/gtest.h>

#include <sstream>

#include "music/clef.h"
#include "music/score_builder.h"
#include "support/song_builder.h"
#include "support/song_reading_fixture.h"

namespace morvel {
namespace {

using test::FixtureRow;
using test::FixtureTrack;

struct Written {
  std::string Text;
  ConversionStatistics Statistics;
};

Written WriteReadable(const std::string& document, const ReadablePlan& plan,
                      const ConversionSettings& settings = {}) {
  const SongReading model = test::ModelOf(document);
  music::ScoreRequest request;
  request.Plan = &plan;
  std::vector<std::string> notes;
  const music::Score score =
      music::BuildScoreHead(model, settings, {}, request, notes);
  Written written;
  std::ostringstream out;
  WriteReadableScore(score, music::MeasuresOf(model, score, written.Statistics),
                     out, "memory");
  written.Text = out.str();
  return written;
}

// One track of one pattern.
std::string Song(const std::vector<FixtureRow>& rows, int lines = 16) {
  return test::MakeSongDocument({{lines, {FixtureTrack{rows}}}}, {0});
}

// The line of a run of simile marks, `bars` whole bars with the bars it
// repeats: `music` beside spacers that keep system breaks out of the run,
// forbidden in a part and costly in a full score.
std::string MarkedRun(const std::string& music, int bars, bool part = false) {
  return "   << " + music + " { \\repeat unfold " + std::to_string(bars - 1) +
         " { s1*1/1" +
         (part ? std::string(" \\noBreak")
               : std::string(" \\once \\override Score.NonMusicalPaperColumn."
                             "line-break-penalty = #500")) +
         " } s1*1/1 } >>\n";
}

ReadableVoice Voice(std::string clef, int track = 1) {
  ReadableVoice voice;
  voice.Track = track;
  voice.Name = "Lead";
  voice.ShortName = "Ld.";
  voice.Clef = music::ClefNamed(clef);
  return voice;
}

TEST(WriteReadableScore, WritesTheWholeScore) {
  ReadablePlan plan;
  plan.Title = "Tune";
  plan.Composer = "Zenon";
  plan.BeatsPerMinute = 120;
  plan.Voices = {Voice("treble"), Voice("bass", 2)};
  plan.Voices[1].Name = "Bass";
  plan.Voices[1].ShortName = "B.";
  const Written written = WriteReadable(
      test::MakeSongDocument(
          {{32,
            {FixtureTrack{
                 {{0, {"C-4"}}, {12, {"E-4", "G-4"}}, {20, {"OFF", "OFF"}}}},
             FixtureTrack{{{0, {"C-3"}}}}}}},
          {0}),
      plan);
  EXPECT_EQ(
      "\\version \"2.24.0\"\n"
      "\n"
      "\\header {\n"
      "  title = \"Tune\"\n"
      "  composer = \"Zenon\"\n"
      "}\n"
      "\n"
      "dashDot = #(make-articulation 'staccato 'midi-length (lambda (len "
      "context) (ly:moment-mul len (ly:make-moment 1/2))))\n"
      "\n"
      "\\layout {\n"
      "  indent = 15\\mm\n"
      "  short-indent = 10\\mm\n"
      "  \\context { \\Staff \\RemoveEmptyStaves }\n"
      "  \\context { \\DrumStaff \\RemoveEmptyStaves }\n"
      "  \\context { \\Score countPercentRepeats = ##t "
      "repeatCountVisibility = #(every-nth-repeat-count-visible 4) }\n"
      "  \\context { \\Voice \\override DoublePercentRepeatCounter.stencil = "
      "##f }\n"
      "  \\context { \\DrumVoice \\override DoublePercentRepeatCounter.stencil "
      "= ##f }\n"
      "  \\context { \\Score \\override MultiMeasureRest.expand-limit = #1 "
      "\\override MetronomeMark.outside-staff-horizontal-padding = #1.5 }\n"
      "}\n"
      "\n"
      "StimmeA = {\n"
      "   \\compressEmptyMeasures\n"
      "   \\clef \"treble\"\n"
      "   \\time 4/4\n"
      "   \\key c \\major\n"
      "   \\tempo 4 = 120\n"
      "   c'2. <e' g'>4~ |\n"
      "   <e' g'>4 r4 r2 |\n"
      "   \\bar \"|.\"\n"
      "}\n"
      "\n"
      "StimmeB = {\n"
      "   \\compressEmptyMeasures\n"
      "   \\clef \"bass\"\n"
      "   \\time 4/4\n"
      "   \\key c \\major\n"
      "   c1~ |\n"
      "   c1 |\n"
      "   \\bar \"|.\"\n"
      "}\n"
      "\n"
      "\\score {\n"
      "  <<\n"
      "    \\new Staff \\with { instrumentName = \"Lead\" shortInstrumentName "
      "= "
      "\"Ld.\" } \\StimmeA\n"
      "    \\new Staff \\with { instrumentName = \"Bass\" shortInstrumentName "
      "= "
      "\"B.\" } \\StimmeB\n"
      "  >>\n"
      "  \\layout { }\n"
      "  \\midi { }\n"
      "}\n",
      written.Text);
  // Counted as the default score counts: the tied chord and note are two
  // pieces each, bars in the first voice only.
  EXPECT_EQ(2, written.Statistics.Bars);
  EXPECT_EQ(1, written.Statistics.Rests);
  EXPECT_EQ(2, written.Statistics.ChordEvents);
  EXPECT_EQ(1, written.Statistics.NoteTies);
  EXPECT_EQ(1, written.Statistics.ChordTies);
}

// The block of the first voice, from its name to its closing brace.
std::string FirstVoice(const std::string& score) {
  const size_t start = score.find("StimmeA = ");
  const size_t end = score.find("\n}\n", start);
  if (start == std::string::npos || end == std::string::npos) return score;
  return score.substr(start, end + 3 - start);
}

TEST(WriteReadableScore, ChangesMeterTempoAndSectionWhereTheSongDoes) {
  ReadablePlan plan;
  plan.BeatsPerMinute = 120;
  plan.Voices = {Voice("treble")};
  // A break after line 20 cuts the second bar to a quarter; the tempo
  // slows within it and comes back with the next bar. A section starting
  // within the cut bar is marked at the next bar line, a quoted name as it
  // is.
  plan.BarCuts = {20};
  plan.TempoChanges = {{18, music::Tempo{4, 90, true}},
                       {20, music::Tempo{4, 120, true}}};
  plan.Rehearsals = {{0, "Intro"}, {17, "The \"B\" part"}};
  const Written written =
      WriteReadable(Song({{0, {"C-4"}}, {20, {"E-4"}}}, 36), plan);
  EXPECT_EQ(
      "StimmeA = {\n"
      "   \\compressEmptyMeasures\n"
      "   \\clef \"treble\"\n"
      "   \\time 4/4\n"
      "   \\key c \\major\n"
      "   \\tempo 4 = 120\n"
      "   \\mark \\markup \\box \"Intro\"\n"
      "   c'1~ |\n"
      "   \\time 1/4\n"
      "   << { c'4 } { s1*1/8 \\tempo 4 = 90 } >> |\n"
      "   \\time 4/4\n"
      "   \\mark \\markup \\box \"The \\\"B\\\" part\"\n"
      "   \\tempo 4 = 120\n"
      "   e'1 |\n"
      "   \\bar \"|.\"\n"
      "}\n",
      FirstVoice(written.Text));
}

// A bar that a break cuts to five sixteenths rests with one sign, and its
// meter beams as it is counted, three and two.
TEST(WriteReadableScore, RestsACutBarWholeAndBeamsItsMeterByItsGroups) {
  ReadablePlan plan;
  plan.Voices = {Voice("treble")};
  plan.BarCuts = {21, 26};
  const Written written = WriteReadable(Song({{0, {"C-4"}},
                                              {16, {"OFF"}},
                                              {21, {"E-4"}},
                                              {22, {"D-4"}},
                                              {26, {"OFF"}}},
                                             42),
                                        plan);
  EXPECT_EQ(
      "StimmeA = {\n"
      "   \\compressEmptyMeasures\n"
      "   \\clef \"treble\"\n"
      "   \\time 4/4\n"
      "   \\key c \\major\n"
      "   c'1 |\n"
      "   \\time 3,2 5/16\n"
      "   R1*5/16 |\n"
      "   e'16 d'8.~d'16 |\n"
      "   \\time 4/4\n"
      "   R1 |\n"
      "   \\bar \"|.\"\n"
      "}\n",
      FirstVoice(written.Text));
}

// A rehearsal mark and a tempo change stand above the first staff only,
// yet every staff writes the bar that bears them out, not as a simile mark.
TEST(WriteReadableScore, EveryStaffWritesTheBarOfAMarkOutAndTheFirstShowsIt) {
  ReadablePlan plan;
  plan.BeatsPerMinute = 120;
  plan.Voices = {Voice("treble"), Voice("bass", 2)};
  plan.Rehearsals = {{32, "B"}};
  plan.TempoChanges = {{32, music::Tempo{4, 90, true}}};
  // Four like bars on each staff.
  const auto track = [](const std::string& note) {
    return FixtureTrack{
        {{0, {note}}, {16, {note}}, {32, {note}}, {48, {note}}}};
  };
  const Written written = WriteReadable(
      test::MakeSongDocument({{64, {track("C-4"), track("C-3")}}}, {0}), plan);
  const std::string& text = written.Text;
  const size_t lower = text.find("StimmeB = ");
  ASSERT_NE(std::string::npos, lower);
  const std::string upper = text.substr(0, lower);
  const std::string bass = text.substr(lower);
  EXPECT_NE(std::string::npos,
            upper.find(MarkedRun("\\repeat percent 2 { c'1 | }", 2) +
                       "   \\mark \\markup \\box \"B\"\n"
                       "   \\tempo 4 = 90\n"
                       "   c'1 |\n"))
      << upper;
  EXPECT_NE(
      std::string::npos,
      bass.find(MarkedRun("\\repeat percent 2 { c1 | }", 2) + "   c1 |\n"))
      << bass;
  EXPECT_EQ(std::string::npos, bass.find("\\mark")) << bass;
  EXPECT_EQ(std::string::npos, bass.find("\\tempo")) << bass;
}

TEST(WriteReadableScore, RepeatsABarWithSimileMarksAndPlaysThemUnfolded) {
  ReadablePlan plan;
  plan.Voices = {Voice("treble")};
  const Written written = WriteReadable(Song({{0, {"C-4"}},
                                              {8, {"E-4"}},
                                              {16, {"C-4"}},
                                              {24, {"E-4"}},
                                              {32, {"C-4"}},
                                              {40, {"E-4"}},
                                              {48, {"G-4"}}},
                                             64),
                                        plan);
  EXPECT_NE(
      std::string::npos,
      FirstVoice(written.Text)
          .find(MarkedRun("\\repeat percent 3 { c'2 e' | }", 3) + "   g'1 |\n"))
      << FirstVoice(written.Text);
  // The page shows the marks; the MIDI comes from a second score with the
  // repeats written out.
  const size_t layout = written.Text.find("  \\layout { }\n}\n");
  const size_t midi = written.Text.find("\\score {\n  \\unfoldRepeats\n");
  ASSERT_NE(std::string::npos, layout) << written.Text;
  ASSERT_NE(std::string::npos, midi) << written.Text;
  EXPECT_LT(layout, midi);
  EXPECT_NE(std::string::npos, written.Text.find("  \\midi { }\n}\n", midi));
}

// A player's part never begins a system with a simile mark or inside the
// bars it repeats: a spacer beside the run forbids breaks there. A full
// score leaves its systems free, as all its staves share them.
TEST(WriteReadableScore, APartKeepsARunOfSimileMarksOnOneSystem) {
  std::vector<FixtureRow> rows;
  for (int pair = 0; pair < 3; ++pair) {
    rows.push_back({32 * pair, {"C-4"}});
    rows.push_back({32 * pair + 16, {"G-4"}});
  }
  rows.push_back({96, {"A-4"}});
  for (const bool part : {false, true}) {
    ReadablePlan plan;
    plan.Voices = {Voice("treble")};
    if (part) plan.Instrument = "Lead";
    const std::string voice =
        FirstVoice(WriteReadable(Song(rows, 112), plan).Text);
    EXPECT_NE(std::string::npos,
              voice.find(
                  MarkedRun("\\repeat percent 3 { c'1 |\n   g'1 | }", 6, part) +
                  "   a'1 |\n"))
        << voice;
  }
}

// Four bars played again are written once and marked by the two-bar sign
// on the middle bar line of four spacer bars, with a 4 over it; the MIDI
// plays the notes tagged for it in the mark's place.
TEST(WriteReadableScore, RepeatsFourBarsWithAFourBarMarkThatTheMidiPlays) {
  ReadablePlan plan;
  plan.Voices = {Voice("treble")};
  const std::vector<std::string> notes = {"C-4", "E-4", "G-4", "A-4"};
  std::vector<FixtureRow> rows;
  for (int i = 0; i < 8; ++i)
    rows.push_back({16 * i, {notes[static_cast<size_t>(i % 4)]}});
  rows.push_back({128, {"B-4"}});
  const std::string text = WriteReadable(Song(rows, 144), plan).Text;
  const std::string group = "c'1 |\n   e'1 |\n   g'1 |\n   a'1 |";
  EXPECT_NE(
      std::string::npos,
      FirstVoice(text).find(
          MarkedRun("{ " + group +
                        "\n   \\tag #'layout { s1*1/1 \\noBreak #(make-music "
                        "'DoublePercentEvent 'length (ly:make-moment 0) "
                        "'repeat-count 4) s1*1/1 \\noBreak \\once \\override "
                        "DoublePercentRepeatCounter.stencil = "
                        "#ly:text-interface::print s1*1/1 \\noBreak s1*1/1 | "
                        "} \\tag #'midi { " +
                        group + " } }",
                    8) +
          "   b'1 |\n"))
      << FirstVoice(text);
  const size_t midi = text.find("\\unfoldRepeats");
  ASSERT_NE(std::string::npos, midi) << text;
  EXPECT_LT(text.find("\\removeWithTag #'midi \\StimmeA"), midi) << text;
  EXPECT_GT(text.find("\\removeWithTag #'layout \\StimmeA"), midi) << text;
}

// Two bars played again and again are written once, under two-bar marks.
TEST(WriteReadableScore, RepeatsAPairOfBarsWithTwoBarSimileMarks) {
  ReadablePlan plan;
  plan.Voices = {Voice("treble")};
  std::vector<FixtureRow> rows;
  for (int pair = 0; pair < 3; ++pair) {
    rows.push_back({32 * pair, {"C-4"}});
    rows.push_back({32 * pair + 8, {"E-4"}});
    rows.push_back({32 * pair + 16, {"G-4"}});
  }
  rows.push_back({96, {"A-4"}});
  const std::string voice =
      FirstVoice(WriteReadable(Song(rows, 112), plan).Text);
  EXPECT_NE(
      std::string::npos,
      voice.find(MarkedRun("\\repeat percent 3 { c'2 e' |\n   g'1 | }", 6) +
                 "   a'1 |\n"))
      << voice;
}

// The marks are printed only; the MIDI plays each note at the velocity of
// its level, given where it changes and again in each bar, as a tied note
// goes on at its own.
TEST(WriteReadableScore, WritesDynamicsAndAccentsAfterTheFirstValue) {
  ReadablePlan plan;
  plan.Voices = {Voice("treble")};
  plan.Voices[0].Dynamics.Marks = {{0, music::Dynamic::MP},
                                   {12, music::Dynamic::F}};
  plan.Voices[0].Dynamics.Accents = {4};
  test::PlayedSong song;
  song.Patterns = {{24,
                    {FixtureTrack{{{0, {"C-4 30"}},
                                   {4, {"E-4"}},
                                   {8, {"G-4 30"}},
                                   {12, {"C-5"}},
                                   {20, {"D-5"}}}}}}};
  song.Sequence = {0};
  const Written written = WriteReadable(test::MakePlayedSong(song), plan);
  EXPECT_NE(std::string::npos,
            FirstVoice(written.Text)
                .find("   c'4-\\tag #'layout \\mp\\velocity 48 "
                      "e'->\\velocity 127 g'\\velocity 48 "
                      "c''-\\tag #'layout \\f\\velocity 127~ |\n"
                      "   c''4 d''\\velocity 127\n"))
      << FirstVoice(written.Text);
  const std::string& text = written.Text;
  const size_t layout = text.find("\\removeWithTag #'midi \\StimmeA");
  const size_t midi = text.find("\\removeWithTag #'layout \\StimmeA");
  ASSERT_NE(std::string::npos, layout) << text;
  ASSERT_NE(std::string::npos, midi) << text;
  EXPECT_LT(layout, text.find("  \\layout { }\n"));
  EXPECT_GT(midi, text.find("  \\layout { }\n"));
  EXPECT_NE(std::string::npos,
            text.find("  \\midi { \\context { \\Score "
                      "dynamicAbsoluteVolumeFunction = #(lambda (v) (/ "
                      "(string->number v) 127)) } }\n}\n",
                      midi))
      << text;
}

// Where the song plays 3 lines to a beat, a line is a triplet eighth: the
// triplets of each beat stand in a bracket, a tie leaves it before its
// brace, and marks, tempo changes and sections keep to their lines.
TEST(WriteReadableScore, WritesTheLinesOfThreeToABeatAsTriplets) {
  ReadablePlan plan;
  plan.BeatsPerMinute = 120;
  plan.Voices = {Voice("treble")};
  // 16 lines at 4 to a beat, 12 at 3, then 4 again.
  plan.Grid = music::LineGrid{48, {{0, 0, 3}, {16, 48, 4}, {28, 96, 3}}};
  plan.TempoChanges = {{28, music::Tempo{4, 100, true}}};
  plan.Rehearsals = {{16, "B"}};
  plan.Voices[0].Dynamics.Marks = {{20, music::Dynamic::P}};
  const Written written = WriteReadable(Song({{0, {"C-4"}},
                                              {16, {"C-4"}},
                                              {17, {"D-4"}},
                                              {20, {"E-4"}},
                                              {24, {"F-4"}},
                                              {25, {"G-4"}},
                                              {28, {"A-4"}}},
                                             44),
                                        plan);
  EXPECT_NE(std::string::npos,
            FirstVoice(written.Text)
                .find("   c'1\\velocity 127 |\n"
                      "   \\mark \\markup \\box \"B\"\n"
                      "   \\tuplet 3/2 { c'8\\velocity 127 d'4~ } "
                      "\\tuplet 3/2 { d'8 e'4-\\tag #'layout \\p~ } "
                      "\\tuplet 3/2 { e'4 f'8 } g'4 |\n"
                      "   \\tempo 4 = 100\n"
                      "   a'1\\velocity 127 |\n"))
      << FirstVoice(written.Text);
}

// Note columns that overlap with other starts stand in voices of the
// staff, stems parted, the further voice's rests unseen; a chord whose
// notes end apart ties on the ones that go on. Without ties, notes that end
// apart cannot be written: each row's notes last to the next row, in one voice.
TEST(WriteReadableScore, WritesOverlappingNoteColumnsAsVoicesOfTheStaff) {
  ReadablePlan plan;
  plan.Voices = {Voice("treble")};
  const std::string song = Song({{0, {"C-4", "G-4"}},
                                 {2, {"---", "OFF"}},
                                 {4, {"---", "---", "E-4"}},
                                 {8, {"OFF", "---", "OFF"}},
                                 {16, {"D-4"}}},
                                20);
  const Written written = WriteReadable(song, plan);
  ConversionSettings noTies;
  noTies.TieNotes = false;
  EXPECT_NE(std::string::npos,
            FirstVoice(WriteReadable(song, plan, noTies).Text)
                .find("   <c' g'>4-. e' r2 |\n"))
      << FirstVoice(WriteReadable(song, plan, noTies).Text);
  const std::string voice = FirstVoice(written.Text);
  EXPECT_NE(std::string::npos,
            voice.find("   << { \\voiceTwo <c' g'>8~ c'8~c'4 r2 } "
                       "\\context Voice = \"StimmeAv2\" { \\voiceOne r4 "
                       "e' s2 } >> \\oneVoice |\n   d'4\n"))
      << voice;
  EXPECT_NE(std::string::npos,
            written.Text.find("} << \\new Voice \\StimmeA \\new Voice = "
                              "\"StimmeAv2\" { s1*5/4 } >>\n"))
      << written.Text;
}

// A passage played three times is written once between repeat signs,
// with its count; the further voice of the staff spaces the same repeat,
// so that both unfold alike for the MIDI.
TEST(WriteReadableScore, WritesARepeatOnceBetweenItsSigns) {
  ReadablePlan plan;
  plan.Voices = {Voice("treble")};
  plan.Repeats = {{16, 16, 3}};
  std::vector<FixtureRow> rows = {{0, {"D-4"}}};
  for (int bar = 1; bar <= 3; ++bar) {
    rows.push_back({16 * bar, {"C-4", "G-4"}});
    rows.push_back({16 * bar + 2, {"---", "OFF"}});
    rows.push_back({16 * bar + 4, {"---", "---", "E-4"}});
    rows.push_back({16 * bar + 8, {"OFF", "---", "OFF"}});
  }
  rows.push_back({64, {"D-4"}});
  const Written written = WriteReadable(Song(rows, 80), plan);
  const std::string voice = FirstVoice(written.Text);
  EXPECT_NE(std::string::npos,
            voice.find("   d'1 |\n   \\repeat volta 3 {\n   << { \\voiceTwo "
                       "<c' g'>8~ c'8~c'4 r2 } \\context Voice = \"StimmeAv2\" "
                       "{ \\voiceOne r4 e' s2 } >> \\oneVoice |\n"
                       "   \\textEndMark \\markup \\italic \"3\xc3\x97\"\n"
                       "   }\n   d'1 |\n"))
      << voice;
  EXPECT_NE(std::string::npos,
            written.Text.find("\\new Voice = \"StimmeAv2\" { s1*1/1 "
                              "\\repeat volta 3 { s1*1/1 } s1*1/1 } >>\n"))
      << written.Text;
  EXPECT_NE(std::string::npos, written.Text.find("\\unfoldRepeats"));
}

// A kit's legend: a small staff striking `notes`, the titles under every
// other one in two lines of lyrics.
std::string Legend(const std::string& notes, const std::string& first,
                   const std::string& second) {
  std::string lyrics;
  for (const std::string& line : {first, second})
    lyrics +=
        " \\new Lyrics \\with { \\override LyricText.font-size = #-3 "
        "\\override LyricSpace.minimum-distance = #1.5 } \\lyricsto "
        "\"legend\" { " +
        line + " }";
  return "<>-\\tweak extra-spacing-width #'(+inf.0 . -inf.0) ^\\markup "
         "\\score { \\new DrumStaff \\with { drumStyleTable = "
         "#(alist->hash-table morvelDrums) \\remove Time_signature_engraver "
         "\\omit Stem \\omit BarLine \\magnifyStaff #2/3 } << \\new "
         "DrumVoice = \"legend\" \\drummode { " +
         notes + " }" + lyrics +
         " >> \\layout { indent = 0 ragged-right = ##t \\context { \\Score "
         "\\remove Bar_number_engraver \\override "
         "NonMusicalPaperColumn.line-break-permission = ##f } } }";
}

TEST(WriteReadableScore, WritesEachVoiceAtItsTruePitchOnItsClef) {
  ReadableVoice bassOctaveDown = Voice("bass_8");
  ReadableVoice movedUp = Voice("treble");
  movedUp.OctaveOffset = 1;
  ReadableVoice drums = Voice("treble");
  drums.Drums = true;
  drums.DrumOfInstrument = {{"00", music::KitPiece::ClosedHiHat},
                            {"01", music::KitPiece::Snare}};
  // A kit with an open hi-hat marks the closed ones beside it.
  ReadableVoice drumsWithOpenHat = drums;
  drumsWithOpenHat.DrumOfInstrument["03"] = music::KitPiece::OpenHiHat;
  ConversionSettings waltz;
  waltz.TimeSignatureNumerator = 3;
  waltz.KeyName = "Fis";
  waltz.MajorMode = false;
  ConversionSettings flats;
  flats.SharpAccidentals = false;
  // The chord's second cell plays instrument 01, the last note one the plan
  // gives no drum.
  const std::string drumSong = test::WithInstrument(
      test::WithInstrument(
          Song({{0, {"C-4"}}, {4, {"C-4", "D-4"}}, {8, {"E-4"}}}), 2, "01"),
      3, "02");
  const std::string opening =
      "StimmeA = {\n"
      "   \\compressEmptyMeasures\n"
      "   \\clef \"treble\"\n"
      "   \\time 4/4\n"
      "   \\key c \\major\n";
  struct Case {
    const char* name;
    std::string document;
    ReadableVoice voice;
    ConversionSettings settings;
    bool beatRhythm;
    std::string expected;
  };
  const Case cases[] = {
      {"true octaves: C-2 is c,",
       Song({{0, {"C-2"}}, {8, {"G-1"}}}),
       bassOctaveDown,
       {},
       true,
       "StimmeA = {\n"
       "   \\compressEmptyMeasures\n"
       "   \\clef \"bass_8\"\n"
       "   \\time 4/4\n"
       "   \\key c \\major\n"
       "   c,2 g,, |\n"
       "   \\bar \"|.\"\n"
       "}\n"},
      {"the user's octave moves every note",
       Song({{0, {"C-4"}}, {8, {"G-4"}}}),
       movedUp,
       {},
       true,
       opening + "   c''2 g'' |\n   \\bar \"|.\"\n}\n"},
      {"far bars under 8va and 15ma brackets, ended on the staff",
       Song({{0, {"C-4"}}, {16, {"C-7"}}, {32, {"C-8"}}, {48, {"C-4"}}}, 64),
       Voice("treble"),
       {},
       true,
       opening + "   c'1 |\n   \\ottava #1 c''''1 |\n   \\ottava #2 c'''''1 |\n"
                 "   \\ottava #0 c'1 |\n   \\bar \"|.\"\n}\n"},
      {"a bracket still open at the end is closed",
       Song({{0, {"C-4"}}, {16, {"C-7"}}}, 32),
       Voice("treble"),
       {},
       true,
       opening + "   c'1 |\n   \\ottava #1 c''''1 |\n   \\ottava #0\n"
                 "   \\bar \"|.\"\n}\n"},
      {"rests and notes spelled against the beat",
       Song({{0, {"C-4"}}, {1, {"OFF"}}, {6, {"E-4"}}}),
       Voice("treble"),
       {},
       true,
       opening + "   c'8-. r8 r8 e'8~e'2 |\n   \\bar \"|.\"\n}\n"},
      {"or against the bar alone",
       Song({{0, {"C-4"}}, {1, {"OFF"}}, {6, {"E-4"}}}),
       Voice("treble"),
       {},
       false,
       opening + "   c'8-. r4 e'2~e'8 |\n   \\bar \"|.\"\n}\n"},
      {"bars of rest as one rest over them, which LilyPond shows as a "
       "multi-bar rest with its count",
       Song({{0, {"C-4"}}, {16, {"OFF"}}}, 64),
       Voice("treble"),
       {},
       true,
       opening + "   c'1 |\n   R1*3 |\n   \\bar \"|.\"\n}\n"},
      {"in another meter the rest counts its beats",
       Song({{0, {"F#4"}}, {12, {"OFF"}}}, 48), Voice("treble"), waltz, true,
       "StimmeA = {\n"
       "   \\compressEmptyMeasures\n"
       "   \\clef \"treble\"\n"
       "   \\time 3/4\n"
       "   \\key fis \\minor\n"
       "   fis'2. |\n"
       "   R1*9/4 |\n"
       "   \\bar \"|.\"\n"
       "}\n"},
      {"drums by instrument, bd where the plan names none; a hit lasts a "
       "beat; the hands stem up, the feet down; a kit without an open "
       "hi-hat writes the closed one plain, without its \"+\"",
       drumSong,
       drums,
       {},
       true,
       "StimmeA = \\drummode {\n"
       "   \\compressEmptyMeasures\n"
       "   \\time 4/4\n"
       "   " +
           Legend("hh4 sn bd", "\"Closed Hi-Hat\" \\skip 1 \"Bass Drum 1\"",
                  "\\skip 1 \"Acoustic Snare\" \\skip 1") +
           "\n"
           "   << { hh4 <hh sn> r2 } \\\\ { r2 bd4 r } >> |\n"
           "   \\bar \"|.\"\n"
           "}\n"},
      {"beside an open hi-hat the closed one is marked",
       drumSong,
       drumsWithOpenHat,
       {},
       true,
       "StimmeA = \\drummode {\n"
       "   \\compressEmptyMeasures\n"
       "   \\time 4/4\n"
       "   " +
           Legend("hhc4 hho sn bd",
                  "\"Closed Hi-Hat\" \\skip 1 \"Acoustic Snare\" \\skip 1",
                  "\\skip 1 \"Open Hi-Hat\" \\skip 1 \"Bass Drum 1\"") +
           "\n"
           "   << { hhc4 <hhc sn> r2 } \\\\ { r2 bd4 r } >> |\n"
           "   \\bar \"|.\"\n"
           "}\n"},
      {"meter and minor key", Song({{0, {"F#4"}}, {12, {"A#4"}}}),
       Voice("treble"), waltz, true,
       "StimmeA = {\n"
       "   \\compressEmptyMeasures\n"
       "   \\clef \"treble\"\n"
       "   \\time 3/4\n"
       "   \\key fis \\minor\n"
       "   fis'2. |\n"
       "   ais'4\n"
       "   \\bar \"|.\"\n"
       "}\n"},
      {"flats", Song({{0, {"F#4"}}, {8, {"A#4"}}}), Voice("treble"), flats,
       true, opening + "   ges'2 bes' |\n   \\bar \"|.\"\n}\n"},
  };
  for (const Case& c : cases) {
    ReadablePlan plan;
    plan.Title = "Tune";
    plan.Voices = {c.voice};
    plan.BeatRhythm = c.beatRhythm;
    EXPECT_EQ(c.expected,
              FirstVoice(WriteReadable(c.document, plan, c.settings).Text))
        << c.name;
  }
}

// The plan's key spells the notes: in G# minor the raised leading note
// (the G key) is F##, written as LilyPond's fisis.
TEST(WriteReadableScore, SpellsByThePlansKey) {
  ReadablePlan plan;
  plan.Title = "Tune";
  plan.Voices = {Voice("treble")};
  plan.Key = music::Key{4, 1, false};  // G# minor
  plan.SpellByKey = true;
  const std::string voice = FirstVoice(
      WriteReadable(
          Song({{0, {"G#4"}}, {4, {"G-4"}}, {8, {"D#5"}}, {12, {"E-4"}}}), plan)
          .Text);
  EXPECT_NE(std::string::npos, voice.find("\\key gis \\minor")) << voice;
  EXPECT_NE(std::string::npos, voice.find("gis'4 fisis' dis'' e' |")) << voice;
}

TEST(WriteReadableScore, GroupsAndIndentsTheStavesAsChosen) {
  ConversionSettings brace, bracket, flush;
  brace.BraceGroup = true;
  bracket.BracketGroup = true;
  flush.IndentFirstBar = false;
  struct Case {
    const char* name;
    ConversionSettings settings;
    const char* expected;  // a whole line of the score
  };
  const Case cases[] = {
      {"no group", {}, "\n  <<\n"},
      {"brace", brace, "\n  \\new PianoStaff <<\n"},
      {"bracket", bracket, "\n  \\new StaffGroup <<\n"},
      {"first bar not indented", flush, "\n  indent = 0\\mm\n"},
  };
  ReadablePlan plan;
  plan.Title = "Tune";
  plan.Voices = {Voice("treble")};
  for (const Case& c : cases) {
    const std::string score =
        WriteReadable(Song({{0, {"C-4"}}}), plan, c.settings).Text;
    EXPECT_NE(std::string::npos, score.find(c.expected)) << c.name << score;
  }
}

// Staff names stand in the indent, which grows with the longest so that
// none runs off the page; a long name with a blank goes on two lines.
TEST(WriteReadableScore, IndentsAsFarAsTheStaffNamesReach) {
  struct Case {
    const char* name;
    const char* shortName;
    const char* expected;  // lines of the score
  };
  const Case cases[] = {
      {"Lead", "Ld.", "  indent = 15\\mm\n  short-indent = 10\\mm\n"},
      {"dh_clap_lay_classichouse", "dh_cl.",
       "  indent = 51\\mm\n  short-indent = 15\\mm\n"},
      {"VST: Sytrus VSTi (ShSyn-Bas. subtr. 2)", "ShSyn.",
       "  indent = 45\\mm\n"},
      {"VST: Sytrus VSTi (ShSyn-Bas. subtr. 2)", "ShSyn.",
       "instrumentName = \\markup \\right-column { \"VST: Sytrus VSTi\" "
       "\"(ShSyn-Bas. subtr. 2)\" } shortInstrumentName = \"ShSyn.\""},
  };
  for (const Case& c : cases) {
    ReadablePlan plan;
    plan.Voices = {Voice("treble")};
    plan.Voices[0].Name = c.name;
    plan.Voices[0].ShortName = c.shortName;
    const std::string score = WriteReadable(Song({{0, {"C-4"}}}), plan).Text;
    EXPECT_NE(std::string::npos, score.find(c.expected)) << c.name << score;
  }
}

// A conductor's score of many staves is set smaller, so that systems of
// all staves still stand two or more to a page; a player's part is not.
TEST(WriteReadableScore, SetsAScoreOfManyStavesSmaller) {
  struct Case {
    int voices;
    bool twoStaves;  // the first voice is on a staff pair
    bool part;
    const char* expected;  // the size's line; "": the full size
  };
  const Case cases[] = {
      {3, false, false, ""},
      {3, true, false, "#(set-global-staff-size 18)\n"},
      {6, false, false, "#(set-global-staff-size 18)\n"},
      {7, false, false, "#(set-global-staff-size 16)\n"},
      {11, false, false, "#(set-global-staff-size 14)\n"},
      {1, true, true, ""},
  };
  for (const Case& c : cases) {
    std::vector<FixtureTrack> tracks(static_cast<size_t>(c.voices),
                                     FixtureTrack{{{0, {"C-4"}}}});
    ReadablePlan plan;
    for (int track = 1; track <= c.voices; ++track)
      plan.Voices.push_back(Voice("treble", track));
    if (c.twoStaves) {
      plan.Voices[0].SplitKey = 60;
      plan.Voices[0].LowerClef = music::kBassClef;
    }
    if (c.part) plan.Instrument = "Lead";
    const std::string score =
        WriteReadable(test::MakeSongDocument({{16, tracks}}, {0}), plan).Text;
    const std::string name = std::to_string(c.voices) + " voices" +
                             (c.twoStaves ? ", one on two staves" : "") +
                             (c.part ? ", a part" : "");
    if (*c.expected == '\0')
      EXPECT_EQ(std::string::npos, score.find("set-global-staff-size"))
          << name << score;
    else
      EXPECT_NE(std::string::npos, score.find(c.expected)) << name << score;
  }
}

TEST(LilyPondString, QuotesAndKeepsTheStringOnOneLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"Tune", "\"Tune\""},
      {"", "\"\""},
      {"Say \"hi\"", "\"Say \\\"hi\\\"\""},
      {"C:\\songs", "\"C:\\\\songs\""},
      {"two\nlines\r\n", "\"two lines  \""},
      {"Caf\xC3\xA9", "\"Caf\xC3\xA9\""},
  };
  for (const auto& [text, quoted] : cases)
    EXPECT_EQ(quoted, LilyPondString(text)) << text;
}

}  // namespace
}  // namespace morvel
