// What the LilyPond writers read and change while they write one score: the
// choices, the counters, the voice being written and its current event.
// Each writing phase takes it by reference; tests build their own.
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
};

}  // namespace morvel
