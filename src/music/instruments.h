// The instruments a part may be written for: name, family, sounding range,
// clefs and staves, written transposition, and the sound each MIDI and
// MusicXML player gives it. Program numbers and their sounds follow General
// MIDI Level 1's program list (1 to 128); sound ids are MusicXML 4.0's
// standard sounds (sounds.xml, e.g. "keyboard.piano", "brass.trumpet.bflat").
// Every plan and writer reads instruments here.
#pragma once

#include <span>
#include <string_view>

#include "music/music_score.h"

namespace morvel::music {

enum class InstrumentFamily {
  Keyboard,
  Mallets,
  Guitar,
  Bass,
  Strings,
  Brass,
  Woodwind,
  Voice,
  SynthLead,
  SynthPad,
  SynthEffects,
  Drums,
};

struct Instrument {
  std::string_view Id;         ///< "bass-guitar": how files and options name it
  std::string_view Name;       ///< "Bass Guitar"
  std::string_view ShortName;  ///< "B. Gtr.", on later systems
  InstrumentFamily Family = InstrumentFamily::Keyboard;
  /// The keys it sounds, as MIDI keys (middle C is 60), low to high.
  int LowestKey = 0;
  int HighestKey = 127;
  Clef UpperClef;
  int Staves = 1;  ///< 2: a grand staff, LowerClef below UpperClef
  Clef LowerClef;
  /// Semitones the part is written above its sound: +2 for a B-flat
  /// trumpet, +12 for a bass guitar, -12 for a piccolo.
  int Transposition = 0;
  /// General MIDI program, 1 to 128; a drum kit plays General MIDI's
  /// percussion channel, with its standard kit.
  int Program = 1;
  std::string_view Sound;  ///< MusicXML instrument-sound id

  bool operator==(const Instrument&) const = default;
};

/// Every instrument, keyboards first, each family together.
std::span<const Instrument> Instruments();

/// The instrument of id `id` (or of name `id`), in any letter case; null
/// when there is none.
const Instrument* FindInstrument(std::string_view id);

/// The instrument of id `id`; std::invalid_argument naming it when there
/// is none.
const Instrument& InstrumentWithId(std::string_view id);

/// What a part plays when nothing tells its instrument: the piano.
const Instrument& DefaultInstrument();

/// Whether `instrument` is a drum kit, written on a percussion staff.
bool IsKit(const Instrument& instrument);

/// Semitones a part for `instrument` is written above its sound: its whole
/// transposition when `transposed` (a player's part, a transposed score),
/// else only one of whole octaves, which every score keeps (a bass guitar
/// reads an octave above its sound in a concert score too).
int WrittenTransposition(const Instrument& instrument, bool transposed);

/// `instrument` as a part of the score names and sounds it, written
/// `transposition` semitones above its sound.
PartInstrument PartInstrumentOf(const Instrument& instrument,
                                int transposition);

/// The family's name, as a list shows it: "Synth Pad".
std::string_view FamilyName(InstrumentFamily family);

}  // namespace morvel::music
