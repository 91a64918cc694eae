// One voice of a readable plan, from its track and what the track plays:
// its name, drum staff or not, instrument, octave, clef or staves, kit
// pieces and dynamics.
#pragma once

#include "music/dynamic_phrases.h"
#include "music/score_plan.h"
#include "plan/voice_staves.h"
#include "plan/voice_use.h"
#include "song/arrangement.h"
#include "song/song_data.h"

namespace morvel {

/// What every voice of a plan is planned with.
struct VoicePlanning {
  const SongData& Song;
  StaffChoices Choices;
  const Arrangement* Arranged;  // null without an arrangement
  bool Plays;                   // the song is read as it plays
  music::PhraseLines Phrase;    // the bars marks are shaped by
};

/// The voice of track `track`, which plays `use`. A drum voice takes the
/// levels of `use`: a kit's dynamics are planned once its tracks are known.
ReadableVoice PlanVoice(const VoicePlanning& planning, int track,
                        VoiceUse& use);

}  // namespace morvel
