/*
 * Matches a cell's instrument against a share; cells that do not sound pass.
 */
#include "song/track_shares.h"

namespace morvel {

bool TakesCell(const TrackShare& share, const NoteColumnCell& cell) {
  if (!cell.Sounds()) return true;
  return (share.Instruments.count(cell.Instrument) > 0) == share.Only;
}

}  // namespace morvel
