#include "verify/voice_range.h"

#include <algorithm>

#include "music/music_score.h"

namespace morvel {
namespace {

constexpr int kHighestKey = 127;

std::optional<int> FittingShift(int low, int high, int shift) {
  if (high - low > kHighestKey) return std::nullopt;
  while (low < 0) low += 12, high += 12, ++shift;
  while (high > kHighestKey) low -= 12, high -= 12, --shift;
  return shift;
}

}  // namespace

std::vector<RangeShift> OutOfRangeVoices(const std::vector<VoiceNotes>& voices,
                                         const TrackSettings& tracks,
                                         bool sharpAccidentals) {
  std::vector<RangeShift> shifts;
  for (const VoiceNotes& voice : voices) {
    if (voice.Notes.empty()) continue;
    const int shift = tracks[voice.Track].OctaveShift;
    const int firstKey = FirstMidiKey(voice.FirstCell, shift, sharpAccidentals);
    const auto [lowest, highest] = std::minmax_element(
        voice.Notes.begin(), voice.Notes.end(),
        [](const SongNote& a, const SongNote& b) { return a.Pitch < b.Pitch; });
    const int low = firstKey + lowest->Pitch - voice.FirstPitch;
    const int high = firstKey + highest->Pitch - voice.FirstPitch;
    if (low >= 0 && high <= kHighestKey) continue;
    shifts.push_back({voice.Track, low, high, FittingShift(low, high, shift)});
  }
  return shifts;
}

// MuseScore plays MusicXML's octaves 0 to 9 within MIDI's keys: C0 (key
// 12) to G9 (key 127). A voice wider than that cannot sound whole.
std::vector<std::string> LeaveOutWideVoices(std::vector<VoiceNotes>& voices) {
  // MIDI's highest key less the key of C in the lowest octave.
  constexpr int kWidest = 127 - 12 * (music::kMusicXmlLowestOctave + 1);
  std::vector<std::string> notes;
  for (VoiceNotes& voice : voices) {
    if (voice.Notes.empty()) continue;
    const auto [lowest, highest] = std::minmax_element(
        voice.Notes.begin(), voice.Notes.end(),
        [](const SongNote& a, const SongNote& b) { return a.Pitch < b.Pitch; });
    if (highest->Pitch - lowest->Pitch <= kWidest) continue;
    voice.Unchecked = true;
    notes.push_back(VoiceLabel(voice.Track) +
                    " spans more than the keys C0 to G9 MuseScore plays from"
                    " MusicXML and is not compared");
  }
  return notes;
}

// A readable score in MusicXML moves a voice whose written octaves would
// leave MusicXML's 0 to 9 as a whole, keeping its intervals: a voice that
// comes within a spelling's octave of either end (B# is written an octave
// below its key, Cb one above) is held to its intervals only.
bool MayMoveIntoMusicXmlOctaves(const VoiceNotes& voice) {
  if (voice.Notes.empty() || !voice.KeyShift) return false;
  const auto [lowest, highest] = std::minmax_element(
      voice.Notes.begin(), voice.Notes.end(),
      [](const SongNote& a, const SongNote& b) { return a.Pitch < b.Pitch; });
  const int lowKey = lowest->Pitch + *voice.KeyShift;
  const int highKey = highest->Pitch + *voice.KeyShift;
  // MIDI key 12 is C0, the first key of MusicXML's octave 0.
  return lowKey / 12 - 2 < music::kMusicXmlLowestOctave ||
         highKey / 12 > music::kMusicXmlHighestOctave;
}

}  // namespace morvel
