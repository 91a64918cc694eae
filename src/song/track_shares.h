// How the notes of a track are shared between staves: a pitched track's
// drum instruments struck on a kit's staff, the rest on its own. A staff
// names, for each track it shares, the instruments it leaves out or the
// only ones it takes; a track it does not name it takes whole.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "song/pattern_row.h"

namespace morvel {

/// The instruments (by number) of one track a staff shares.
struct TrackShare {
  std::set<int16_t> Instruments;
  /// The staff takes these instruments' notes only; else all but these.
  bool Only = false;

  bool operator==(const TrackShare&) const = default;
};

/// By track.
using TrackShares = std::map<int, TrackShare>;

/// Whether a staff of `share` takes `cell`: a note of an instrument it
/// takes, or any note-off.
bool TakesCell(const TrackShare& share, const NoteColumnCell& cell);

}  // namespace morvel
