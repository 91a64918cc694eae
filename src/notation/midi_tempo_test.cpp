/*
 * Checks the factor that stretches a score's MIDI until its tempos are whole, and the LilyPond
 * text written for a tempo under such a factor. Both tests run over tables, and the expected texts
 * are compared in full, spaces included.
 */
#include "notation/midi_tempo.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

TEST(MidiTimeScale, MakesEveryTempoWholeQuarterNotesAMinute) {
  struct Case {
    const char* Name;
    std::vector<double> Tempi;
    int32_t Scale;
  };
  // One factor must serve all tempos of a case: 250/3 needs 3 and 67.5 needs 2, so together they
  // take 6.
  const Case cases[] = {
      {"no tempo", {}, 1},
      {"whole tempi", {120, 135}, 1},
      {"135 eighths in 6/8", {67.5}, 2},
      {"125 beats by speed at 9 ticks a line", {250.0 / 3}, 3},
      {"a change to 93.75", {125, 93.75}, 4},
      {"thirds and halves", {250.0 / 3, 67.5}, 6},
      // 47 x 100/127 = 37.008: nearest a whole of all factors to 64.
      {"a tempo no factor makes whole takes the nearest", {100.0 / 127}, 47},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MidiTimeScale(c.Tempi), c.Scale) << c.Name;
}

TEST(LilyPondTempo, SetsTheExactTempoWhereTheMarkWouldPlayAnother) {
  struct Case {
    const char* Name;
    music::Tempo Tempo;
    int32_t Scale;
    const char* Text;
  };
  // The exact tempo is added only where the mark falls short: 46.5 half notes are 93 quarters, but
  // the mark rounds to 47, which would play 94.
  const Case cases[] = {
      {"whole quarters", {4, 120, true}, 1, "\\tempo 4 = 120"},
      {"whole quarters from sixteenths",
       {16, 500, true},
       1,
       "\\tempo 16 = 500"},
      {"a mark LilyPond plays whole", {2, 93, true}, 1, "\\tempo 2 = 93"},
      {"a half of a half-note beat",
       {2, 46.5, true},
       1,
       "\\tempo 2 = 47 \\set Score.tempoWholesPerMinute = "
       "#(ly:make-moment 93 4)"},
      {"eighths in a MIDI stretched twice",
       {8, 135, true},
       2,
       "\\tempo 8 = 135 \\set Score.tempoWholesPerMinute = "
       "#(ly:make-moment 135 4)"},
      {"a rounded mark, stretched four times",
       {4, 93.75, true},
       4,
       "\\tempo 4 = 94 \\set Score.tempoWholesPerMinute = "
       "#(ly:make-moment 375 4)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LilyPondTempo(c.Tempo, c.Scale), c.Text) << c.Name;
}

}  // namespace
}  // namespace morvel
