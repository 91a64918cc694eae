// The readable score: the LilyPond score a musician plays from, written from
// the same score model as the default one, with the song's own title,
// composer, tempo and staff names, true octaves, a clef fitting each voice,
// drum staves, whole-bar rests compressed into multi-bar rests and staves
// hidden where a system has nothing for them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "notation/conversion_state.h"
#include "notation/score_model.h"

namespace morvel {

class ScoreFile;

struct ReadableVoice {
  int Track = 0;
  std::string Name;       ///< on the first system
  std::string ShortName;  ///< on later systems
  std::string Clef;       ///< LilyPond clef name, e.g. "treble" or "bass_8"
  int OctaveOffset = 0;   ///< whole octaves the user moved the voice by
  bool Drums = false;
  /// Drum name of each instrument the voice plays ("0A" -> "sn").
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

/// The LilyPond version the readable score is written for.
inline constexpr std::string_view kReadableLilyPondVersion = "2.24.0";

/// Writes the readable score; counts into state.Statistics as the default
/// writer does. Throws as the default writer does.
void WriteReadableScore(ConversionState& state, const ScoreModel& model,
                        const ReadableScore& score, ScoreFile& file);

/// `text` as a LilyPond string, quotes and backslashes escaped.
std::string LilyPondString(std::string_view text);

}  // namespace morvel
