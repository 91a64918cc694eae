/*
 * Names voices and gives access to a score model's events and rows. The walking functions hand the
 * model's lines and index to the track walker, together with its playback if it has one, so that
 * callers need not unpack the model. VoiceEvents builds on two of them to collect a voice's events
 * into a list.
 */
#include "song/score_model.h"

#include "song/track_walker.h"

namespace morvel {

std::string VoiceName(int track) {
  // LilyPond's names are letters only: after Z come AA, AB, and so on.
  std::string letters;
  // The letters act as digits from 1 to 26 with no zero, which is why 1 is taken off before each
  // division. Track 28 gives B, then rest 1 gives A, so "AB". A track of 0 or less adds no
  // letters.
  for (int rest = track; rest > 0; rest = (rest - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
  return "Stimme" + letters;
}

namespace {

const Playback* PlaysOf(const ScoreModel& model) {
  // The pointer refers into `model` and is good only while the model lives and keeps its Plays;
  // null stands for a song without playback.
  return model.Plays ? &*model.Plays : nullptr;
}

}  // namespace

void WalkVoice(const ScoreModel& model, const VoiceModel& voice,
               const EventSink& sink) {
  WalkTrack(model.Lines, model.Index, voice.Track, sink, PlaysOf(model));
}

void WalkTrackCellsOf(const ScoreModel& model, int track,
                      const CellEventSink& sink, DelayUse* delays) {
  WalkTrackCells(model.Lines, model.Index, track, sink, PlaysOf(model), delays);
}

int64_t WalkNoteColumnsOf(const ScoreModel& model, int track,
                          const PatternRowSink& sink, int32_t steps) {
  return WalkNoteColumns(model.Lines, model.Index, track, sink, PlaysOf(model),
                         steps);
}

int64_t WalkRowsOfTracks(const ScoreModel& model,
                         const std::vector<int>& tracks,
                         const PatternRowSink& sink, int32_t steps) {
  // The different arguments select the track walker's overload, so this is no recursion.
  return WalkRowsOfTracks(model.Lines, model.Index, tracks, sink,
                          PlaysOf(model), steps);
}

std::vector<TimedEvent> VoiceEvents(const ScoreModel& model,
                                    const VoiceModel& voice, bool withCells) {
  std::vector<TimedEvent> events;
  if (!withCells) {
    WalkVoice(model, voice, [&events](std::string_view text, int64_t lines) {
      // The text arrives as a view and is copied, so that the list owns it; the cells stay empty
      // on this path.
      events.push_back({std::string(text), lines, {}});
    });
    return events;
  }
  WalkTrackCellsOf(model, voice.Track, [&events](const NoteEvent& event) {
    std::string text;
    for (const NoteColumnCell& cell : event.Cells) text += NoteText(cell);
    // An event without cells is a rest and gets the marker, since the joined text would be empty.
    events.push_back({event.Cells.empty() ? std::string(kRestMarker) : text,
                      event.Lines,
                      {event.Cells.begin(), event.Cells.end()}});
  });
  return events;
}

}  // namespace morvel
