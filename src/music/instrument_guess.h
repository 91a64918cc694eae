// A first guess at what a track plays, from the words of its name and of
// the instruments and samples it plays ("bassline", "PAD Toxic Area",
// "TranceBD055"). Words match whole (also glued to digits or split by a
// capital: "lead1", "meloBass"), or for long ones inside words
// ("Superstrings"), in any letter case; a plugin's default patch ("VST:
// surge (Default)") says nothing. Drums are told per instrument: a kick
// sample in a pitched track is a kick.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::music {

struct Instrument;  // music/instruments.h

/// An instrument of the song as one track plays it.
struct SoundNames {
  std::string Name;
  std::vector<std::string> Samples;
  int64_t Notes = 0;  ///< notes the track plays with it
};

/// A track's name and the sounds it plays.
struct TrackNames {
  std::string Name;
  std::vector<SoundNames> Sounds;
};

enum class GuessConfidence {
  None,
  Weak,    ///< a hint only: a waveform, a style, an abbreviation ("saw")
  Strong,  ///< an instrument's own word ("bass", "pad", "kick")
};

struct InstrumentGuess {
  const Instrument* Guessed = nullptr;  ///< null: no guess
  GuessConfidence Confidence = GuessConfidence::None;

  bool operator==(const InstrumentGuess&) const = default;
};

/// The instrument one name says: drums as the drum kit, else the
/// instrument word it gives (an instrument before a synthesizer, before a
/// hint; of equals the first), as its other words refine it ("synth
/// bass", "Piano ep", "tenor sax").
InstrumentGuess GuessFromName(std::string_view name);

/// The instrument of one sound: its own name's, else its samples'.
InstrumentGuess GuessSound(const SoundNames& sound);

/// The instrument a track plays: its name's when the name says plainly,
/// else the one its guessed sounds play most notes with (plainly when they
/// play most of the track's notes), else its name's hint.
InstrumentGuess GuessInstrument(const TrackNames& track);

/// Whether a track guessed as `track` plays `sound` as a drum: as the
/// sound's own names say, else as the track's instrument is.
bool PlaysAsDrum(const SoundNames& sound, const InstrumentGuess& track);

}  // namespace morvel::music
