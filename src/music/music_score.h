// The music model: a score as a musician reads it, between the song's timed
// events and the writers. Plain data; the score builder fills it with every
// musical decision made (bars, note values, ties, clefs, octave brackets,
// drum pieces), and writers only render it. A score's head is built whole;
// its measures are handed over one at a time, so that a writer streams a
// part of any length without holding it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "music/chord_naming.h"
#include "music/dynamics.h"
#include "music/event_values.h"
#include "music/level_dynamics.h"
#include "music/line_grid.h"
#include "music/rehearsal_marks.h"
#include "song/track_shares.h"
#include "song/volume_automation.h"

namespace morvel::music {

struct DrumPiece;  // music/drum_kit.h

/// An exact length as a fraction of a whole note.
struct Fraction {
  int64_t Numerator = 0;
  int64_t Denominator = 1;

  bool operator==(const Fraction&) const = default;
};

/// A written pitch: step 0 to 6 (C to B), alteration in semitones, octave
/// in scientific numbering (middle C is C4).
struct Pitch {
  int32_t Step = 0;
  int32_t Alter = 0;
  int32_t Octave = 4;

  bool operator==(const Pitch&) const = default;
};

/// The octaves MusicXML writes a pitch in (middle C is C4).
inline constexpr int32_t kMusicXmlLowestOctave = 0;
inline constexpr int32_t kMusicXmlHighestOctave = 9;

/// One note head: a pitch, or on a percussion staff the drum piece struck.
struct Note {
  Pitch Sound;
  const DrumPiece* Drum = nullptr;
  /// In a chord tied to the next: this note stops here while the others
  /// go on.
  bool Ends = false;

  bool operator==(const Note&) const = default;
};

/// What the tracker does to a note while it sounds, as the page shows it.
struct Playing {
  /// A glissando line starts at the note, to the next one, which glides
  /// from it; and one ends at the note.
  bool GlissandoStarts = false;
  bool GlissandoEnds = false;
  /// Struck again and again: tremolo strokes of this note value (32: of
  /// thirty-seconds); 0: none.
  int32_t Tremolo = 0;
  bool Staccato = false;  ///< cut short after a few ticks
  /// The pitch slides away from the note: up (1) or down (-1); 0: not.
  int32_t Bend = 0;
  bool Vibrato = false;
  bool Reversed = false;  ///< the sample plays backwards
  bool Arpeggio = false;  ///< cycles through the note and two above it

  bool operator==(const Playing&) const = default;
};

/// A note, chord or rest within one measure.
struct Event {
  std::vector<Note> Notes;  ///< none: a rest
  Fraction Length;
  /// Length as written: values tied together, or for a rest standing side
  /// by side; a zero length has none.
  EventValues Values;
  bool TiedIn = false;   ///< continues the event before the bar line
  bool TiedOut = false;  ///< goes on over the next bar line
  /// An octave bracket starts with this event: octaves, -2 to 2 (1 is 8va,
  /// 0 ends the one before).
  std::optional<int32_t> Ottava;
  /// A dynamic mark at the event, and an accent on it.
  std::optional<Dynamic> Mark;
  bool Accent = false;
  /// A hairpin starts at the event (after its mark), and one open ends at
  /// it (before its mark).
  std::optional<Wedge> WedgeStarts;
  bool WedgeEnds = false;
  /// The hairpin starting here fades to silence: al niente.
  bool Niente = false;
  Playing Plays;
  /// How hard the notes sound, 1 to 127; 0: as the player's default.
  int32_t Velocity = 0;
  /// A rest of a staff's further voice: it keeps the voice's time unseen,
  /// as engravers leave out the rests of a voice that enters for a while.
  bool Hidden = false;
  /// A short note written staccato at twice the length it sounds: it
  /// plays the first half of Length, and the rest of it is silent.
  bool Staccato = false;

  bool operator==(const Event&) const = default;
};

/// The events of one voice within a measure; none: the voice is silent
/// there and nothing is written for it.
using VoiceEvents = std::vector<Event>;

struct TimeSignature {
  int32_t Beats = 4;
  int32_t BeatType = 4;

  bool operator==(const TimeSignature&) const = default;
};

struct Tempo {
  int32_t BeatBase = 4;  ///< the beat's note value, 1/BeatBase
  /// Beats a minute, exact: a mark may show it rounded, the music plays it.
  double PerMinute = 120;
  bool Shown = true;  ///< a metronome mark; else it only sets playback
  /// Shown as a fermata over its moment in place of a metronome mark: a
  /// tempo that slows for a beat or less.
  bool Fermata = false;

  bool operator==(const Tempo&) const = default;
};

/// A change of tempo within a measure, `At` from its start.
struct TempoMark {
  Fraction At;
  Tempo Speed;

  bool operator==(const TempoMark&) const = default;
};

enum class ClefSign { G, F, C, Percussion };

struct Clef {
  ClefSign Sign = ClefSign::G;
  int32_t Line = 2;          ///< staff line the sign stands on, from below
  int32_t OctaveChange = 0;  ///< octaves the notes sound above the written

  bool operator==(const Clef&) const = default;
};

/// The clef and octave bracket (octaves, 1 is 8va) a staff's bar from
/// line `Start` is written in.
struct BarRegister {
  int64_t Start = 0;
  Clef In;
  int32_t Ottava = 0;

  bool operator==(const BarRegister&) const = default;
};

/// The written key near which a grand staff's hands part from the bar of
/// line `Start` on.
struct BarSplit {
  int64_t Start = 0;
  int32_t Key = 60;

  bool operator==(const BarSplit&) const = default;
};

struct Measure {
  int32_t Number = 1;
  /// A part's voices, the same number in each of its measures (none in a
  /// whole-bar rest): Part::StaffVoices for each staff, the upper staff's
  /// first. Of two on a staff, the first takes stems up and the second
  /// stems down (a drum kit's hands and feet, or two note columns).
  std::vector<VoiceEvents> Voices;
  bool WholeRest = false;  ///< silent throughout: one whole-bar rest
  bool Last = false;       ///< the part's last measure
  /// The meter changes with this measure: a bar that a pattern break cuts
  /// short, or the first full one after it.
  std::optional<TimeSignature> Time;
  /// The tempo changes within this measure. Every part's measure holds
  /// them, so that each staff breaks its simile marks and rest runs there
  /// alike; a score shows them above its first part only.
  std::vector<TempoMark> Tempos;
  /// A rehearsal mark at the measure's start, held as the tempo changes
  /// are; empty: none.
  std::string Rehearsal;
  /// The measure repeats bars before it note for note, with no tie,
  /// bracket or mark of its own, and is shown as a simile mark: 1, the bar
  /// before it; 2 or 4, with the measures beside it, the group of as many
  /// bars before them (one mark over the group). 0: written out. Its
  /// voices still hold the notes, for playback.
  int32_t Simile = 0;
  /// The first of a group of 2 or 4 written bars that simile marks of as
  /// many bars may follow: a writer holds the group until it sees the
  /// marks. 0: none.
  int32_t SimileGroup = 0;
  /// Repeat signs, for a passage the whole score plays several times and
  /// shows once: on its first measure (after the forward repeat sign) and
  /// on its last (before the backward one), how often it plays; 0: none.
  /// The later plays are not handed on.
  int32_t RepeatStart = 0;
  int32_t RepeatEnd = 0;
  /// The clef of a one-staff part changes at the measure's start.
  std::optional<Clef> ClefChange;

  bool operator==(const Measure&) const = default;
};

/// A key signature by its tonic and mode ("fis minor": step 3, alter 1).
struct Key {
  int32_t TonicStep = 0;
  int32_t TonicAlter = 0;
  bool Major = true;

  bool operator==(const Key&) const = default;
};

enum class PartGroup { None, Brace, Bracket };

/// What a part is played on, as both writers name and sound it.
struct PartInstrument {
  std::string Id;       ///< "bass-guitar"; empty: none named
  std::string Name;     ///< "Bass Guitar"
  int32_t Program = 1;  ///< General MIDI program, 1 to 128
  std::string Sound;    ///< MusicXML instrument-sound id
  /// Semitones the part is written above its sound: +12 for a bass guitar
  /// (an octave), +2 for a B-flat trumpet; 0: at sounding pitch.
  int32_t Transposition = 0;

  bool operator==(const PartInstrument&) const = default;
};

/// Whole octaves of a transposition, rounded down (-2 is -1 octave and 10
/// semitones).
constexpr int32_t TranspositionOctaves(int32_t transposition) {
  return transposition >= 0 ? transposition / 12 : -((11 - transposition) / 12);
}

/// What is left of a transposition, 0 to 11, once its octaves are taken.
constexpr int32_t TranspositionSemitones(int32_t transposition) {
  return transposition - 12 * TranspositionOctaves(transposition);
}

struct Part {
  int Track = 0;  ///< the song's track, 1 to 16
  std::string Name;
  std::string ShortName;  ///< on later systems; empty: none
  bool NameShown = true;
  PartInstrument Plays;
  /// The key a transposing part is written in; none: the score's.
  std::optional<Key> OwnKey;
  bool Percussion = false;
  /// The further tracks the part plays on its staff: a kit of several
  /// tracks, or a player's pitched tracks, their notes as further columns.
  std::vector<int> KitTracks;
  /// Tracks whose notes the part shares with another: of those named, it
  /// plays the notes of the instruments its share takes.
  TrackShares Shares;
  /// Percussion: the hits are written in two voices, hands and feet.
  bool HandsAndFeet = false;
  Clef StartClef;
  /// Percussion: the pieces the part may strike, by name, for the
  /// instrument list.
  std::vector<const DrumPiece*> Drums;
  /// Percussion: the piece each of the song's instruments ("0A") strikes.
  std::map<std::string, const DrumPiece*> DrumOfInstrument;
  /// Percussion: a legend's name for a line the kit has no piece for (its
  /// sample's name), by the piece.
  std::map<const DrumPiece*, std::string> DrumTitles;
  /// Pitched: a part on two staves, as a piano's: the hands part near
  /// SplitKey (a song key, MIDI key of the note cell, C-4 is 60), each row's
  /// chord as they play it (music/hand_split.h); the left hand's notes go
  /// on the lower staff, in LowerClef, as the measures' second voice. 0:
  /// one staff.
  int32_t SplitKey = 0;
  Clef LowerClef;
  /// Two staves: where the hands part in each bar that holds notes, as a
  /// written key (middle C, 60, at SplitKey); a bar not named parts as the
  /// one before it, the first at 60.
  std::vector<BarSplit> BarSplits;
  /// Pitched: voices on each staff. With more than one, each note lasts as
  /// long as its note column sounds it, and notes that overlap with other
  /// starts stand in voices of their own.
  int32_t StaffVoices = 1;
  /// Pitched: octaves every note is written above the song's own octave.
  int32_t OctaveShift = 0;
  bool Ottavas = false;  ///< notes far off the staff go under brackets
  /// With Ottavas: the clef and bracket of each staff's bars that hold
  /// notes, by staff; a bar not named keeps those before it.
  std::vector<std::vector<BarRegister>> Registers;
  /// Pitched: dynamic marks and accents by the line (from the song's start)
  /// of the notes they stand at; with marks, each note sounds at its level.
  DynamicsPlan Dynamics;
  /// The mixer's level of the part's track (and the master's) over the
  /// played song; each note sounds at it, with its own. None: as written.
  std::vector<LevelSpan> Level;
  /// Hairpins where the level moves, in line order, on the first voice.
  std::vector<LevelHairpin> LevelHairpins;

  bool operator==(const Part&) const = default;
};

/// Staves of a pitched part split at `splitKey`: two, or one for 0.
constexpr int32_t StavesOfSplit(int32_t splitKey) {
  return splitKey != 0 ? 2 : 1;
}

/// Staves `part` is written on.
inline int32_t StaffCount(const Part& part) {
  return StavesOfSplit(part.SplitKey);
}

/// Whether `part` is written on two staves, as a piano part.
inline bool OnTwoStaves(const Part& part) { return StaffCount(part) == 2; }

/// How the builder spells time: the grid of pattern lines and the rules the
/// durations follow. Where a grid maps the song's lines onto finer units,
/// "line" means a unit: line value, lines per bar and bar cuts count units.
struct Rhythm {
  int32_t LineValue = 16;  ///< one pattern line is 1/LineValue
  int32_t LinesPerBar = 16;
  /// How the lines the song's events come in map onto the lines above;
  /// no sections: one to one.
  LineGrid Grid;
  bool Dotted = true;       ///< dotted values where they fit
  bool Ties = true;         ///< notes tied over bar lines, else cut
  bool BeatRhythm = false;  ///< values spelled against the beat
  bool WholeBarRests = false;
  /// Short notes that rests follow written as staccato notes (see
  /// short_notes.h).
  bool ShortNotes = false;
  bool Sharps = true;  ///< black keys as sharps, else as flats
  /// Black keys as the key signature spells them, in place of Sharps.
  bool SpellByKey = false;
  /// Lines (from the song's start) where a pattern break ends a bar early
  /// and the bars begin again, in ascending order.
  std::vector<int64_t> BarCuts;
  /// The lines a drum hit `position` lines into its bar, `lines` before
  /// its hand's next, is written for, with a line of 1/`lineValue` and a
  /// beat of 1/`beatType`; none: HitLines. Another rule only where a test
  /// hands the builder a wrong one, which verification must catch.
  int64_t (*HitReach)(int64_t position, int64_t lines, int32_t lineValue,
                      int32_t beatType) = nullptr;
};

/// A passage of whole bars that the whole score plays `Times` times over,
/// note for note, from `Line` (a bar line, counted from the song's start);
/// `Lines` is one play's length.
struct RepeatSpan {
  int64_t Line = 0;
  int64_t Lines = 0;
  int32_t Times = 2;

  bool operator==(const RepeatSpan&) const = default;
};

/// A chord symbol from a point of the written score on.
struct ScoreChord {
  /// From the score's start in whole notes, counting the written measures.
  Fraction At;
  int32_t Measure = 1;  ///< the measure's number
  Fraction Offset;      ///< from the measure's start
  ChordSymbol Chord;

  bool operator==(const ScoreChord&) const = default;
};

/// A tempo from a line on, counted from the song's start.
struct LineTempo {
  int64_t Line = 0;
  Tempo Speed;
};

struct Score {
  std::string Title;     ///< empty: none
  std::string Composer;  ///< empty: none
  /// A player's part, a score of its own: the player's instrument, named
  /// in the header in place of on the staff. Empty: a full score.
  std::string Instrument;
  TimeSignature Time;
  Key KeySignature;
  std::optional<Tempo> StartTempo;
  /// The tempo's changes after the start, in line order.
  std::vector<LineTempo> TempoChanges;
  /// Rehearsal marks, in line order.
  std::vector<RehearsalMark> Rehearsals;
  PartGroup Group = PartGroup::None;
  bool FinalBarLine = false;
  bool IndentFirstSystem = false;  ///< the first system starts indented
  /// A bar that repeats the one before it on a staff is a simile mark.
  bool SimileMarks = false;
  /// Passages written once between repeat signs, in line order, apart.
  std::vector<RepeatSpan> Repeats;
  Rhythm Timing;
  std::vector<Part> Parts;
  /// Chord symbols above the top staff, in order; none: not shown.
  std::vector<ScoreChord> Chords;
  /// The song's groove, in percent of a line that every second line is
  /// played late by: a swing text at the start; 0: straight.
  int32_t Swing = 0;
  /// A lead sheet: a player's part of the melody that every player reads
  /// its chords from.
  bool LeadSheet = false;
};

/// The key `part` of `score` is written in.
inline const Key& KeyOf(const Score& score, const Part& part) {
  return part.OwnKey ? *part.OwnKey : score.KeySignature;
}

/// Takes the measures of a part one at a time, in order; each is the
/// sink's to keep.
using MeasureSink = std::function<void(Measure&&)>;

/// Hands the measures of `score.Parts[part]` to a sink: the measures of a
/// score stream from their builder to a writer, part after part.
using PartMeasures = std::function<void(size_t part, const MeasureSink&)>;

}  // namespace morvel::music
