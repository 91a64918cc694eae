#include "core/statistics.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

TEST(StatisticsMessage, ComputesDensityNotesAndChords) {
  struct Case {
    ConversionStatistics statistics;
    int32_t numerator;
    int64_t density;
  };
  const Case cases[] = {
      {{10, 4, 3, 2, 1, 4, 2}, 4, 25},
      {{1, 0, 0, 0, 0, 2, 1}, 4, 12},  // 12.5 goes to the even 12
      {{3, 0, 0, 0, 0, 2, 1}, 4, 38},  // 37.5 goes to the even 38
      // Extended precision shows on these halfway values.
      {{47, 0, 0, 0, 0, 20, 1}, 2, 117},
      {{23, 0, 0, 0, 0, 20, 1}, 2, 58},
      {{5, 0, 0, 0, 0, 0, 2}, 4, 0},  // no bar written
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.density, NoteDensity(c.statistics, c.numerator))
        << c.statistics.SoundingEvents << " / " << c.statistics.Bars;
  EXPECT_EQ(5, NoteCount(cases[0].statistics));
  EXPECT_EQ(2, ChordCount(cases[0].statistics));
  EXPECT_EQ(
      "Conversion finished!\n\nNote density: 25%\nVoices: 2\nBars: 4\n\n"
      "Notes: 5\nRests: 4\nChords: 2\n\nNote ties: 2\nChord ties: 1",
      BuildStatisticsMessage(cases[0].statistics, 4));
}

}  // namespace
}  // namespace morvel
