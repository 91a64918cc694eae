// One song converted the way the window's run does it, but with the song
// document read straight out of the archive and the score kept in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/settings.h"

namespace morvel::cli {

/// One event as the track walker handed it to the measure writer.
struct RecordedEvent {
  int Track = 0;
  std::string Text;  ///< row text (note cells) or "OFF"
  int64_t Lines = 0;
};

struct SongConversion {
  bool HasScore = false;
  std::string Score;    ///< the score's bytes when HasScore
  std::string Message;  ///< the statistics message, or why there is no score
  ConversionStatistics Statistics;
  std::vector<int> VoiceTracks;       ///< track of each voice, in score order
  std::vector<RecordedEvent> Events;  ///< when asked for, in walking order
};

/// Runs the phases of the window's run on `songPath` with `settings` and
/// `tracks` as given (paths aside). Expected failures (no such file, an
/// archive without a readable song document, settings that give no line per
/// bar, no notes) end without a score; a malformed song document throws.
SongConversion ConvertSong(const std::string& songPath,
                           const ConversionSettings& settings,
                           const TrackSettings& tracks, bool recordEvents);

/// Writes `bytes` to a temporary file beside `path`, then renames it into
/// place: an earlier file there is replaced only by a complete one. Throws
/// naming the path and the system's error.
void WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace morvel::cli
