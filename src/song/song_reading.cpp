/*
 * Binds the walks over the song document to one song reading, so that callers pass the model
 * instead of its lines, index and playback. Single-track walks go straight through to the track
 * walker and stream their events. Several tracks walked as one are first collected whole, merged
 * by line and step, and only then handed on, with each track moved to its own range of columns.
 * Shares are applied on the way, before any merging, so the merge sees note-offs where another
 * staff takes the notes.
 */
#include "song/song_reading.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

#include "song/track_walker.h"

namespace morvel {

std::string VoiceName(int track) {
  // LilyPond's names are letters only: after Z come AA, AB, and so on.
  std::string letters;
  // Base 26 without a zero digit, hence the `- 1` in both places. Track 28 gives 27 % 26 = 1, a B,
  // then 27 / 26 = 1 gives an A in front: "AB". Track 0 or less gets no letters.
  for (int rest = track; rest > 0; rest = (rest - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
  return "Stimme" + letters;
}

namespace {

// Null stands for the song as written. The pointer leads into `model`, which must outlive its use.
const Playback* PlaysOf(const SongReading& model) {
  return model.Plays ? &*model.Plays : nullptr;
}

}  // namespace

void WalkVoice(const SongReading& model, const VoiceModel& voice,
               const EventSink& sink) {
  WalkTrack(model.Lines, model.Index, voice.Track, sink, PlaysOf(model));
}

void WalkTrackCellsOf(const SongReading& model, int track,
                      const CellEventSink& sink, DelayUse* delays) {
  WalkTrackCells(model.Lines, model.Index, track, sink, PlaysOf(model), delays);
}

int64_t WalkNoteColumnsOf(const SongReading& model, int track,
                          const PatternRowSink& sink, int32_t steps) {
  return WalkNoteColumns(model.Lines, model.Index, track, sink, PlaysOf(model),
                         steps);
}

namespace {

// `sink` as a staff of `share` takes a track's rows: each note it leaves
// to another staff a note-off in its column.
PatternRowSink SharedRows(const TrackShare& share, const PatternRowSink& sink,
                          std::vector<NoteColumnCell>& cells) {
  // The sink returned holds references only, so the share, the target sink and the buffer must all
  // outlive the walk.
  return [&share, &sink, &cells](const PatternRow& row) {
    cells.assign(row.Cells.begin(), row.Cells.end());
    for (NoteColumnCell& cell : cells) {
      if (TakesCell(share, cell)) continue;
      // Kept aside because the note-off replaces the whole cell, its column included.
      const uint8_t column = cell.Column;
      cell = NoteOffCell();
      cell.Column = column;
    }
    PatternRow shared = row;
    // A view of the reused buffer: the next row overwrites it, so a sink that keeps cells must
    // copy them.
    shared.Cells = cells;
    sink(shared);
  };
}

// Walks `tracks` with `walk`, one at a time, and hands their rows to `sink`
// as one track's (see WalkNoteColumnsOfTracks).
int64_t WalkMergedColumns(
    const std::vector<int>& tracks, const PatternRowSink& sink,
    const std::function<int64_t(int, const PatternRowSink&)>& walk) {
  // Columns are stored in 8 bits. With 21 tracks the last starts at 20 × 12 = 240 and ends at 251;
  // a 22nd would pass 255 and wrap onto the first track's columns.
  if (tracks.size() > kMostMergedTracks)
    throw std::invalid_argument(std::to_string(tracks.size()) +
                                " tracks cannot be walked as one");
  // Owns its cells and effects, since a PatternRow only views them and these rows are kept until
  // the last track is walked.
  struct OwnedRow {
    int64_t Line = 0;
    int32_t Step = 0;
    std::vector<NoteColumnCell> Cells;
    std::vector<EffectCommand> Effects;
  };
  // Every row of every track, in time order, the tracks in their order.
  std::vector<OwnedRow> rows;
  int64_t length = 0;
  for (size_t at = 0; at < tracks.size(); ++at) {
    const auto first = static_cast<int32_t>(at) * kColumnsOfTrack;
    std::vector<OwnedRow> own;
    length = std::max(
        length, walk(tracks[at], [&](const PatternRow& row) {
          OwnedRow kept{row.Line, row.Step, {}, {}};
          // A silencing row would end the notes of all the joined tracks, so it becomes note-offs
          // in this track's columns alone, 12 to 23 for the second track. Its effects are not
          // carried over.
          if (row.Silences) {
            for (int32_t c = 0; c < kColumnsOfTrack; ++c) {
              NoteColumnCell off = NoteOffCell();
              off.Column = static_cast<uint8_t>(first + c);
              kept.Cells.push_back(off);
            }
          } else {
            kept.Effects.assign(row.Effects.begin(), row.Effects.end());
            for (NoteColumnCell cell : row.Cells) {
              cell.Column = static_cast<uint8_t>(first + cell.Column);
              kept.Cells.push_back(cell);
            }
          }
          own.push_back(std::move(kept));
        }));
    std::vector<OwnedRow> merged;
    merged.reserve(rows.size() + own.size());
    // Needs both inputs sorted by line and step. On a tie std::merge takes from `rows` first,
    // which keeps earlier tracks ahead of later ones.
    std::merge(std::make_move_iterator(rows.begin()),
               std::make_move_iterator(rows.end()),
               std::make_move_iterator(own.begin()),
               std::make_move_iterator(own.end()), std::back_inserter(merged),
               [](const OwnedRow& a, const OwnedRow& b) {
                 return a.Line != b.Line ? a.Line < b.Line : a.Step < b.Step;
               });
    rows = std::move(merged);
  }
  for (size_t first = 0; first < rows.size();) {
    size_t end = first + 1;
    // The reference stays valid because `rows` no longer grows; the rows joined to it are only
    // read.
    OwnedRow& joined = rows[first];
    for (; end < rows.size() && rows[end].Line == joined.Line &&
           rows[end].Step == joined.Step;
         ++end) {
      joined.Cells.insert(joined.Cells.end(), rows[end].Cells.begin(),
                          rows[end].Cells.end());
      joined.Effects.insert(joined.Effects.end(), rows[end].Effects.begin(),
                            rows[end].Effects.end());
    }
    sink({joined.Line, joined.Step, joined.Cells, joined.Effects, false});
    first = end;
  }
  return length;
}

}  // namespace

int64_t WalkNoteColumnsOfTracks(const SongReading& model,
                                const std::vector<int>& tracks,
                                const PatternRowSink& sink, int32_t steps,
                                const TrackShares* shares) {
  std::vector<NoteColumnCell> cells;
  const auto walk = [&](int track, const PatternRowSink& to) {
    // The empty iterator is just a placeholder: without shares the test below stops before
    // comparing it.
    const auto share =
        shares != nullptr ? shares->find(track) : TrackShares::const_iterator();
    if (shares == nullptr || share == shares->end())
      return WalkNoteColumnsOf(model, track, to, steps);
    return WalkNoteColumnsOf(model, track, SharedRows(share->second, to, cells),
                             steps);
  };
  // A single track needs no column shift or merge, so its rows stream through and a silencing row
  // stays one.
  if (tracks.size() == 1) return walk(tracks.front(), sink);
  return WalkMergedColumns(tracks, sink, walk);
}

int64_t WalkRowsOfTracks(const SongReading& model,
                         const std::vector<int>& tracks,
                         const PatternRowSink& sink, int32_t steps,
                         const TrackShares* shares) {
  return WalkRowsOfTracks(model.Lines, model.Index, tracks, sink,
                          PlaysOf(model), steps, shares);
}

std::vector<TimedEvent> VoiceEvents(const SongReading& model,
                                    const VoiceModel& voice, bool withCells) {
  std::vector<TimedEvent> events;
  if (!withCells) {
    WalkVoice(model, voice, [&events](std::string_view text, int64_t lines) {
      events.push_back({std::string(text), lines, {}});
    });
    return events;
  }
  WalkTrackCellsOf(model, voice.Track, [&events](const NoteEvent& event) {
    std::string text;
    for (const NoteColumnCell& cell : event.Cells) text += NoteText(cell);
    // A rest is told by its lack of cells, not by an empty text. The cells are copied, as the
    // event only views them.
    events.push_back({event.Cells.empty() ? std::string(kRestMarker) : text,
                      event.Lines,
                      {event.Cells.begin(), event.Cells.end()}});
  });
  return events;
}

}  // namespace morvel
