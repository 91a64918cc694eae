// Repeat signs of a readable score: sequence entries that play one pattern
// again at once are written once, between repeat signs, where the whole
// score plays them note for note alike. The song's own rows decide it:
// every play must sound the same, and no note may sound on over the
// bounds of the plays, which the written passage could not show.
#pragma once

#include <vector>

#include "core/settings.h"
#include "music/music_score.h"
#include "music/score_plan.h"
#include "song/song_reading.h"

namespace morvel {

/// The passages of `plan` to write once between repeat signs: runs of
/// sequence entries of one pattern, playing the same lines with the same
/// tracks muted, that
/// - start at a bar line and last whole bars of `settings`;
/// - hold no tempo change or rehearsal mark after their start;
/// - sound alike in every play on every track of `plan`'s voices (cells,
///   note columns, volumes, delays), with no note held over a play's
///   bounds;
/// - carry the same dynamic marks and accents in every play, save a mark
///   at the start that a later play leaves out, the level being held.
/// None without the model's playback. Throws SongDocumentError for a
/// malformed pattern.
std::vector<music::RepeatSpan> PlanRepeats(const SongReading& model,
                                           const ConversionSettings& settings,
                                           const ReadablePlan& plan);

}  // namespace morvel
