// How the song's own data reaches a readable score: per voice the name,
// instrument, clef or staves, drum staff and kit, dynamics; the title,
// tempo, timing, repeats and key. An explicit user choice always wins over
// the song.
#pragma once

#include <string>
#include <vector>

#include "core/readable_request.h"
#include "core/settings.h"
#include "music/score_plan.h"
#include "song/arrangement.h"
#include "song/song_data.h"
#include "song/song_reading.h"

namespace morvel {

/// Title, composer, tempo, the key the pitched voices fit best (unless the
/// user chose one), and each voice's name, clef or two staves, and drums,
/// drum tracks gathered on kit staves; voices that play no note are left
/// out while another plays one. `settings` give the bar the voices' spans
/// are measured in. Adds a note to `notes` for each value of the song that
/// could not be used. An `arrangement` (checked: its instruments known)
/// has the last word but for the user's explicit options: each part's
/// instrument, octave, staves, clef and names, in its order, and the title
/// and composer.
ReadablePlan PlanReadableScore(const SongData& song, const SongReading& model,
                               const ConversionSettings& settings,
                               const TrackSettings& tracks,
                               const ReadableRequest& request,
                               std::vector<std::string>& notes,
                               const Arrangement* arrangement = nullptr);

}  // namespace morvel
