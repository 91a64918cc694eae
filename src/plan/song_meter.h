// The meter and line value a readable score takes from the song, where the
// user chose none.
#pragma once

#include <string>
#include <vector>

#include "core/readable_request.h"
#include "core/settings.h"
#include "song/song_data.h"

namespace morvel {

/// Takes the song's meter and line value into `settings` where the user did
/// not choose them; returns a note for each value of the song that could
/// not be used.
std::vector<std::string> ApplySongMeter(const SongData& song,
                                        const ReadableRequest& request,
                                        ConversionSettings& settings);

}  // namespace morvel
