// The score builder's own parts, shared by its files and by nothing else:
// the state of a part being built (its voices' bars, the measures held
// back for simile marks, the marks and brackets in force) and the steps
// that fill it. Each kind of part is walked by a file of its own
// (row_measures, column_measures, kit_measures); all of them add notes
// and rests through part_events, which closes bars through part_bars.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "core/statistics.h"
#include "music/bar_grid.h"
#include "music/clef.h"
#include "music/music_score.h"
#include "music/note_values.h"
#include "song/note_effects.h"
#include "song/pattern_row.h"
#include "song/song_reading.h"

namespace morvel::music::building {

// One voice of the part being built: the bar it fills and, in a part of
// several voices, the bars it closed that wait for the other voices'.
struct Lane {
  // A further voice of a staff takes part only from its first note on;
  // until then its measures are silent.
  bool Used = true;
  std::vector<Event> Bar;
  int32_t Position = 0;
  int64_t BarLines = 0;  // the length of the bar it fills
  int64_t BarStart = 0;  // and its first line
  bool HasSound = false;
  int64_t Rest = 0;  // lines of rest not yet written (AddRest)
  std::deque<std::pair<VoiceEvents, bool>> Closed;  // and whether it sounds
  // The first voice of a staff holds the staff's octave brackets:
  // What the words over the last note said (vib., rev., arp.): a run of
  // notes played so takes them once, at its start.
  bool Vibrato = false, Reversed = false, Arpeggio = false;
  int32_t Ottava = 0;       // the bracket in force
  size_t NextRegister = 0;  // the first of the staff's registers not reached
};

// Where the part being built stands: its voices' bars and the closed
// measure held back until the next shows whether it is the last.
struct PartBuild {
  const Score& Of;
  const music::Part& Part;  // the part being built
  bool First = false;
  ConversionStatistics& Statistics;
  const MeasureSink& Sink;
  std::vector<Lane> Lanes;  // the voices of each staff, upper staff first
  size_t StaffVoices = 1;
  std::optional<Measure> Pending;
  // Measures handed on from Pending but held six more, for a four-bar
  // simile mark to compare with and to mark the group it repeats.
  std::deque<Measure> Older;
  int32_t Measures = 0;
  int64_t HeldStart = 0;   // the first line of the next measure held
  int64_t MeterLines = 0;  // the length of the bars the meter in force counts
  size_t NextTempo = 0;    // the first of the score's tempo changes not held
  // The first of the score's rehearsal marks not held.
  size_t NextRehearsal = 0;
  int32_t Similes = 0;  // simile marks right before the held measure
  // The first bar of the group the latest two- or four-bar marks repeat,
  // and how many marks repeat it so far.
  int32_t GroupStart = 0;
  int32_t GroupRepeats = 0;
  // The lines whose dynamic mark is written: once, in the first voice
  // that begins a note there.
  std::set<int64_t> Marked;
  // The first of the score's repeats not yet played through.
  size_t NextRepeat = 0;
  // The upper staff's clef in force, and the change the next measure held
  // starts with.
  Clef ClefInForce;
  std::optional<Clef> NewClef;
  // The voice whose hairpin is open, and the line it ends at.
  const Lane* WedgeLane = nullptr;
  int64_t WedgeEnd = 0;
  GridSpeller Values{Of.Time, Of.Timing.LineValue, Of.Timing.Dotted,
                     Of.Timing.BeatRhythm};
  // How the song's effects read (see TakeSong); none are read for a score
  // of the song as written rather than as it plays.
  bool Effects = false;
  CommandCodes Codes = CommandCodes::Letters;
  int32_t TicksPerLine = 12;
  // The first of the part's level hairpins not yet started, and whether
  // the one open ends with its note (LevelHairpin::Held).
  size_t NextLevelHairpin = 0;
  bool WedgeHeld = false;
};

// How the notes being added sound: their level (0 to kFullVolume), and
// what the song does to them while they sound.
struct Loudness {
  int32_t Volume = kFullVolume;
  Playing Plays;
};

// Where the bars stand and how they are held (part_bars.cpp).

/// The bar of the score's grid that holds `line`.
BarSpan BarOf(const Score& score, int64_t line);
/// A part of `voices` voices of `score`, at its start.
PartBuild StartPart(const Score& score, size_t part,
                    ConversionStatistics& statistics, const MeasureSink& sink,
                    size_t voices);
/// Whether `line` is in a later play of one of `score`'s repeats.
bool LaterPlayAt(const Score& score, int64_t line);
/// Closes the bar `lane` fills; `ended`: up to its end.
void CloseBar(PartBuild& build, Lane& lane, bool ended);
/// Ends the part, handing on every measure still held.
void FinishPart(PartBuild& build);

// Simile marks (simile_marks.cpp).

/// Whether a simile mark held back may stay one: no bracket was started in
/// it since it was marked.
bool StaysSimile(const Measure& measure);
/// Marks `measure` as a simile mark where it repeats what came before.
void MarkSimiles(PartBuild& build, Measure& measure);

// Octave brackets and clef changes (octave_brackets.cpp).

/// Starts or ends a bracket, or changes the clef, with the closed bar `bar`
/// as the staff's registers plan; `first`: the staff's first voice.
void BracketBar(PartBuild& build, size_t first, std::vector<VoiceEvents>& bar);

// Notes and rests (part_events.cpp).

/// The tracks a part's staff plays: its own, then the further ones.
std::vector<int> StaffTracks(const Part& part);
/// The note of sounding cell `cell` as `part` of `score` writes it.
Note SpellCell(const Score& score, const Part& part,
               const NoteColumnCell& cell);
/// The notes of the sounding cells of `cells`, in order.
std::vector<Note> SpellNotes(const PartBuild& build,
                             std::span<const NoteColumnCell> cells);
/// Adds notes (none: a rest) of `lines` lines to `lane`, split and tied at
/// the bar lines they cross.
void AddNotes(PartBuild& build, Lane& lane, std::vector<Note> notes,
              int64_t lines, const Loudness& loudness = {}, bool tiedIn = false,
              bool tiedOut = false);
/// Adds a rest, joined with the rests around it within its bar.
void AddRest(PartBuild& build, Lane& lane, int64_t lines);
/// Writes the rest `lane` holds back.
void FlushRest(PartBuild& build, Lane& lane);
/// The loudest of the sounding cells of `cells`.
Loudness LoudnessOf(std::span<const NoteColumnCell> cells);
/// The key (as NoteColumnCell::Key) below which the sounding cells of the
/// row `cells` go on the lower staff of `part`, its hands parting near the
/// written key `split`, as they play the row's chord (music/hand_split.h);
/// a part on one staff has none below it.
int32_t LowerStaffBelow(std::span<const NoteColumnCell> cells, const Part& part,
                        int32_t split);
/// Where the hands of `part` part at `line`: the written key of the last of
/// its BarSplits from `next` on that starts by `line`, 60 before the first;
/// `next` moves on with it (lines come in order).
int32_t BarSplitAt(const Part& part, int64_t line, size_t& next);
/// Counts the cells whose delays were rounded onto the grid's steps.
void CountRounding(ConversionStatistics& statistics,
                   std::span<const NoteColumnCell> cells, int32_t steps);

// What the song does to the notes (note_playing.cpp).

/// Takes the generation of command codes and the ticks of a line from the
/// song `model` plays.
void TakeSong(PartBuild& build, const SongReading& model);
/// Takes what the song does to sounding cell `cell` of line `line` (the
/// line's effect columns `effects`) into `loudness`, and counts it.
void TakeEffects(PartBuild& build, Loudness& loudness,
                 const NoteColumnCell& cell,
                 std::span<const EffectCommand> effects, int64_t line);
/// The marks of a piece of notes with `plays`: a tie brings it in
/// (`tiedIn`), or ties it on (`tiedOut`). Every piece keeps its tremolo;
/// the rest stand on the first.
Playing PieceMarks(const Playing& plays, bool tiedIn);
/// Leaves out of `plays` the words that the notes before it on `lane`
/// already said, and keeps what they say now.
void SayWordsOnce(Lane& lane, Playing& plays);
/// The last event written to `lane` that is still held; none when it was
/// handed on.
Event* LastEventOf(PartBuild& build, Lane& lane);
/// Starts the glissando that `event` of `lane` glides in on at the note
/// sounding before it, where that is still held; else the event takes
/// none.
void StartGlissando(PartBuild& build, Lane& lane, Event& event);
/// Starts the part's level hairpin that `event` (of the first voice, at
/// `line`) is the first event of, when no hairpin is open.
void StartLevelHairpin(PartBuild& build, Lane& lane, Event& event, int64_t line,
                       bool tiedOut);
/// The velocity of notes at `volume` on line `line`, under the part's
/// mixer level.
int32_t VelocityAt(const PartBuild& build, int32_t volume, int64_t line);

// The walks of each kind of part.

void BuildRowMeasures(const SongReading& model, const Score& score, size_t part,
                      ConversionStatistics& statistics,
                      const MeasureSink& sink);
void BuildColumnMeasures(const SongReading& model, const Score& score,
                         size_t part, ConversionStatistics& statistics,
                         const MeasureSink& sink);
void BuildKitMeasures(const SongReading& model, const Score& score, size_t part,
                      ConversionStatistics& statistics,
                      const MeasureSink& sink);

}  // namespace morvel::music::building
