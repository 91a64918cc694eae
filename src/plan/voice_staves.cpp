#include "plan/voice_staves.h"

#include "core/choices.h"
#include "plan/part_instruments.h"

namespace morvel {
namespace {

// A voice that spans this many semitones or more goes on two staves.
constexpr int kWidestOneStaff = 36;  // three octaves
// So does one whose notes span more than this within a bar: more than one
// staff shows within two ledger lines (A3 to C6 in the treble clef), so
// that no clef or octave bracket holds the bar.
constexpr int kWidestBar = 30;

// Writes `voice`, whose written keys are `keys`, in the own clef of
// `plays`: as its player reads it, in that clef throughout and, while the
// notes stay within the instrument's written range, on ledger lines rather
// than under octave brackets.
void OwnClef(const music::Instrument& plays, const music::KeyCounts& keys,
             ReadableVoice& voice) {
  voice.Clef = music::NameOfClef(plays.UpperClef);
  const int written = voice.Transposition;
  if (keys.empty() || keys.begin()->first < plays.LowestKey + written ||
      keys.rbegin()->first > plays.HighestKey + written)
    return;
  voice.FixedClef = true;
  voice.Ottavas = false;
}

}  // namespace

// Too wide: kWidestOneStaff or more, or a bar wider than kWidestBar.
bool SplitWideVoice(const music::KeyCounts& keys, int widestBar,
                    ReadableVoice& voice, bool always) {
  if (keys.empty()) return false;
  const int lowest = keys.begin()->first, highest = keys.rbegin()->first;
  if (!always && highest - lowest < kWidestOneStaff && widestBar <= kWidestBar)
    return false;
  constexpr int kMiddleC = 60;
  const int split = lowest < kMiddleC && highest >= kMiddleC
                        ? kMiddleC
                        : (lowest + highest + 12) / 24 * 12;
  music::KeyCounts upper, lower;
  for (const auto& [key, count] : keys)
    (key >= split ? upper : lower)[key] = count;
  voice.Clef = music::ClefForKeys(upper);
  voice.LowerClef = music::ClefForKeys(lower);
  voice.SplitKey = split - 12 * voice.OctaveOffset - voice.Transposition;
  return true;
}

void ChooseStaves(const StaffChoices& choices, const music::KeyCounts& songKeys,
                  int widestBar, const ArrangementPart* arranged,
                  const music::Instrument* plays, ReadableVoice& voice) {
  const ReadableRequest& request = choices.Request;
  music::KeyCounts keys;
  for (const auto& [key, count] : songKeys)
    keys[key + 12 * voice.OctaveOffset + voice.Transposition] = count;
  voice.SplitKey = 0;
  voice.LowerClef.clear();
  voice.Ottavas = true;
  // 0: the staves the notes ask for.
  const int32_t staves =
      arranged && !voice.Drums ? arranged->Staves.value_or(0) : 0;
  // A clef the user or the arrangement chose holds throughout.
  voice.FixedClef = request.UserClefs.count(voice.Track) > 0 ||
                    (arranged && arranged->Clef && !voice.Drums && staves != 2);
  if (request.UserClefs.count(voice.Track))
    voice.Clef = ClefName(choices.Tracks[voice.Track].Clef);
  else if (arranged && arranged->Clef && !voice.Drums && staves != 2)
    voice.Clef = *arranged->Clef;
  else if (plays != nullptr && KeepsOwnClef(*plays) && staves != 2)
    OwnClef(*plays, keys, voice);
  else if (voice.Drums || staves == 1 ||
           !SplitWideVoice(keys, widestBar, voice, staves == 2))
    voice.Clef = music::ClefForKeys(keys);
}

}  // namespace morvel
