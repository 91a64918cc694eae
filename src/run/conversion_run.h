// The conversion run behind the Start button and `morvel-convert --workdir`:
// checks the song archive, takes the user's choices, unpacks the archive into
// the application directory, converts its song document through the one
// pipeline and writes the score there atomically, reporting progress, status
// and the final message through a RunObserver.
#pragma once

#include <string>

#include "core/readable_request.h"
#include "core/run_observer.h"
#include "core/settings.h"
#include "notation/score_document.h"

namespace morvel {

enum class RunOutcome {
  Refused,       ///< no song file, settings that give no line per bar, or (when
                 ///< tidy) a folder the run cannot write to
  NoScore,       ///< ended with "No notes to convert!"
  ScoreWritten,  ///< the score is in place
};

/// Where a run puts its score and how it ends a failure; the defaults are
/// the fixed files of the application directory and every message the
/// phases show.
struct RunPlaces {
  /// The score's path; empty: ApplicationDirectory + kScoreFileName. The
  /// MusicXML and the parts take its name, in its folder.
  std::string ScorePath;
  /// A tidy run unpacks into a folder of its own below the application
  /// directory and removes all of it when it ends; it checks first that it
  /// can write where it must; and a song it cannot unpack or read ends at
  /// that one message, its reason told through ReportProblem.
  bool Tidy = false;
};

/// The folder below the application directory a tidy run unpacks into.
inline constexpr char kUnpackFolderName[] = ".morvel-unpacked";

/// Runs one whole conversion of settings.SongFilePath into
/// settings.ApplicationDirectory. Expected failures end in a message; a
/// malformed song document or an unwritable score throws, leaving an earlier
/// score as it was and no unpacked song document behind.
/// With `readable.Enabled` the readable score is written instead of the
/// default one (its title falls back to the song file's name). With
/// `alsoMusicXml` the same score goes beside it as MusicXML too; both files
/// are put in place only once both are complete. With `alsoParts` a
/// readable score's parts go beside it, put in place with it, and the
/// observer is told of them; an earlier run's parts go whenever a score is
/// written, so that only this run's stand beside it. With
/// `readable.LeadSheet` the lead sheet goes with them, and the observer is
/// told of it; an earlier one goes when this run writes none. `places` says
/// where the score goes and whether the run is tidy.
RunOutcome RunConversion(ConversionSettings& settings,
                         const TrackSettings& tracks, RunObserver& observer,
                         const ScoreDate& date,
                         const ReadableRequest& readable = {},
                         bool alsoMusicXml = false, bool alsoParts = false,
                         const RunPlaces& places = {});

/// The MusicXML score's path beside the LilyPond score at `scorePath`.
std::string MusicXmlPathBeside(const std::string& scorePath);

}  // namespace morvel
