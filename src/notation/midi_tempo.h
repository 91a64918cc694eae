// Tempo as LilyPond's MIDI plays it. LilyPond keeps whole quarter notes a
// minute: it plays a mark of 8 = 135 at 67 quarters where the music asks
// for 67.5, and no setting of tempoWholesPerMinute does better (2.24 cuts
// the fraction off). A score whose tempi are not whole therefore plays its
// MIDI with every note a whole number of times longer, at as many times
// the tempo: the notes keep their places, and the MIDI lasts as the song.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "music/music_score.h"

namespace morvel {

/// Quarter notes a minute of `tempo`.
double QuarterTempo(const music::Tempo& tempo);

/// The factor, from 1 on, that makes each of `quarterTempos` (quarter notes
/// a minute) a whole number; of those that fit no MIDI tempo, the nearest.
int32_t MidiTimeScale(const std::vector<double>& quarterTempos);

/// MidiTimeScale of every tempo `score` states.
int32_t MidiTimeScale(const music::Score& score);

/// LilyPond's text for `tempo` in a score whose MIDI `scale` stretches:
/// a mark of whole beats a minute, and the exact tempo of the MIDI where
/// the mark would play another.
std::string LilyPondTempo(const music::Tempo& tempo, int32_t scale);

}  // namespace morvel
