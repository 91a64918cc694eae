// The notes a track sounds as the song plays them, as plain data: each from
// its exact onset (its line and its delay column) until its note column's
// next note or note-off, a muted slot or the song's end, or until the tick
// its volume column cuts it at ("Cx"). What writes the
// song straight from its playback (the song as MIDI) reads them here.
#pragma once

#include <cstdint>
#include <vector>

#include "song/pattern_row.h"
#include "song/score_model.h"

namespace morvel {

/// Played time is counted in 256ths of a line, the delay column's unit.
inline constexpr int64_t kPlayedLine = 256;

struct PlayedNote {
  int64_t Start = 0;  ///< 256ths of a line from the song's start
  int64_t End = 0;    ///< after Start
  int16_t Key = 0;    ///< 12 × octave + semitone ("C-4" is 48)
  int16_t Instrument = kNone;
  int16_t Volume = kNone;  ///< 0 to 0x80 (full); kNone: blank, full
  uint8_t Column = 0;      ///< the track's note column

  bool operator==(const PlayedNote&) const = default;
};

/// The notes track `track` of `model` sounds, by onset (of one onset, by
/// column), as the model's playback plays them (as written without one).
/// A note that would last no time sounds not. Returns the song's length
/// in 256ths of a line. Throws SongDocumentError for a malformed pattern.
int64_t CollectPlayedNotes(const ScoreModel& model, int track,
                           std::vector<PlayedNote>& into);

}  // namespace morvel
