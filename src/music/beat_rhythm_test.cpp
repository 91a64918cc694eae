// Bars spelled against the beat, as a player reads them, through the score
// builder and the readable score's writer.
#include "music/beat_rhythm.h"

#include <gtest/gtest.h>

#include <sstream>

#include "music/score_builder.h"
#include "notation/readable_score.h"
#include "support/song_reading_fixture.h"

namespace morvel {
namespace {

// One entry of a case's input, passed on to test::HandEvent unchanged; lengths are in pattern
// lines.
struct Event {
  const char* text;  // "C-4" or "OFF"
  int64_t lines;
};

// The bars of a readable score of one treble part playing `events`.
std::string Written(int32_t numerator, int32_t denominator, int32_t lineValue,
                    bool ties, const std::vector<Event>& events) {
  music::Score score;
  score.Time = {numerator, denominator};
  score.Timing.LineValue = lineValue;
  // 3/4 in sixteenths gives 3 * 16 / 4 = 12 lines. The denominator divides the line value in each
  // case below, so nothing is rounded off.
  score.Timing.LinesPerBar = numerator * lineValue / denominator;
  score.Timing.Ties = ties;
  score.Timing.BeatRhythm = true;
  score.Timing.WholeBarRests = true;
  score.Parts.emplace_back();
  ConversionStatistics statistics;
  // Holds the score, the events and the statistics by reference, so it may run only while this
  // function does. Each call of the inner function plays the list again from its first event.
  const music::PartMeasures measures = [&](size_t part,
                                           const music::MeasureSink& sink) {
    music::BuildPartMeasures(
        score, part,
        [&events](const CellEventSink& to) {
          for (const Event& event : events)
            test::HandEvent(to, event.text, event.lines);
        },
        statistics, sink);
  };
  std::ostringstream out;
  WriteReadableScore(score, measures, out, "memory");
  std::istringstream lines(out.str());
  std::string bars;
  // Goes up at a line ending in " = {" and down at a line that is exactly "}", so an indented
  // brace does not end the music. In between, a bar is told by its three leading spaces; lines
  // that go on with a backslash are left out.
  bool music = false;  // within the part's music
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with(" = {")) music = true;
    if (line == "}") music = false;
    if (music && line.starts_with("   ") && !line.starts_with("   \\"))
      bars += line + "\n";
  }
  return bars;
}

TEST(BeatRhythm, SpellsBarsAsEngraversDo) {
  struct Case {
    const char* rule;
    int32_t numerator, denominator, lineValue;
    bool ties;
    std::vector<Event> events;
    const char* expected;
  };
  const Case cases[] = {
      // 4/4 in sixteenths: 4 lines a beat, 8 a half bar.
      {"half notes on beats 1 and 3",
       4,
       4,
       16,
       true,
       {{"C-4", 8}, {"D-4", 8}},
       "   c'2 d' |\n"},
      {"dotted half on beat 1",
       4,
       4,
       16,
       true,
       {{"C-4", 12}, {"D-4", 4}},
       "   c'2. d'4 |\n"},
      {"half note on beat 2",
       4,
       4,
       16,
       true,
       {{"C-4", 4}, {"D-4", 8}, {"E-4", 4}},
       "   c'4 d'2 e'4 |\n"},
      {"dotted half on beat 2 tied at the middle",
       4,
       4,
       16,
       true,
       {{"C-4", 4}, {"D-4", 12}},
       "   c'4 d'4~d'2 |\n"},
      {"one-beat syncopation",
       4,
       4,
       16,
       true,
       {{"C-4", 2}, {"D-4", 4}, {"E-4", 2}, {"F-4", 8}},
       "   c'8 d'4 e'8 f'2 |\n"},
      {"note off the beat tied at the beat",
       4,
       4,
       16,
       true,
       {{"C-4", 1}, {"D-4", 7}, {"E-4", 8}},
       "   c'16 d'8.~d'4 e'2 |\n"},
      {"rest fills to the beat, then whole beats",
       4,
       4,
       16,
       true,
       {{"C-4", 1}, {"OFF", 15}},
       "   c'16 r8. r4 r2 |\n"},
      {"rest of two beats only from a group start",
       4,
       4,
       16,
       true,
       {{"C-4", 4}, {"OFF", 8}, {"D-4", 4}},
       "   c'4 r4 r4 d' |\n"},
      {"no triple dots",
       4,
       4,
       16,
       true,
       {{"C-4", 15}, {"D-4", 1}},
       "   c'2.~c'8. d'16 |\n"},
      {"a whole empty bar is one rest",
       3,
       4,
       16,
       true,
       {{"OFF", 12}, {"C-4", 12}},
       "   R1*3/4 |\n   c'2. |\n"},
      {"half note on beat 2 of 3/4",
       3,
       4,
       8,
       true,
       {{"C-4", 2}, {"D-4", 4}},
       "   c'4 d'2 |\n"},
      {"rest on beat 2 of 3/4 stays one beat",
       3,
       4,
       8,
       true,
       {{"C-4", 2}, {"OFF", 4}},
       "   c'4 r4 r4 |\n"},
      // 6/8 in sixteenths: dotted quarter beats of 6 lines.
      {"compound beats are dotted",
       6,
       8,
       16,
       true,
       {{"C-4", 6}, {"D-4", 6}},
       "   c'4. d' |\n"},
      {"compound: tied at the dotted beat",
       6,
       8,
       16,
       true,
       {{"C-4", 2}, {"D-4", 8}, {"E-4", 2}},
       "   c'8 d'4~d'4 e'8 |\n"},
      {"ties off: the bar's end still cuts",
       2,
       4,
       16,
       false,
       {{"C-4", 12}},
       "   c'2 |\n   r4\n"},
  };
  // The last row puts 12 lines into bars of 8: the first bar takes 8 as c'2, and with ties off the
  // other 4 become a rest. No bar sign follows it, as that bar is not filled.
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, Written(c.numerator, c.denominator, c.lineValue,
                                  c.ties, c.events))
        << c.rule;
}

TEST(BeatRhythm, SingleDurationsHaveTwoDotsAtMost) {
  // With 16 lines to a whole note, 7 lines are 4 + 2 + 1, a quarter with two dots.
  const std::pair<int32_t, const char*> cases[] = {
      {1, "16"}, {3, "8."}, {7, "4.."}, {16, "1"}, {24, "1."}};
  for (const auto& [lines, duration] : cases)
    EXPECT_EQ(duration, SingleDuration(lines, 16).value_or("none")) << lines;
  EXPECT_FALSE(SingleDuration(15, 16));  // would take three dots
  // 5 is 4 + 1; a dot would have to add 2 first.
  EXPECT_FALSE(SingleDuration(5, 16));
  EXPECT_FALSE(MeterOf(4, 16, 8));  // a sixteenth beat of half a line
}

}  // namespace
}  // namespace morvel
