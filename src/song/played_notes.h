// The notes a part sounds as the song plays them, as plain data handed on
// in time order: each note starts at its exact onset (its line and its
// delay column) and ends at its note column's next note or note-off, a
// muted slot, the song's end, or the tick its volume column cuts it at
// ("Cx"). What writes the song straight from its playback (the song as
// MIDI) reads them here, one part at a time, without holding them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "song/pattern_row.h"
#include "song/song_reading.h"

namespace morvel {

/// Played time is counted in 256ths of a line, the delay column's unit.
inline constexpr int64_t kPlayedLine = 256;

/// A note's start or end.
struct PlayedEdge {
  int64_t At = 0;  ///< 256ths of a line from the song's start
  bool Start = false;
  /// The note column it sounds in, one number for each column of each
  /// track walked; an end names its start's.
  uint32_t Source = 0;
  int16_t Key = 0;  ///< 12 × octave + semitone ("C-4" is 48)
  int16_t Instrument = kNone;
  int16_t Volume = kNone;  ///< 0 to 0x80 (full); kNone: blank, full

  bool operator==(const PlayedEdge&) const = default;
};

using PlayedEdgeSink = std::function<void(const PlayedEdge& edge)>;

/// Hands the starts and ends of the notes `tracks` of `model` sound to
/// `sink` in time order, an end before a start at one moment, as the
/// model's playback plays them (as written without one). A note that would
/// last no time is handed on not at all. Memory holds one pattern's rows
/// and the notes sounding, but for more tracks than kMostMergedTracks, whose
/// notes are gathered first. Returns the song's length in 256ths of a line.
/// Throws SongDocumentError for a malformed pattern.
int64_t WalkPlayedNotes(const SongReading& model,
                        const std::vector<int>& tracks,
                        const PlayedEdgeSink& sink);

}  // namespace morvel
