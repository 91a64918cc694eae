// Holds the song as MIDI to the song as it plays: every note the song's
// playback sounds must be in the file on its part's track, at its key,
// struck within 5 ms of the moment the song strikes it and lasting as long
// within a tenth (a millisecond at least, a tick's rounding); and the file
// holds no note more. The song is read here on its own: its notes from the
// note columns, their moments from the song's tempos, never from the
// writer's reading or its tempo map.
#pragma once

#include <string>

#include "song/song_reading.h"
#include "verify/song_verify.h"

namespace morvel {

/// How far a note of the file may sound from the song's: onsets in
/// seconds, lengths as a share of the song's (or a millisecond).
inline constexpr double kMidiOnsetSlack = 0.005;
inline constexpr double kMidiLengthShare = 0.1;
inline constexpr double kMidiLengthFloor = 0.001;

/// Compares the Standard MIDI File `midi` (its bytes, named `name`) with
/// `model` as it plays (its Plays): the track after the conductor's of
/// each voice of `written`, in their order, plays the notes of its tracks,
/// a kit's at the keys of its drums, a pitched voice's from middle C for
/// "C-4" up its octaves.
VerifyResult VerifySongMidi(const SongReading& model,
                            const WrittenScore& written,
                            const std::string& midi, const std::string& name);

}  // namespace morvel
