// The page layout of a MusicXML score: an A4 page and a staff size chosen
// from the number of staves, so that a system of all staves fits a page
// and the pages are well filled, as MuseScore 3 lays them out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvel {

/// Sizes of a page in MusicXML's tenths of a staff space.
struct MusicXmlLayout {
  int32_t StaffSpace = 0;  ///< micrometres: the scale of everything else
  int32_t PageHeight = 0;
  int32_t PageWidth = 0;
  int32_t Margin = 0;  ///< on all four sides
  int32_t SystemDistance = 0;
  int32_t StaffDistance = 0;
};

/// The layout of a score of `staves` staves.
MusicXmlLayout LayoutForStaves(size_t staves);

/// The font size in points, `largest` at most, at which a line of
/// `characters` characters fits between the page's margins.
int32_t FittingPoints(size_t characters, int32_t largest);

/// `points` in tenths of `layout`'s staff space.
int32_t TenthsOfPoints(const MusicXmlLayout& layout, int32_t points);

}  // namespace morvel
