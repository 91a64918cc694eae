// The user's choices as a run takes them, checked and completed.
#pragma once

#include <optional>

#include "core/readable_request.h"
#include "core/settings.h"
#include "run/score_format.h"
#include "song/arrangement.h"

namespace morvel {

/// The user's choices, checked and completed for a run.
struct RunChoices {
  ConversionSettings Settings;  ///< KeySignatureText built from key and mode
  TrackSettings Tracks;
  ReadableRequest Readable;  ///< off: the default score
  ScoreFormat Format = ScoreFormat::LilyPond;
  /// The user's arrangement of a readable score's parts, checked.
  std::optional<Arrangement> Arranged;
};

}  // namespace morvel
