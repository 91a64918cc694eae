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

/// The layout of a score of `staves` staves, one to each part.
MusicXmlLayout LayoutForStaves(size_t staves);

}  // namespace morvel
