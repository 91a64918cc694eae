// Song archives made up for measuring: patterns full of notes, chords,
// note-offs and effect columns, laid out the way Renoise writes its songs.
// The same shape and seed always give the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace morvel::bench {

/// What to generate; defaults give a dense song of 16 note tracks.
struct SongShape {
  int Patterns = 10;        ///< patterns in the pool, each played once
  int Tracks = 16;          ///< note tracks ("PatternTrack" blocks)
  int SendTracks = 2;       ///< send tracks besides the master track
  int Lines = 128;          ///< lines of every pattern
  int NoteColumns = 3;      ///< note columns per track (chords up to this)
  int EffectColumns = 1;    ///< effect columns per track
  int RepeatedEntries = 0;  ///< extra sequence entries replaying early patterns
  int BreakLine = -1;       ///< a break (ZB00) on this line of every pattern
  uint64_t Seed = 1;
};

/// The song document (Song.xml) of a generated song.
std::string GenerateSongDocument(const SongShape& shape);

/// The small, musical song of the project's examples: a melody, chords and a
/// bass line over a few patterns.
std::string DemoSongDocument();

/// Writes a song archive holding `document` as a deflated "Song.xml" plus a
/// small sample file, with fixed dates so the bytes repeat; throws on failure.
void WriteSongArchive(const std::filesystem::path& path,
                      const std::string& document);

}  // namespace morvel::bench
