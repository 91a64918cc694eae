/*
 * Turns one voice of the score model into timed events by running the track walker over its track;
 * VoiceEvents gathers them, copying each text since the sink receives a view.
 */
#include "notation/score_model.h"

#include "notation/track_walker.h"

namespace morvel {

void WalkVoice(const ScoreModel& model, const VoiceModel& voice,
               const EventSink& sink) {
  WalkTrack(model.Lines, model.Index, voice.Track, sink);
}

std::vector<TimedEvent> VoiceEvents(const ScoreModel& model,
                                    const VoiceModel& voice) {
  std::vector<TimedEvent> events;
  WalkVoice(model, voice, [&events](std::string_view text, int64_t lines) {
    events.push_back({std::string(text), lines});
  });
  return events;
}

}  // namespace morvel
