// What a writer reads and changes while it writes one score: the choices,
// the counters, and where the voice being written stands (cursor, pitch
// mode, ottava bracket, current event). The default and readable LilyPond
// writers and the MusicXML writer each take it by reference and set the
// fields their form needs. Tests build their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/statistics.h"
#include "notation/voice_cursor.h"

namespace morvel {

/// How the LilyPond writers spell the pitches of a voice.
enum class PitchMode {
  Relative,  ///< "\relative c" text, each pitch near the one before
  Absolute,  ///< every pitch with its own octave marks: "C-4" is c'
  Drums,     ///< drum names from EventDrums, in drum mode
};

struct ConversionState {
  ConversionSettings Settings;  ///< with KeySignatureText built
  TrackSettings Tracks;
  ConversionStatistics Statistics;
  int32_t CurrentVoice = 0;
  bool EventIsRest = false;
  bool EventIsChord = false;
  VoiceCursor Cursor;
  int32_t UsedTrackCount = 0;
  PitchMode Pitches = PitchMode::Relative;
  /// A bar that holds rests only is written as one whole-bar rest ("R1").
  bool WholeBarRests = false;
  /// Durations spelled against the beat instead of the bar alone.
  bool BeatRhythm = false;
  /// Absolute pitches far off the staff go under ottava brackets. The staff
  /// is given in pitch steps as written (7 × octave + letter, C-4 is 28):
  /// notes more than two ledger lines beyond it are moved by whole octaves.
  bool Ottavas = false;
  int32_t StaffLowStep = 0;
  int32_t StaffHighStep = 0;
  int32_t Ottava = 0;  ///< the bracket in force: octaves, -2 to 2
  /// Octaves added to every absolute pitch of the voice being written.
  int32_t OctaveOffset = 0;
  /// In drum mode, the drum name of each sounding cell of the event being
  /// written, in cell order.
  std::vector<std::string> EventDrums;
};

}  // namespace morvel
