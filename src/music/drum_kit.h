// The drum pieces a percussion part may strike: each one's General MIDI
// key, title and place on a five-line percussion staff, and which piece a
// note of the song strikes. Every writer and check reads drums here; each
// writer spells a piece in its own format's names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "music/music_score.h"
#include "song/pattern_row.h"

namespace morvel::music {

/// A piece of the kit, as the plan and the score name it.
enum class KitPiece : uint8_t {
  BassDrum,
  Snare,
  ClosedHiHat,
  OpenHiHat,
  CrashCymbal,
  RideCymbal,
  ChineseCymbal,
  SplashCymbal,
  HandClap,
  SideStick,
  LowTom,
  HighTom,
  HiMidTom,
  Maracas,
  Tambourine,
  Cowbell,
  HighConga,
  LowConga,
  HighBongo,
  LowBongo,
  HighWoodBlock,
  LowWoodBlock,
  Cabasa,
  ShortGuiro,
  Claves,
  OpenTriangle,
  HighTimbale,
  LowTimbale,
  HighAgogo,
  LowAgogo,
  MuteCuica,
  OpenCuica,
  Vibraslap,
  ShortWhistle,
  PedalHiHat,
  LowFloorTom,
  // Lines for sounds the kit has no piece for.
  Percussion1,
  Percussion2,
  Percussion3,
  Percussion4,
  Percussion5,
  Percussion6,
  Percussion7,
  Percussion8,
};

struct DrumPiece {
  KitPiece Piece = KitPiece::BassDrum;
  int Key = 0;             ///< General MIDI percussion key
  char DisplayStep = 'C';  ///< where the note head stands on the staff
  int DisplayOctave = 4;
  bool Cross = false;      ///< cymbals and the like: a cross for a note head
  std::string_view Title;  ///< "Closed Hi-Hat": as a legend names it
  /// A line for a sound the kit has no piece for: a triangle note head.
  bool Unknown = false;

  bool operator==(const DrumPiece&) const = default;
};

/// The kit's entry of `piece`.
const DrumPiece& DrumOf(KitPiece piece);

/// The piece an arrangement names: its title in any letter case, with or
/// without blanks, hyphens and a title's closing " 1" ("open hi-hat",
/// "Bass Drum"), or a drummer's short word for it ("kick", "snare",
/// "hi-hat", "crash", "ride", "clap"); none for any other name.
std::optional<KitPiece> KitPieceNamed(std::string_view name);

/// Every piece of the kit.
const std::vector<const DrumPiece*>& KitPieces();

/// Lines for sounds the kit has no piece for, in the order a kit takes
/// them: each a place of its own, a triangle head and a General MIDI key
/// that no piece of a drum kit plays.
const std::vector<const DrumPiece*>& UnknownDrums();

/// What a legend calls `piece` in `part`: the title of a piece of the kit,
/// the sound of a line without one.
std::string PieceTitle(const Part& part, const DrumPiece& piece);

/// The pieces of `part`, from the staff's top line down, as a legend
/// lists them.
std::vector<const DrumPiece*> LegendOrder(const Part& part);

/// The piece a note strikes when its instrument names none: the kick.
const DrumPiece& DefaultDrum();

/// The kit's entry of each instrument's piece ("0A" -> the snare's).
std::map<std::string, const DrumPiece*> PiecesOfInstruments(
    const std::map<std::string, KitPiece>& pieces);

/// The piece of a General MIDI percussion key, or of the key nearest in
/// sound that the kit has (an electric snare is a snare); null for a key
/// without one.
const DrumPiece* DrumOfKey(int key);

/// How a drum-machine instrument, whose pitches strike different pieces,
/// names the piece of one pitch in a map of pieces by instrument: "05:36"
/// for instrument "05" at pitch 36 (C-3).
std::string KitPitchName(std::string_view instrument, int pitch);

/// The piece that `cell` strikes, given the piece of each instrument, or
/// of each pitch of a drum machine's (KitPitchName); DefaultDrum for an
/// instrument without one.
const DrumPiece& StruckDrum(
    const std::map<std::string, const DrumPiece*>& drumOfInstrument,
    const NoteColumnCell& cell);

/// Whether a drummer plays `piece` with a foot (the kick); the hands play
/// the rest. A kit staff sets the feet in a voice of their own, stems down.
bool PlayedByFoot(const DrumPiece& piece);

/// The lines a drum hit of `lines` lines, `position` lines after a beat
/// boundary (or a bar line, or the song's start), is written for: a hit
/// sounds no longer than its beat, so it is never tied and rests fill the
/// rest. A beat is one 1/`beatType` note and 1/`lineValue` is a line.
int64_t HitLines(int64_t position, int64_t lines, int32_t lineValue,
                 int32_t beatType);

/// The lines a hit that HitLines gives `lines` lines is written for: the
/// first value of its spelling in `time` (dotted, against the beat), so
/// that no tie holds it where one value cannot (a triplet quarter and a
/// sixteenth, or an eighth and a sixteenth without dots); rests fill the
/// rest. `position` as for HitLines.
int64_t HitValueLines(int64_t position, int64_t lines, int32_t lineValue,
                      const TimeSignature& time, bool dotted, bool beatRhythm);

}  // namespace morvel::music
