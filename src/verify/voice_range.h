// The keys a voice spans beside the keys a player plays: MIDI's 0 to 127,
// and MusicXML's octaves 0 to 9 as MuseScore plays them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "verify/song_notes.h"

namespace morvel {

/// A voice whose keys would leave MIDI's 0..127 as LilyPond places it.
struct RangeShift {
  int Track = 0;
  int LowKey = 0;  ///< keys the voice spans at its chosen octave
  int HighKey = 0;
  std::optional<int> OctaveShift;  ///< the start octave that fits; none fits
};

/// Voices that leave the MIDI key range at the octaves of `tracks`.
std::vector<RangeShift> OutOfRangeVoices(const std::vector<VoiceNotes>& voices,
                                         const TrackSettings& tracks,
                                         bool sharpAccidentals);

/// Voices whose keys MuseScore cannot play from MusicXML whole are left
/// out of the comparison; one note for each.
std::vector<std::string> LeaveOutWideVoices(std::vector<VoiceNotes>& voices);

/// Whether a readable score in MusicXML may move `voice` into MusicXML's
/// octaves as a whole, so that it is held to its intervals only.
bool MayMoveIntoMusicXmlOctaves(const VoiceNotes& voice);

}  // namespace morvel
