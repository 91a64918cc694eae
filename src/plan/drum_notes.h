// Drum or pitched, told per instrument: the notes of a pitched track's
// drum instruments (a kick sample among a bass line's notes) are struck on
// the song's kit, not held on the pitched staff as notes of a pitch.
#pragma once

#include <vector>

#include "core/readable_request.h"
#include "music/score_plan.h"
#include "plan/voice_use.h"
#include "song/arrangement.h"
#include "song/song_data.h"

namespace morvel {

/// Gives each kit of `voices` (gathered already) the drum notes of the
/// pitched voices: of each track a pitched voice plays (`uses` by the
/// tracks of `useTracks`), the notes of every instrument that sounds as a
/// drum go to the first kit that keeps its sounds apart with them, which
/// strikes them as the drum map of `arrangement` or their names say, and
/// the pitched staff leaves them out. A track the user keeps pitched
/// (`request`), or one of drums only, keeps its notes; so do drum notes no
/// kit can take.
void GiveDrumNotesToKits(const SongData& song, const ReadableRequest& request,
                         const Arrangement* arrangement,
                         const std::vector<int>& useTracks,
                         const std::vector<VoiceUse>& uses,
                         std::vector<ReadableVoice>& voices);

}  // namespace morvel
