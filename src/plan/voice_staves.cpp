#include "plan/voice_staves.h"

#include "core/choices.h"
#include "music/staff_reading.h"
#include "plan/part_instruments.h"

namespace morvel {
namespace {

// The hands part near middle C, as written.
constexpr int kMiddleC = 60;

// The least share, in percent, of a part's notes that must sit within two
// ledger lines of its staff for it to read in one clef throughout.
constexpr int64_t kNearShare = 75;

// Puts `voice` on a grand staff, its hands parted near middle C as written.
void OnGrandStaff(ReadableVoice& voice) {
  voice.Clef = music::kTrebleClef;
  voice.LowerClef = music::kBassClef;
  voice.SplitKey = kMiddleC - 12 * voice.OctaveOffset - voice.Transposition;
}

// Writes `voice`, whose written keys are `keys`, in the own clef of
// `plays`: as its player reads it, in that clef throughout and, while the
// notes stay within the instrument's written range and nearly all of them
// within two ledger lines of the staff, on ledger lines rather than under
// octave brackets. Else the clef may change and brackets hold excursions,
// as for any part.
void OwnClef(const music::Instrument& plays, const music::KeyCounts& keys,
             ReadableVoice& voice) {
  voice.Clef = plays.UpperClef;
  const int written = voice.Transposition;
  if (keys.empty() || keys.begin()->first < plays.LowestKey + written ||
      keys.rbegin()->first > plays.HighestKey + written)
    return;
  int64_t all = 0, near = 0;
  for (const auto& [key, count] : keys) {
    all += count;
    if (music::NearStaff(key, plays.UpperClef)) near += count;
  }
  if (near * 100 < all * kNearShare) return;
  voice.FixedClef = true;
  voice.Ottavas = false;
}

}  // namespace

bool IsKeyboard(const music::Instrument& instrument) {
  return instrument.Family == music::InstrumentFamily::Keyboard ||
         instrument.Family == music::InstrumentFamily::SynthPad;
}

void ChooseStaves(const StaffChoices& choices, const PlayedKeys& played,
                  const ArrangementPart* arranged,
                  const music::Instrument* plays, ReadableVoice& voice) {
  const ReadableRequest& request = choices.Request;
  const int offset = 12 * voice.OctaveOffset + voice.Transposition;
  music::KeyCounts keys;
  for (const auto& [key, count] : played.Keys) keys[key + offset] = count;
  voice.SplitKey = 0;
  voice.LowerClef = music::kBassClef;
  voice.Ottavas = true;
  // 0: the staves the notes ask for.
  const int32_t staves =
      arranged && !voice.Drums ? arranged->Staves.value_or(0) : 0;
  // A clef the user or the arrangement chose holds throughout.
  voice.FixedClef = request.UserClefs.count(voice.Track) > 0 ||
                    (arranged && arranged->Clef && !voice.Drums && staves != 2);
  if (voice.Drums) {
    voice.Clef = music::kPercussionClef;
  } else if (request.UserClefs.count(voice.Track)) {
    voice.Clef = music::ClefNamed(ClefName(choices.Tracks[voice.Track].Clef));
  } else if (arranged && arranged->Clef && staves != 2) {
    voice.Clef = music::ClefNamed(*arranged->Clef);
  } else if (plays != nullptr && KeepsOwnClef(*plays) && staves != 2) {
    OwnClef(*plays, keys, voice);
  } else if (staves == 2) {
    OnGrandStaff(voice);
  } else {
    music::ChordCounts chords;
    if (staves == 0)
      for (const auto& [chord, times] : played.Chords) {
        std::vector<int> written = chord;
        for (int& key : written) key += offset;
        music::CountChord(chords, written, times);
      }
    if (staves == 0 &&
        music::NeedsGrandStaff(chords, kMiddleC, played.Bars, played.WideBars))
      OnGrandStaff(voice);
    else
      voice.Clef =
          music::ClefForKeys(keys, plays == nullptr || !IsKeyboard(*plays));
  }
}

}  // namespace morvel
