#include "song/score_model.h"

#include "song/track_walker.h"

namespace morvel {

std::string VoiceName(int track) {
  return "Stimme" + std::string(1, static_cast<char>(64 + track));
}

void WalkVoice(const ScoreModel& model, const VoiceModel& voice,
               const EventSink& sink) {
  WalkTrack(model.Lines, model.Index, voice.Track, sink);
}

void WalkTrackWithInstrumentsOf(const ScoreModel& model, int track,
                                const InstrumentEventSink& sink) {
  WalkTrackWithInstruments(model.Lines, model.Index, track, sink);
}

int64_t WalkRowsOfTracks(const ScoreModel& model,
                         const std::vector<int>& tracks, const RowSink& sink) {
  return WalkRowsOfTracks(model.Lines, model.Index, tracks, sink);
}

std::vector<TimedEvent> VoiceEvents(const ScoreModel& model,
                                    const VoiceModel& voice,
                                    bool withInstruments) {
  std::vector<TimedEvent> events;
  if (!withInstruments) {
    WalkVoice(model, voice, [&events](std::string_view text, int64_t lines) {
      events.push_back({std::string(text), lines, {}});
    });
    return events;
  }
  WalkTrackWithInstruments(
      model.Lines, model.Index, voice.Track,
      [&events](std::string_view text, std::string_view instruments,
                int64_t lines) {
        events.push_back({std::string(text), lines, std::string(instruments)});
      });
  return events;
}

}  // namespace morvel
