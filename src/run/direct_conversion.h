// The command line's direct mode: one song converted through the pipeline
// with its song document read straight out of the archive, nothing unpacked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/run_observer.h"
#include "core/settings.h"
#include "core/statistics.h"
#include "notation/score_document.h"
#include "run/lead_sheet.h"
#include "run/pipeline.h"
#include "song/song_reading.h"
#include "verify/song_notes.h"

namespace morvel {

struct SongConversion {
  bool HasScore = false;
  std::string Score;    ///< the score's bytes when it was kept in memory
  std::string Message;  ///< the statistics message, or why there is no score
  ConversionStatistics Statistics;
  std::vector<int> VoiceTracks;       ///< track of each voice, in score order
  std::vector<RecordedEvent> Events;  ///< when asked for, in walking order
  SongReading Model;                  ///< the song as read
  RunChoices Choices;                 ///< the choices it was written with
  ScoreDate Date;                     ///< the date in its header
  ConversionSettings Settings;        ///< the settings it was written with
  std::vector<std::string> Notes;     ///< song values a readable score left
  ReadablePlan Readable;              ///< the plan of a readable score
  UnheardNotes Unheard;               ///< its notes the song does not sound
  std::vector<PartFile> Parts;        ///< written beside a readable score
  std::optional<StagedLeadSheet> LeadSheet;  ///< written beside it, in place
};

/// Converts `songPath` with `settings` and `tracks` (paths aside) into a
/// score of `format`. The score goes atomically to `scorePath`, or into
/// SongConversion::Score when `scorePath` is empty. Expected failures (no such
/// file, an archive without a readable song document, settings that give no
/// line per bar, no notes) end without a score and leave `scorePath` alone; a
/// malformed song document throws SongDocumentError, a failed write
/// std::runtime_error. A symbolic link at `scorePath` is written through.
/// With `parts`, a readable LilyPond score written to `scorePath` gets its
/// players' parts beside it, written while it is and put in place with it,
/// all or none; parts an earlier run gave that score and this one does not
/// are removed. With `readable.LeadSheet` the lead sheet goes beside the
/// score too, in its format, with the same set.
SongConversion ConvertSong(const std::string& songPath,
                           const ConversionSettings& settings,
                           const TrackSettings& tracks,
                           const std::string& scorePath, bool recordEvents,
                           const ReadableRequest& readable = {},
                           ScoreFormat format = ScoreFormat::LilyPond,
                           bool parts = false);

/// Every event of every voice of `model`, voice after voice.
std::vector<RecordedEvent> RecordEvents(const SongReading& model);

}  // namespace morvel
