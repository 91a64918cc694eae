/*
 * Checks the derived settings values, and the defaults and index limits of TrackSettings.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

TEST(ComputeLinesPerBar, DropsTheFractionOfALine) {
  struct Case {
    int32_t numerator, denominator, lineValue, expected;
  };
  // The cases cover exact results and dropped fractions: 3/8 with quarter lines is 1.5 and becomes
  // 1, while 7/16 with half-note lines is 0.875 and becomes 0. The last is the largest bar on
  // offer: 128 / 2 * 16 = 1024.
  const Case cases[] = {
      {4, 4, 16, 16}, {3, 8, 16, 6}, {3, 16, 8, 1}, {3, 8, 4, 1},
      {7, 16, 2, 0},  {2, 8, 2, 0},  {3, 16, 4, 0}, {16, 2, 128, 1024},
  };
  for (const Case& c : cases) {
    ConversionSettings settings;
    settings.TimeSignatureNumerator = c.numerator;
    settings.TimeSignatureDenominator = c.denominator;
    settings.LineNoteValue = c.lineValue;
    EXPECT_EQ(c.expected, ComputeLinesPerBar(settings))
        << c.numerator << "/" << c.denominator << " at 1/" << c.lineValue;
  }
}

TEST(BuildKeySignatureText, LowerCasesTheKeyAndAddsTheMode) {
  EXPECT_EQ("fis \\minor", BuildKeySignatureText("Fis", false));
  EXPECT_EQ("as \\major", BuildKeySignatureText("As", true));
  EXPECT_EQ("ees \\minor", BuildKeySignatureText("Ees", false));
  EXPECT_EQ("c \\major", BuildKeySignatureText("C", true));
}

TEST(TrackSettings, DefaultsAndBounds) {
  TrackSettings tracks;
  for (int track = 1; track <= kMaxTracks; ++track) {
    EXPECT_TRUE(tracks[track].Used);
    EXPECT_EQ(1, tracks[track].Clef);
    EXPECT_EQ(1, tracks[track].OctaveShift);
  }
  // Track numbers start at 1, so 0 is refused just as 17 is, instead of wrapping to a huge index.
  EXPECT_THROW(tracks[0], std::out_of_range);
  EXPECT_THROW(tracks[17], std::out_of_range);
}

}  // namespace
}  // namespace morvel
