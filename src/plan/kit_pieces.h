// Which piece of the drum kit each sound of a drum voice strikes, told by
// the names of its instrument and of the sample each note plays: an
// instrument whose samples are different pieces strikes them by key, a drum
// machine strikes the kit pieces of its General MIDI keys, and a sound no
// name tells gets a line of its own (a woodblock, bongo or the like only
// where a name asks for it).
#pragma once

#include <map>
#include <set>
#include <string>

#include "music/score_plan.h"
#include "song/arrangement.h"
#include "song/song_data.h"

namespace morvel {

/// The name of instrument `hex` ("0A") in `song`; empty when it has none.
std::string InstrumentNameOf(const SongData& song, const std::string& hex);

/// Whether instrument `hex` sounds as a drum by its own or its samples'
/// names.
bool SoundsAsDrum(const SongData& song, const std::string& hex);

/// Sets the pieces of `voice`, a drum voice of track `trackName` that plays
/// each instrument of `pitches` at those pitches: its DrumOfInstrument and,
/// for sounds without a piece, DrumSounds. The drum map of `arrangement`
/// (may be null) has the last word: a sample's piece, else its
/// instrument's, in place of the guess.
void PlanKitPieces(const SongData& song, const std::string& trackName,
                   const std::map<std::string, std::set<int>>& pitches,
                   const Arrangement* arrangement, ReadableVoice& voice);

/// PlanKitPieces without a drum map: the pieces the names tell.
void GuessKitPieces(const SongData& song, const std::string& trackName,
                    const std::map<std::string, std::set<int>>& pitches,
                    ReadableVoice& voice);

/// Gives each sound of the kit `voice` without a piece a line of its own,
/// one that no piece of the kit stands on.
void PlaceUnknownDrums(ReadableVoice& voice);

}  // namespace morvel
