// The score model, the song as read: the voices a score holds, in score
// order, and for each its timed events (row cells or a rest, length in
// pattern lines) as the track walker finds them in the song document.
// Events are walked on demand from the document's lines, so the default
// writer and the music model's builder stream a voice without holding the
// whole score; VoiceEvents gives them as a list.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "song/delay_onset.h"
#include "song/pattern_row.h"
#include "song/playback.h"
#include "song/song_index.h"
#include "song/song_lines.h"
#include "song/track_shares.h"

namespace morvel {

/// "OFF": the text of an event that is a rest.
inline constexpr std::string_view kRestMarker = "OFF";

/// Takes each event of a voice in order: the row's note cells ("C-4E-4") or
/// kRestMarker, and its length in pattern lines (0 or more).
using EventSink = std::function<void(std::string_view text, int64_t lines)>;

/// A row of note cells that lasts `Lines` pattern lines (0 or more): its
/// cells with all their fields and its line's effects; a rest has no cells.
struct NoteEvent {
  std::span<const NoteColumnCell> Cells;
  std::span<const EffectCommand> Effects;
  int64_t Lines = 0;
};

/// Takes each event of a voice in order, as EventSink does.
using CellEventSink = std::function<void(const NoteEvent& event)>;

/// Takes each row of a walk in play order (see PatternRow). A cell sounds
/// at the step nearest its delay, on a grid of a few steps a line (one:
/// the nearest line).
using PatternRowSink = std::function<void(const PatternRow& row)>;

struct TimedEvent {
  std::string Text;  ///< note cells, or kRestMarker
  int64_t Lines = 0;
  std::vector<NoteColumnCell> Cells;  ///< with their fields, when asked for

  bool operator==(const TimedEvent&) const = default;
};

struct VoiceModel {
  int Track = 0;     ///< 1 to 16
  std::string Name;  ///< the track's name in the song; empty when unknown

  bool operator==(const VoiceModel&) const = default;
};

struct SongReading {
  SongLines Lines;
  SongIndex Index;
  /// Highest track with a note that the score takes: at most 16 in the
  /// default score.
  int32_t UsedTrackCount = 0;
  std::vector<VoiceModel> Voices;  ///< converted tracks up to it, in order
  /// How the song plays; when given, every walk below follows it (the
  /// readable score), else the song is walked as written.
  std::optional<Playback> Plays;
};

/// "StimmeA" for track 1, "StimmeZ" for 26, "StimmeAA" for 27.
std::string VoiceName(int track);

/// Hands the events of `voice` to `sink`; throws SongDocumentError for a
/// malformed pattern.
void WalkVoice(const SongReading& model, const VoiceModel& voice,
               const EventSink& sink);

/// Hands the events of track `track` with all their cells' fields to
/// `sink`; counts the delays of the notes that play into `delays` when
/// given.
void WalkTrackCellsOf(const SongReading& model, int track,
                      const CellEventSink& sink, DelayUse* delays = nullptr);

/// Hands the rows of `tracks` to `sink` in play order, as a drum kit of
/// several tracks strikes them, on a grid of `steps` steps a line: a row
/// for each track's row and step its cells sound at, rows of one line in
/// the order of `tracks`; returns the song's length in lines. Of a track
/// `shares` names, only the notes its share takes.
int64_t WalkRowsOfTracks(const SongReading& model,
                         const std::vector<int>& tracks,
                         const PatternRowSink& sink, int32_t steps = 1,
                         const TrackShares* shares = nullptr);

/// Hands the rows of track `track` to `sink` in play order, on a grid of
/// `steps` steps a line: one delayed nearer the next line comes with the
/// next line's row, one delayed to a later step of its line in a row of
/// its own, and a row that silences where a muted slot starts; returns the
/// song's length in lines.
int64_t WalkNoteColumnsOf(const SongReading& model, int track,
                          const PatternRowSink& sink, int32_t steps = 1);

/// Note columns of a track, as WalkNoteColumnsOf numbers them, that one
/// track of several walked as one may hold.
inline constexpr int32_t kColumnsOfTrack = 12;
/// Tracks that may be walked as one.
inline constexpr size_t kMostMergedTracks = 256 / kColumnsOfTrack;

/// Hands the rows of `tracks` to `sink` as one track's, as a player of them
/// all reads them: each row as WalkNoteColumnsOf gives it, the cells of
/// the i-th track in columns from i × kColumnsOfTrack, rows of one line and
/// step joined, and a track's muted slot a note-off in each of its columns,
/// which ends its notes alone; returns the song's length in lines. A note
/// of a track that `shares` gives to another staff is a note-off in its
/// column here, ending the note before it as it does in the song. At most
/// kMostMergedTracks tracks (std::invalid_argument for more).
int64_t WalkNoteColumnsOfTracks(const SongReading& model,
                                const std::vector<int>& tracks,
                                const PatternRowSink& sink, int32_t steps = 1,
                                const TrackShares* shares = nullptr);

/// The events of `voice` as a list, with their cells' fields when asked.
std::vector<TimedEvent> VoiceEvents(const SongReading& model,
                                    const VoiceModel& voice,
                                    bool withCells = false);

}  // namespace morvel
