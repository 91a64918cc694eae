/*
 * Reads the track names from a song's archive, blanking default names and cleaning the others in
 * place, so that positions still match the track numbers.
 */
#include "run/song_tracks.h"

#include <algorithm>

#include "core/text.h"
#include "song/song_archive.h"
#include "song/song_data.h"
#include "song/song_lines.h"

namespace morvel {

std::vector<std::string> ReadTrackNames(const std::string& archivePath) {
  std::vector<std::string> names =
      ReadSongData(SongLines(ReadSongDocument(archivePath))).TrackNames;
  for (std::string& name : names)
    name = IsDefaultTrackName(name) ? std::string() : CleanText(name);
  return names;
}

}  // namespace morvel
