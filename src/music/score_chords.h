// Score chords: the chord symbols of a score, from the notes its pitched
// parts write. A chord struck note for note in one part and held a beat at
// least is named exactly and holds until that part strikes again or the
// chord ends; elsewhere, and after it, the harmony of the notes of all pitched
// parts sounding together, span by span (music/harmony_spans.h). A symbol
// stands only where the harmony changes.
#pragma once

#include <vector>

#include "music/music_score.h"
#include "song/song_reading.h"

namespace morvel::music {

/// The chord symbols of `score` (its head built from `model`), in the order
/// of the written measures, the later plays of a repeated passage left
/// out as the measures leave them out. A song of more than 4,096 bars has
/// none.
std::vector<ScoreChord> ScoreChords(const SongReading& model,
                                    const Score& score);

}  // namespace morvel::music
