// The track walker: turns one track's pattern rows, in play order, into the
// timed events of its voice.
#pragma once

#include "song/score_model.h"
#include "song/song_index.h"
#include "song/song_lines.h"

namespace morvel {

/// Hands every event of track `track` (1 to 16) to `sink`: a rest before the
/// first row with notes unless it starts the song, then each row with notes
/// lasting up to the next one, the last up to the song's end. Throws
/// SongDocumentError naming the row for a negative line index or length.
void WalkTrack(const SongLines& lines, const SongIndex& index, int track,
               const EventSink& sink);

/// As WalkTrack, handing on each note cell's instrument too.
void WalkTrackWithInstruments(const SongLines& lines, const SongIndex& index,
                              int track, const InstrumentEventSink& sink);

}  // namespace morvel
