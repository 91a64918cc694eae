// The arrangement a run of a readable score follows: the file the user
// named, else the one beside the song; and the first guess a run writes for
// the user to edit.
#pragma once

#include <optional>
#include <string>

#include "core/readable_request.h"
#include "core/settings.h"
#include "music/score_plan.h"
#include "run/direct_conversion.h"
#include "song/arrangement.h"

namespace morvel {

/// The arrangement `readable` asks for with the song at `songPath`: none
/// for a default score or a first guess; the file readable.ArrangementFile
/// names, which must be there; else the one ArrangementPathFor finds beside
/// the song, if any. Throws ArrangementError naming the file, line and key
/// for a file that cannot be read, is no valid arrangement, or names an
/// instrument this program does not know.
std::optional<Arrangement> ChosenArrangement(const std::string& songPath,
                                             const ReadableRequest& readable);

/// The arrangement a readable score of `plan` follows as it is: its title
/// and composer, and each part's tracks, names, instrument, octave and
/// staves, so that reading it back plans the same score.
Arrangement ArrangementOf(const ReadablePlan& plan);

/// The arrangement file that belongs to the song at `songPath`
/// ("Song.xrns" has "Song.arrangement.toml").
std::string ArrangementFileFor(const std::string& songPath);

/// What writing a first guess gave.
struct FirstArrangement {
  bool Written = false;
  std::string Path;                ///< the file written
  std::string Message;             ///< why none was, when none was
  std::vector<std::string> Notes;  ///< song values the plan left
};

/// Plans a readable score of the song at `songPath` from the converter's
/// own first guess (no arrangement file read) and writes its arrangement
/// to `path` (empty: ArrangementFileFor) atomically, in place of a score.
/// A song that gives no score gives no file.
FirstArrangement WriteFirstArrangement(const std::string& songPath,
                                       const ConversionSettings& settings,
                                       const TrackSettings& tracks,
                                       const ReadableRequest& readable,
                                       const std::string& path);

}  // namespace morvel
