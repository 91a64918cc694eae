#include "notation/musicxml_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morvel {
namespace {

TEST(LayoutForStaves, ChoosesTheStaffSizeFromTheStaves) {
  struct Case {
    const char* name;
    size_t staves;
    int32_t staffSpace;  // micrometres
  };
  const Case cases[] = {
      {"a few staves keep MuseScore's own size", 2, 1764},
      // At MuseScore's size a page held one system and two fifths of white.
      {"eight staves shrink to two systems a page", 8, 1325},
      // Two systems would need staves too small to read.
      {"ten staves keep one system a page at the full size", 10, 1764},
      // At MuseScore's size the system did not fit below the title: the
      // first page stayed blank and the system ran off the second.
      {"sixteen staves shrink until one system fits a page", 16, 1374},
      {"no staves are taken as one", 0, 1764},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.staffSpace, LayoutForStaves(c.staves).StaffSpace) << c.name;
}

// MuseScore 3 lays a title and a first system of all staves on the first
// page when their staff spaces, 35 besides the staves (the most a corpus
// song needed), fit the page within its margins; else the page stays blank.
TEST(LayoutForStaves, FitsASystemOfAllStavesOnAnA4Page) {
  for (size_t staves = 1; staves <= 16; ++staves) {
    const MusicXmlLayout layout = LayoutForStaves(staves);
    const double space = layout.StaffSpace / 1000.0;  // millimetres
    const double tenth = space / 10;
    EXPECT_NEAR(297, layout.PageHeight * tenth, 0.2) << staves;
    EXPECT_NEAR(210, layout.PageWidth * tenth, 0.2) << staves;
    const double system =
        4.0 * static_cast<double>(staves) +
        layout.StaffDistance / 10.0 * static_cast<double>(staves - 1);
    EXPECT_LE((35 + system) * space,
              (layout.PageHeight - 2 * layout.Margin) * tenth)
        << staves << " staves";
    // Staves smaller than LilyPond's 14-point ones are hard to read.
    EXPECT_GE(layout.StaffSpace, 1235) << staves << " staves";
  }
}

// MuseScore 3 set a title of 64 characters in its 22 points and ran it off
// both sides of the page.
TEST(FittingPoints, ShrinksALongLineToThePagesWidth) {
  struct Case {
    size_t characters;
    int32_t largest;
    int32_t points;
  };
  const Case cases[] = {
      {25, 22, 22},
      {48, 22, 22},
      {64, 22, 16},
      {120, 12, 8},
      // Unreadable below 8 points: such a line runs over instead.
      {5000, 22, 8},
      {0, 22, 22},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.points, FittingPoints(c.characters, c.largest))
        << c.characters << " characters";
}

}  // namespace
}  // namespace morvel
