// The track walker: turns one track's pattern rows, in play order, into the
// timed events of its voice.
#pragma once

#include <cstdint>
#include <vector>

#include "song/playback.h"
#include "song/song_index.h"
#include "song/song_lines.h"
#include "song/song_reading.h"
#include "song/track_shares.h"

namespace morvel {

/// Hands every event of track `track` (1 to 16) to `sink`: a rest before the
/// first row with notes unless it starts the song, then each row with notes
/// lasting up to the next one, the last up to the song's end. Throws
/// SongDocumentError naming the row for a negative line index or length.
/// With `playback`, only the lines that play are walked: a break's skipped
/// lines are left out, and a muted slot ends the note sounding into it and
/// is silent.
void WalkTrack(const SongLines& lines, const SongIndex& index, int track,
               const EventSink& sink, const Playback* playback = nullptr);

/// As WalkTrack, handing on each cell with all its fields, and counting
/// the delays of the notes that play into `delays` when given.
void WalkTrackCells(const SongLines& lines, const SongIndex& index, int track,
                    const CellEventSink& sink,
                    const Playback* playback = nullptr,
                    DelayUse* delays = nullptr);

/// Hands every row with note cells of any track of `tracks` to `sink` in
/// play order, rows of one line in the order of `tracks`, each cell at the
/// step nearest its delay on a grid of `steps` steps a line (see
/// OnsetOfDelay); returns the song's length in lines. Memory holds one
/// pattern's rows at most. Throws SongDocumentError as WalkTrack does, and
/// follows `playback` as it does. A track `shares` names gives only the
/// cells its share takes.
int64_t WalkRowsOfTracks(const SongLines& lines, const SongIndex& index,
                         const std::vector<int>& tracks,
                         const PatternRowSink& sink,
                         const Playback* playback = nullptr, int32_t steps = 1,
                         const TrackShares* shares = nullptr);

/// Hands the rows of `tracks` (kMostMergedTracks at most) to `sink` as one
/// player of them all reads them, pattern by pattern: memory holds one
/// pattern's rows of them, however long the song plays. Each cell sounds at
/// its exact delay (the row's Step in 256ths of its line), the cells of the
/// i-th track in columns from i × kColumnsOfTrack; a track's muted slot is a
/// note-off in each of its columns at the slot's start. Returns the song's
/// length in lines; throws as WalkNoteColumns does, std::invalid_argument
/// for too many tracks.
int64_t WalkPlayedColumns(const SongLines& lines, const SongIndex& index,
                          const std::vector<int>& tracks,
                          const PatternRowSink& sink,
                          const Playback* playback = nullptr);

/// Hands every row of track `track` with note cells to `sink` in play
/// order, each cell at the step nearest its delay on a grid of `steps`
/// steps a line, and a silencing row where a muted slot starts; returns
/// the song's length in lines. Throws SongDocumentError as WalkTrack does,
/// and for rows out of line order.
int64_t WalkNoteColumns(const SongLines& lines, const SongIndex& index,
                        int track, const PatternRowSink& sink,
                        const Playback* playback = nullptr, int32_t steps = 1);

}  // namespace morvel
