// The readable plan: what the song itself says a readable score should show
// (title, composer, tempo, and per voice its names, clef, octave and drum
// staff), decided before the score is built. The run makes it; the score
// builder reads it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morvel {

struct ReadableVoice {
  int Track = 0;
  std::string Name;       ///< on the first system
  std::string ShortName;  ///< on later systems
  std::string Clef;       ///< clef name, e.g. "treble" or "bass_8"
  int OctaveOffset = 0;   ///< whole octaves the user moved the voice by
  bool Drums = false;
  /// Drum piece of each instrument the voice plays ("0A" -> "sn").
  std::map<std::string, std::string> DrumOfInstrument;
  /// The lowest and highest MIDI key the voice's cells name, before
  /// OctaveOffset; none when LowestKey > HighestKey.
  int LowestKey = 0, HighestKey = -1;

  bool operator==(const ReadableVoice&) const = default;
};

struct ReadableScore {
  std::string Title;
  std::string Composer;                   ///< empty: none
  std::optional<int32_t> BeatsPerMinute;  ///< the beat is one denominator
  std::vector<ReadableVoice> Voices;      ///< in the order of the model's
  bool BeatRhythm = true;  ///< durations spelled against the beat
};

}  // namespace morvel
