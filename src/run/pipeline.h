// The one conversion pipeline every face calls: a song document already in
// memory plus the user's choices become the score model and, when it has
// voices, one score with its statistics: the default or the readable form,
// as LilyPond, MusicXML or its compressed container. A readable score first
// takes the song's meter and the readable plan. The writer is chosen in
// run/chosen_score.h, also for a second format beside the first (the
// window's MusicXML beside its score).
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "core/settings.h"
#include "core/statistics.h"
#include "notation/score_document.h"
#include "plan/readable_plan.h"
#include "run/run_choices.h"
#include "run/score_format.h"
#include "run/unheard_notes.h"
#include "song/arrangement.h"
#include "song/song_reading.h"

namespace morvel {

/// The run's opening: refuses settings that give no whole pattern line per
/// bar (the message in Problem) before anything is read or written, and
/// builds the key text. Every face opens a run through here.
struct OpenedRun {
  std::string Problem;  ///< empty when the run may go on
  RunChoices Choices;
};
OpenedRun OpenRun(const ConversionSettings& settings,
                  const TrackSettings& tracks,
                  const ReadableRequest& readable = {});

/// Where a run's score goes; opened only once there is a score to write, so
/// that a song without notes touches nothing.
struct ScoreTarget {
  std::string Name;  ///< names the score in error texts
  std::function<std::ostream&()> Open;
};

/// The steps of ConvertDocument, for a face that shows progress.
enum class PipelineStep { TrackUsage, Writing };

struct ConversionResult {
  bool HasScore = false;  ///< the score was written (there were voices)
  std::string Message;    ///< the statistics message, or kNoNotesMessage
  ConversionStatistics Statistics;
  SongReading Model;  ///< the song as read, for checks and other writers
  /// The settings the score was written with: the song's meter may have
  /// replaced the chosen one in a readable score.
  ConversionSettings Settings;
  std::vector<std::string> Notes;  ///< song values that could not be used
  ReadablePlan Readable;           ///< the plan of a readable score
  /// A readable score's notes that the song does not sound.
  UnheardNotes Unheard;
};

/// Work on a conversion as planned that runs on a second thread while its
/// score is written (the players' parts beside a readable score). It may
/// read the model, settings and plan it is given: they stay as they are
/// until it ends.
using AlongsideWork = std::function<void(const SongReading& model,
                                         const ConversionSettings& settings,
                                         const ReadablePlan& plan)>;

/// Indexes `document`, finds the voices and, when there are any, writes the
/// score in the chosen form and format to `target`, and runs `alongside`
/// meanwhile. Throws SongDocumentError for a malformed document,
/// std::runtime_error when writing fails, and what `alongside` throws once
/// the score is written.
ConversionResult ConvertDocument(
    std::string document, const RunChoices& choices, const ScoreDate& date,
    const ScoreTarget& target,
    const std::function<void(PipelineStep)>& onStep = {},
    const AlongsideWork& alongside = {});

/// A second score of the same conversion, in another format.
struct SecondScore {
  ScoreFormat Format = ScoreFormat::MusicXml;
  ScoreTarget Target;
};

/// ConvertDocument that, when there is a score, writes the same conversion
/// again in `second`'s format to its target (the window's "Also write
/// MusicXML"). The result is the first score's, its notes joined by the
/// second's. Throws as ConvertDocument does.
ConversionResult ConvertDocumentWithSecond(
    std::string document, const RunChoices& choices, const ScoreDate& date,
    const ScoreTarget& target, const SecondScore& second,
    const std::function<void(PipelineStep)>& onStep = {});

/// Every track a staff of the plan plays (a kit staff gathers several), for
/// the faces' reports.
std::vector<int> StaffTracks(const ReadableVoice& voice);

}  // namespace morvel
