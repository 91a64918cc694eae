// The MIDI a player made of a score beside the notes and the moments the
// song sounds: the differences, as a verification's problems.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/settings.h"
#include "verify/midi_notes.h"
#include "verify/song_notes.h"
#include "verify/song_verify.h"

namespace morvel {

/// Quarter notes MuseScore's MIDI may miss the grid by: it ends every note
/// a tick early (at 480 ticks a quarter), and is given two.
inline constexpr double kMuseScoreSlack = 2.0 / 480.0;

/// Compares each voice of `voices` with its staves' tracks of `midiTracks`
/// (after the first, of tempo and time signature), counting the voices
/// compared into `result`; `player` names the program in its problems.
void CompareVoices(VerifyResult& result, const std::vector<VoiceNotes>& voices,
                   const std::vector<std::vector<MidiNote>>& midiTracks,
                   const ConversionSettings& settings,
                   const std::string& player = "LilyPond", double slack = 0);

/// A score at the wrong tempo, or one that plays lines the song skips,
/// reaches the song's moments at other times: the first moment of
/// `timing` the MIDI at `midiPath` (`midiScale` times slower) misses.
void CompareTiming(VerifyResult& result, const std::string& midiPath,
                   const std::vector<TimingPoint>& timing,
                   const std::string& player, int32_t midiScale = 1);

/// Whether the MIDI at `midiPath` (`midiScale` times slower) starts at
/// `quarterTempo` quarter notes a minute.
void CompareTempo(VerifyResult& result, const std::string& midiPath,
                  double quarterTempo, int32_t midiScale);

}  // namespace morvel
