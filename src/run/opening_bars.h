// The opening bars of a run's score, engraved first so that the preview
// shows a page soon.
#pragma once

#include <cstdint>
#include <string>

#include "core/settings.h"
#include "music/score_plan.h"
#include "notation/score_document.h"
#include "run/run_choices.h"
#include "song/song_reading.h"

namespace morvel {

/// Bars of a score's opening, engraved first so that a page shows soon.
inline constexpr int32_t kOpeningBars = 8;
/// Bars an opening may grow to so that each voice has a row in it.
inline constexpr int32_t kOpeningBarsBound = 16;

/// The LilyPond score of the opening of `model` alone: its first `bars` bars
/// (one at least), more where a voice's first row comes later within
/// kOpeningBarsBound bars, in the form the run wrote (readable with `plan`
/// and `settings`, else the default score). Voices silent through those
/// bars are left out. Takes the model, which it cuts.
std::string OpeningBarsScore(SongReading model, const RunChoices& choices,
                             const ConversionSettings& settings,
                             const ReadablePlan& plan, const ScoreDate& date,
                             int32_t bars);

}  // namespace morvel
