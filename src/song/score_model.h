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
#include <string>
#include <string_view>
#include <vector>

#include "song/delay_onset.h"
#include "song/playback.h"
#include "song/song_index.h"
#include "song/song_lines.h"

namespace morvel {

/// "OFF": the text of an event that is a rest.
inline constexpr std::string_view kRestMarker = "OFF";

/// Takes each event of a voice in order: the row's note cells ("C-4E-4") or
/// kRestMarker, and its length in pattern lines (0 or more).
using EventSink = std::function<void(std::string_view text, int64_t lines)>;

/// As EventSink, with the instrument and volume of each note cell: two
/// characters per cell of `text` as the song writes them ("0A", "40"; ".."
/// for none).
using InstrumentEventSink =
    std::function<void(std::string_view text, std::string_view instruments,
                       std::string_view volumes, int64_t lines)>;

/// Takes a row of note cells: its line from the song's start and the step
/// of that line it sounds from (0 for the line's start; see OnsetOfDelay),
/// its cells ("C-4OFF") and their instruments, volumes and delays, two
/// characters per cell. A cell sounds at the step nearest its delay.
using RowSink =
    std::function<void(int64_t line, int32_t step, std::string_view cells,
                       std::string_view instruments, std::string_view volumes,
                       std::string_view delays)>;

/// One row of a track's note columns as it plays: its line from the song's
/// start, its note cells ("C-4OFF") and per cell its note column (one byte,
/// 0 for the first), volume and delay (two characters each, ".." for none;
/// no volumes when not asked for). A cell sounds at the step nearest its
/// delay, on a grid of a few steps a line (one: the nearest line): one
/// delayed nearer the next line comes with the next line's row, one
/// delayed to a later step of its line in a row of its own. A row that
/// silences ends every note sounding at its line, as a muted slot does,
/// and has no cells.
struct ColumnRow {
  int64_t Line = 0;
  int32_t Step = 0;  ///< the step of Line the row sounds from
  std::string_view Cells;
  std::string_view Columns;
  std::string_view Volumes;
  std::string_view Delays;
  bool Silences = false;
};

using ColumnRowSink = std::function<void(const ColumnRow& row)>;

struct TimedEvent {
  std::string Text;  ///< note cells, or kRestMarker
  int64_t Lines = 0;
  std::string Instruments;  ///< two characters per cell, when asked for
  std::string Volumes;      ///< likewise

  bool operator==(const TimedEvent&) const = default;
};

struct VoiceModel {
  int Track = 0;     ///< 1 to 16
  std::string Name;  ///< the track's name in the song; empty when unknown

  bool operator==(const VoiceModel&) const = default;
};

struct ScoreModel {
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
void WalkVoice(const ScoreModel& model, const VoiceModel& voice,
               const EventSink& sink);

/// Hands the events of track `track` with their instruments to `sink`;
/// counts the delays of the notes that play into `delays` when given.
void WalkTrackWithInstrumentsOf(const ScoreModel& model, int track,
                                const InstrumentEventSink& sink,
                                DelayUse* delays = nullptr);

/// Hands the rows of `tracks` to `sink` in play order, as a drum kit of
/// several tracks strikes them, on a grid of `steps` steps a line; returns
/// the song's length in lines.
int64_t WalkRowsOfTracks(const ScoreModel& model,
                         const std::vector<int>& tracks, const RowSink& sink,
                         int32_t steps = 1);

/// Hands the rows of track `track` with their note columns (and volumes
/// when `volumes`) to `sink` in play order, on a grid of `steps` steps a
/// line; returns the song's length in lines.
int64_t WalkNoteColumnsOf(const ScoreModel& model, int track,
                          const ColumnRowSink& sink, bool volumes = true,
                          int32_t steps = 1);

/// The events of `voice` as a list, with their instruments when asked.
std::vector<TimedEvent> VoiceEvents(const ScoreModel& model,
                                    const VoiceModel& voice,
                                    bool withInstruments = false);

}  // namespace morvel
