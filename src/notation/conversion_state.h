// What the default LilyPond writer reads and changes while it writes one
// score: the choices, the counters, and where the voice being written
// stands. Tests build their own.
#pragma once

#include <cstdint>

#include "core/settings.h"
#include "core/statistics.h"
#include "notation/voice_cursor.h"

namespace morvel {

struct ConversionState {
  ConversionSettings Settings;  ///< with KeySignatureText built
  TrackSettings Tracks;
  ConversionStatistics Statistics;
  int32_t CurrentVoice = 0;
  bool EventIsRest = false;
  bool EventIsChord = false;
  VoiceCursor Cursor;
  int32_t UsedTrackCount = 0;
  /// Durations spelled against the beat instead of the bar alone.
  bool BeatRhythm = false;
};

}  // namespace morvel
