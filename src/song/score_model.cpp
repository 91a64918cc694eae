#include "song/score_model.h"

#include "song/track_walker.h"

namespace morvel {

std::string VoiceName(int track) {
  // LilyPond's names are letters only: after Z come AA, AB, and so on.
  std::string letters;
  for (int rest = track; rest > 0; rest = (rest - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
  return "Stimme" + letters;
}

namespace {

const Playback* PlaysOf(const ScoreModel& model) {
  return model.Plays ? &*model.Plays : nullptr;
}

}  // namespace

void WalkVoice(const ScoreModel& model, const VoiceModel& voice,
               const EventSink& sink) {
  WalkTrack(model.Lines, model.Index, voice.Track, sink, PlaysOf(model));
}

void WalkTrackWithInstrumentsOf(const ScoreModel& model, int track,
                                const InstrumentEventSink& sink,
                                DelayUse* delays) {
  WalkTrackWithInstruments(model.Lines, model.Index, track, sink,
                           PlaysOf(model), delays);
}

int64_t WalkNoteColumnsOf(const ScoreModel& model, int track,
                          const ColumnRowSink& sink, bool volumes,
                          int32_t steps) {
  return WalkNoteColumns(model.Lines, model.Index, track, sink, PlaysOf(model),
                         volumes, steps);
}

int64_t WalkRowsOfTracks(const ScoreModel& model,
                         const std::vector<int>& tracks, const RowSink& sink,
                         int32_t steps) {
  return WalkRowsOfTracks(model.Lines, model.Index, tracks, sink,
                          PlaysOf(model), steps);
}

std::vector<TimedEvent> VoiceEvents(const ScoreModel& model,
                                    const VoiceModel& voice,
                                    bool withInstruments) {
  std::vector<TimedEvent> events;
  if (!withInstruments) {
    WalkVoice(model, voice, [&events](std::string_view text, int64_t lines) {
      events.push_back({std::string(text), lines, {}, {}});
    });
    return events;
  }
  WalkTrackWithInstruments(
      model.Lines, model.Index, voice.Track,
      [&events](std::string_view text, std::string_view instruments,
                std::string_view volumes, int64_t lines) {
        events.push_back({std::string(text), lines, std::string(instruments),
                          std::string(volumes)});
      },
      PlaysOf(model));
  return events;
}

}  // namespace morvel
