// Which voices are drum voices, and what a kit's staff takes once its
// tracks are gathered.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/readable_request.h"
#include "music/dynamic_phrases.h"
#include "music/instruments.h"
#include "music/score_plan.h"
#include "song/song_data.h"

namespace morvel {

/// Whether track `track` can end on a drum staff, told before its walk: by
/// the choices, its name, or an instrument of the song named for drums. A
/// superset of the voices IsDrumVoice finds.
bool MayBeDrums(const SongData& song, const ReadableRequest& request,
                int track);

/// Whether track `track`'s voice, named `name`, goes on a drum staff: the
/// user's choice, else whether the arrangement's instrument `chosen` (may be
/// null) is a kit, else whether its name is a drum piece's or most of its
/// notes (`notesOfInstrument`) sound as drums.
bool IsDrumVoice(const SongData& song, const ReadableRequest& request,
                 int track, const std::string& name,
                 const music::Instrument* chosen,
                 const std::map<std::string, int64_t>& notesOfInstrument);

/// Gives each kit of `voices`, its tracks gathered, a line for each sound
/// without a piece and dynamics over all its tracks' levels, shaped by the
/// bars of `phrase`.
void FinishKits(std::vector<ReadableVoice>& voices,
                const music::PhraseLines& phrase);

}  // namespace morvel
