/*
 * Settles what a pitched voice is played on, how its part is transposed, and what all parts are
 * called. The instrument is guessed from track names, then written into the voice; naming reads
 * that stored instrument, so it comes after.
 */
#include "plan/part_instruments.h"

#include "music/clef.h"
#include "music/instruments.h"
#include "music/part_names.h"

namespace morvel {

const music::Instrument& PitchedInstrumentOf(const music::TrackNames& names) {
  const music::InstrumentGuess guess = music::GuessInstrument(names);
  if (guess.Guessed == nullptr || music::IsKit(*guess.Guessed))
    return music::DefaultInstrument();
  return *guess.Guessed;
}

// The choice in `transposed` counts only in a concert score. A trumpet there gets 2 for true and 0
// for false, but 2 in a transposed score even when false is given. The choice itself is stored
// either way.
void PlayOn(const music::Instrument& instrument, bool transposedScore,
            std::optional<bool> transposed, ReadableVoice& voice) {
  voice.Instrument = std::string(instrument.Id);
  voice.Transposed = transposed;
  if (transposed && !transposedScore)
    voice.Transposition = *transposed ? instrument.Transposition : 0;
  else
    voice.Transposition =
        music::WrittenTransposition(instrument, transposedScore);
}

bool KeepsOwnClef(const music::Instrument& instrument) {
  return (instrument.Family == music::InstrumentFamily::Guitar ||
          instrument.Family == music::InstrumentFamily::Bass) &&
         instrument.Transposition == 12 && instrument.Staves == 1;
}

// A kit goes by its Name, not its NameSources, because ShareKitStaves may have renamed it "Drums".
void NameVoices(std::vector<ReadableVoice>& voices) {
  std::vector<music::PartNameSource> sources;
  for (const ReadableVoice& voice : voices) {
    music::PartNameSource source;
    if (voice.Drums || voice.NameSources.empty())
      source.Names = {voice.Name};
    else
      source.Names = voice.NameSources;
    source.Plays = voice.Drums ? music::FindInstrument("drum-kit")
                               : music::FindInstrument(voice.Instrument);
    sources.push_back(std::move(source));
  }
  // Names come back in the order of the sources, one for each voice, so they are matched by index.
  const std::vector<music::PartName> named = music::DistinctPartNames(sources);
  for (size_t at = 0; at < voices.size(); ++at) {
    voices[at].Name = named[at].Name;
    voices[at].ShortName = named[at].ShortName;
  }
}

}  // namespace morvel
