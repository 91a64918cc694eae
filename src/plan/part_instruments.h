// What each pitched voice of a readable plan is played on, and what its
// parts are called: the instrument its names say (the piano where none
// does), written as that instrument reads, and names no two parts share.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "music/instrument_guess.h"
#include "music/music_score.h"
#include "music/score_plan.h"

namespace morvel {

/// The instrument a pitched voice plays, guessed from `names`: the piano
/// where they say nothing, or say drums, which a pitched staff cannot be.
const music::Instrument& PitchedInstrumentOf(const music::TrackNames& names);

/// Gives `voice` the instrument `instrument`, written as a concert score
/// writes it (an octave's transposition only, see WrittenTransposition),
/// or as its player reads it when `transposedScore`; else as `transposed`
/// chooses when given (false: at sounding pitch).
void PlayOn(const music::Instrument& instrument, bool transposedScore,
            std::optional<bool> transposed, ReadableVoice& voice);

/// Whether a voice on `instrument` reads in the instrument's own clef, on
/// one staff, whatever its notes: the guitars and bass guitars, which are
/// written an octave above their sound so that no octave clef is needed.
bool KeepsOwnClef(const music::Instrument& instrument);

/// Names `voices` apart (see music::DistinctPartNames): each tries its
/// NameSources (a kit, or a voice without any, its Name). Where none is a
/// name, the voice's instrument names it. Short names are left for the
/// caller to tell apart.
void NameVoices(std::vector<ReadableVoice>& voices);

}  // namespace morvel
