/*
 * Counts the notes outside an instrument's range and reports them in one line of text, with keys
 * spelled as note names.
 */
#include "plan/instrument_range.h"

#include "music/instruments.h"

namespace morvel {
namespace {

// "C4" for MIDI key 60, with sharps.
std::string KeyText(int key) {
  static constexpr const char* kNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                           "F#", "G",  "G#", "A",  "A#", "B"};
  // Division truncates towards zero, so negative keys need their own formula to round down: key -1
  // gives octave -2 and index 11, "B-2", while key 60 gives octave 4 and index 0.
  const int octave = key >= 0 ? key / 12 - 1 : -((11 - key) / 12) - 1;
  return std::string(kNames[key - 12 * (octave + 1)]) + std::to_string(octave);
}

}  // namespace

void NoteKeysBeyondRange(const ReadableVoice& voice,
                         const music::KeyCounts& keys,
                         std::vector<std::string>& notes) {
  const music::Instrument* plays = music::FindInstrument(voice.Instrument);
  if (voice.Drums || plays == nullptr) return;
  int64_t beyond = 0;
  int lowest = 0, highest = 0;
  for (const auto& [key, count] : keys) {
    if (key >= plays->LowestKey && key <= plays->HighestKey) continue;
    // The first stray key is taken as the lowest and the last as the highest, which relies on the
    // keys coming in ascending order.
    if (beyond == 0) lowest = key;
    highest = key;
    beyond += count;
  }
  if (beyond == 0) return;
  std::string note =
      "part \"" + voice.Name + "\" (track " + std::to_string(voice.Track) +
      "): " + std::to_string(beyond) + (beyond == 1 ? " note" : " notes") +
      " beyond the " + std::string(plays->Name) + "'s range " +
      KeyText(plays->LowestKey) + " to " + KeyText(plays->HighestKey) + ": ";
  note += KeyText(lowest);
  if (highest != lowest) {
    note += " to ";
    note += KeyText(highest);
  }
  notes.push_back(std::move(note));
}

}  // namespace morvel
