// The names a song gives its tracks, read straight out of its archive, for a
// face that shows them beside the track numbers before any run.
#pragma once

#include <string>
#include <vector>

namespace morvel {

/// The name of each sequencer track of the song at `archivePath`, entry 0
/// for track 1, cleaned as for every writer (CleanText); empty where the
/// song names none or keeps Renoise's default.
/// Throws std::runtime_error naming the archive when it cannot be read.
std::vector<std::string> ReadTrackNames(const std::string& archivePath);

}  // namespace morvel
