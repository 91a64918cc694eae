// The conversion run behind the Start button and `morvel-convert --workdir`:
// checks the song archive, takes the user's choices, unpacks the archive into
// the application directory, converts its song document through the one
// pipeline and writes the score there atomically, reporting progress, status
// and the final message through a RunObserver.
#pragma once

#include "core/run_observer.h"
#include "core/settings.h"
#include "notation/score_document.h"
#include "run/readable_plan.h"

namespace morvel {

enum class RunOutcome {
  Refused,       ///< no song file, or settings that give no line per bar
  NoScore,       ///< ended with "No notes to convert!"
  ScoreWritten,  ///< the score is in place
};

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
/// written, so that only this run's stand beside it.
RunOutcome RunConversion(ConversionSettings& settings,
                         const TrackSettings& tracks, RunObserver& observer,
                         const ScoreDate& date,
                         const ReadableRequest& readable = {},
                         bool alsoMusicXml = false, bool alsoParts = false);

}  // namespace morvel
