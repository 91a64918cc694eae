// The readable plan: what the song itself says a readable score should show
// (title, composer, tempo, and per voice its names, clef, octave and drum
// staff), decided before the score is built. The run makes it; the score
// builder reads it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "music/drum_kit.h"
#include "music/music_score.h"
#include "song/track_shares.h"

namespace morvel {

struct ReadableVoice {
  int Track = 0;
  std::string Name;       ///< on the first system
  std::string ShortName;  ///< on later systems
  /// The names the part may be called by, in the order they are tried
  /// (the track's, its main instrument's); none: Name.
  std::vector<std::string> NameSources;
  /// The user chose Name, or ShortName, which are kept as they are.
  bool NameChosen = false, ShortNameChosen = false;
  music::Clef Clef;        ///< of the upper staff, or of the only one
  bool FixedClef = false;  ///< the user chose Clef: it holds throughout
  /// Notes far off the staff may go under octave brackets; not on the
  /// staff of an instrument that reads ledger lines in its own clef (a bass
  /// guitar) while its notes stay within the instrument's written range.
  bool Ottavas = true;
  /// The instrument's id (music/instruments.h); empty: none named.
  std::string Instrument;
  /// Semitones the voice is written above its sound, as its instrument
  /// reads (music::Instrument::Transposition), or 0 at sounding pitch.
  int Transposition = 0;
  /// The arrangement's choice of a written (true) or sounding pitch, for
  /// the score and the player's part alike; none: the converter's.
  std::optional<bool> Transposed;
  int OctaveOffset = 0;  ///< whole octaves the user moved the voice by
  /// Two staves: the key (as LowestKey) near which the hands part, each
  /// chord as they play it (music/hand_split.h), and the lower staff's
  /// clef; 0: one staff.
  int SplitKey = 0;
  music::Clef LowerClef{music::ClefSign::F, 4, 0};
  bool Drums = false;
  /// The further tracks that share this voice's staff: a kit's, or the
  /// pitched tracks of one player's part.
  std::vector<int> KitTracks;
  /// Tracks whose notes the voice shares with another staff: a pitched
  /// voice's drum instruments, left to a kit, and the kit's share of them.
  TrackShares Shares;
  /// Drum piece of each instrument the voice plays ("0A" -> the snare),
  /// or of each pitch of a drum machine ("0B:36" -> the bass drum).
  std::map<std::string, music::KitPiece> DrumOfInstrument;
  /// Drums: for each key of DrumOfInstrument that strikes a line without a
  /// piece, the sound it plays (a sample's name), which names the line.
  std::map<std::string, std::string> DrumSounds;
  /// The voice's dynamic marks and accents (a kit's, of all its tracks).
  music::DynamicsPlan Dynamics;
  /// The mixer's level of the voice's track over the played song (see
  /// music::Part::Level).
  std::vector<LevelSpan> Level;
  std::vector<music::LevelHairpin> LevelHairpins;
  /// Drums, while kits are being formed: each sounding row's loudest level,
  /// for the dynamics of the kit the voice ends up in.
  std::vector<music::NoteLevel> Levels;
  /// The lowest and highest MIDI key the voice's cells name, before
  /// OctaveOffset; none when LowestKey > HighestKey.
  int LowestKey = 0, HighestKey = -1;

  bool operator==(const ReadableVoice&) const = default;
};

struct ReadablePlan {
  std::string Title;
  std::string Composer;  ///< empty: none
  /// A plan of one player's part: the instrument its header names.
  std::string Instrument;
  /// Exact; the beat is one denominator.
  std::optional<double> BeatsPerMinute;
  /// Where the song's tempo or lines per beat change, as the tempo of the
  /// score's beat; none without BeatsPerMinute.
  std::vector<music::LineTempo> TempoChanges;
  /// Where pattern breaks end bars early (see music::Rhythm::BarCuts).
  std::vector<int64_t> BarCuts;
  /// How the song's lines map onto the score's time where its lines per
  /// beat change and a line changes its note value; none: a line keeps
  /// one value, and the tempo changes show the lines per beat.
  std::optional<music::LineGrid> Grid;
  /// Rehearsal marks at the song's sections.
  std::vector<music::RehearsalMark> Rehearsals;
  /// Passages the song plays again at once, note for note on every voice.
  std::vector<music::RepeatSpan> Repeats;
  /// The song's groove in percent (see music::Score::Swing).
  int32_t Swing = 0;
  std::vector<ReadableVoice> Voices;  ///< the model's that play, in order
  bool BeatRhythm = true;             ///< durations spelled against the beat
  /// The key the notes fit best, when the user chose none.
  std::optional<music::Key> Key;
  /// Black keys spelled as the key does, when the user chose neither
  /// sharps nor flats.
  bool SpellByKey = false;
  /// Chord symbols a part or lead sheet shows over its staff, named from
  /// the whole score's harmony, which its own notes alone would not give;
  /// none: as the request says.
  std::vector<music::ScoreChord> Chords;
  /// The plan of a lead sheet (see music::Score::LeadSheet).
  bool LeadSheet = false;
};

}  // namespace morvel
