// The first look at the song file a run is given.
#pragma once

#include <string>

namespace morvel {

/// Empty when `path` is a regular file this process can open for reading;
/// else the message to show: kSongNotFoundMessage when nothing is there, or
/// a text naming the path and what it is (a directory, a FIFO, a device) or
/// the system's error (such as permission denied).
std::string SongFileProblem(const std::string& path);

}  // namespace morvel
