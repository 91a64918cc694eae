#include "notation/musicxml_layout.h"

#include <algorithm>
#include <cmath>

namespace morvel {
namespace {

// A4, as LilyPond's paper, in millimetres.
constexpr int32_t kPageWidth = 210;
constexpr int32_t kPageHeight = 297;
constexpr int32_t kMargin = 10;

// Staff spaces in micrometres: MuseScore's own default, and the least a
// score is shrunk to for one more system on a page. A system that does
// not fit a page otherwise is shrunk below it.
constexpr int32_t kLargestSpace = 1764;
constexpr int32_t kSmallestSpace = 1300;

// In staff spaces: MuseScore's default distances, written out so that
// the sums below hold whatever its settings are.
constexpr double kStaffHeight = 4;
constexpr double kStaffDistance = 6.5;
constexpr double kSystemDistance = 8.5;
// What a page holds besides the staves of its systems: the title frame
// or the top border, the room MuseScore keeps below the last system, and
// what stands above and below the staves (tempo, ledger lines, octave
// brackets). Corpus songs needed 32 to 35; a first system that does not
// fit leaves the first page blank.
constexpr double kPageRoom = 40;
// Each further system on a page: its distance and what stands beyond
// its staves.
constexpr double kSystemRoom = 14;
// A page filled this far at the largest staff is not shrunk for more.
constexpr double kWellFilled = 0.8;

// Staff spaces a page of `systems` systems of `staves` staves takes.
double PageSpaces(int32_t systems, size_t staves) {
  const double system = kStaffHeight * static_cast<double>(staves) +
                        kStaffDistance * static_cast<double>(staves - 1);
  return kPageRoom + systems * system + (systems - 1) * kSystemRoom;
}

// The staff space, in micrometres, at which `systems` systems fill a page.
int32_t SpaceFilling(int32_t systems, size_t staves) {
  const double room = (kPageHeight - 2 * kMargin) * 1000.0;
  return static_cast<int32_t>(std::floor(room / PageSpaces(systems, staves)));
}

int32_t StaffSpace(size_t staves) {
  int32_t systems = 0;
  while (SpaceFilling(systems + 1, staves) >= kLargestSpace) ++systems;
  if (systems == 0) return SpaceFilling(1, staves);
  const double filled = PageSpaces(systems, staves) * kLargestSpace /
                        ((kPageHeight - 2 * kMargin) * 1000.0);
  if (filled >= kWellFilled) return kLargestSpace;
  const int32_t more = SpaceFilling(systems + 1, staves);
  return more >= kSmallestSpace ? more : kLargestSpace;
}

// Micrometres of a point, and of a character's width for each point of
// the font: half an em, more than a line of MuseScore's title font takes
// (0.41 em in a corpus title).
constexpr int32_t kPoint = 353;
constexpr int32_t kCharacterWidth = kPoint / 2;

// `millimetres` in tenths of a staff space of `space` micrometres.
int32_t Tenths(int32_t millimetres, int32_t space) {
  return static_cast<int32_t>(int64_t{millimetres} * 10000 / space);
}

}  // namespace

MusicXmlLayout LayoutForStaves(size_t staves) {
  const int32_t space = StaffSpace(std::max<size_t>(staves, 1));
  return {space,
          Tenths(kPageHeight, space),
          Tenths(kPageWidth, space),
          Tenths(kMargin, space),
          static_cast<int32_t>(kSystemDistance * 10),
          static_cast<int32_t>(kStaffDistance * 10)};
}

int32_t FittingPoints(size_t characters, int32_t largest) {
  // Smaller text is not read; a longer line runs over the margins.
  constexpr int64_t kSmallestPoints = 8;
  const int64_t width = (kPageWidth - 2 * kMargin) * int64_t{1000};
  const int64_t fitting =
      width / (kCharacterWidth *
               std::max<int64_t>(static_cast<int64_t>(characters), 1));
  return static_cast<int32_t>(
      std::min<int64_t>(largest, std::max(kSmallestPoints, fitting)));
}

int32_t TenthsOfPoints(const MusicXmlLayout& layout, int32_t points) {
  return static_cast<int32_t>(int64_t{points} * kPoint * 10 /
                              layout.StaffSpace);
}

}  // namespace morvel
