// The parts of a song's readable score as a face shows them for the user to
// edit: each part's tracks, name, instrument and octave, as the song's
// arrangement file or the converter's first guess makes them; and the
// user's edits kept in an arrangement file, together with every choice the
// face does not show (short names, staves, clefs, merges, the drum map).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/readable_request.h"
#include "core/settings.h"

namespace morvel {

struct Arrangement;

/// One part as a face shows it.
struct PartRow {
  std::vector<int> Tracks;  ///< the song's tracks it plays, from 1
  std::string Name;         ///< empty: the converter's own
  /// The instrument's name, one of InstrumentNames(); empty: none named.
  std::string Instrument;
  int Octave = 0;      ///< whole octaves the notes move, -3 to 3
  bool Drums = false;  ///< a drum kit, which moves by no octave

  bool operator==(const PartRow&) const = default;
};

/// A song's parts, and where they came from.
struct SongParts {
  std::vector<PartRow> Rows;  ///< in score order
  /// The arrangement file they were read from, or would be: the one
  /// readable.ArrangementFile names, else the one beside the song.
  std::string File;
  std::string BesideSong;  ///< the song's own arrangement file
  bool FromFile = false;   ///< read from File, else the first guess
  /// Why there are no rows: the file's error ("FILE:LINE: KEY: PROBLEM")
  /// when BrokenFile, else why the song gives no score.
  std::string Problem;
  bool BrokenFile = false;
  /// What File held, or the first guess: kept under the edits.
  std::shared_ptr<const Arrangement> Kept;
};

/// The parts a readable score of the song at `songPath` has with these
/// choices (`readable` taken as enabled): planned as a run would, following
/// the arrangement file when there is one. A file that cannot be read or is
/// no valid arrangement gives no rows and its error, never the guess, so
/// that no edit replaces it unseen.
SongParts ReadSongParts(const std::string& songPath,
                        const ConversionSettings& settings,
                        const TrackSettings& tracks,
                        const ReadableRequest& readable);

/// The names of every instrument a part may play, in the table's order.
std::vector<std::string> InstrumentNames();

/// Whether a part played on the instrument named `name` is a drum kit,
/// which moves by no octave.
bool IsKitName(const std::string& name);

/// Writes `edited` (the rows of `shown`, in its order, some of their
/// fields changed) to the arrangement file at `path` atomically, beside
/// what `shown` kept: a changed field is set (an empty name gives the
/// converter's own back), an unchanged one stays as it was, and every other
/// choice stays. A part the file did not list is added where the score has
/// it. Returns the parts as now kept there, for the next edit. Throws
/// std::runtime_error naming `path` when it cannot be written, and
/// std::invalid_argument when `edited` does not match `shown`'s rows.
SongParts KeepSongParts(const SongParts& shown,
                        const std::vector<PartRow>& edited,
                        const std::string& path, const std::string& songPath);

}  // namespace morvel
