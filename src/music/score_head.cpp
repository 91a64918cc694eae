#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/choices.h"
#include "music/bar_grid.h"
#include "music/clef.h"
#include "music/drum_kit.h"
#include "music/hand_split.h"
#include "music/instruments.h"
#include "music/key_signature.h"
#include "music/score_build.h"
#include "music/score_builder.h"
#include "music/staff_register.h"
#include "song/note_cell.h"

namespace morvel::music {
namespace {

using namespace building;

// The default form's MIDI plays 160 quarter notes a minute, as the default
// LilyPond score's does.
constexpr int32_t kDefaultQuarterTempo = 160;

// Voices a staff of a readable pitched part may take for its note columns:
// as many as notation programs set apart by their stems and shifts. A note
// that would need another is cut short where the next starts.
constexpr int32_t kColumnVoices = 4;

// "0 to 9".
std::string OctaveRangeText() {
  return std::to_string(kMusicXmlLowestOctave) + " to " +
         std::to_string(kMusicXmlHighestOctave);
}

// 7 × octave + step of a written pitch.
int32_t StepOf(const Pitch& pitch) { return 7 * pitch.Octave + pitch.Step; }

// Octaves a pitched part is written above the song's: the plan's offset, or
// where LilyPond's relative start places the first note; moved as a whole
// into MusicXML's octaves when asked and needed (a note says so).
int32_t PartOctaveShift(const SongReading& model, const Part& part,
                        const ReadableVoice* planned, int32_t startOctaves,
                        bool fit, bool sharps,
                        std::vector<std::string>& notes) {
  if (planned != nullptr) {
    if (!fit) return planned->OctaveOffset;
    // The plan's keys settle it without another walk when they fit with an
    // octave to spare: a written octave is the key's, or one more for B#
    // spelled as C.
    if (planned->LowestKey <= planned->HighestKey) {
      const int low = planned->LowestKey / 12 - 1 + planned->OctaveOffset;
      const int high = planned->HighestKey / 12 + planned->OctaveOffset;
      if (low >= kMusicXmlLowestOctave && high <= kMusicXmlHighestOctave)
        return planned->OctaveOffset;
    }
  }
  std::optional<int32_t> shift;
  int32_t low = kMusicXmlHighestOctave, high = kMusicXmlLowestOctave;
  for (const int track : StaffTracks(part))
    WalkTrackCellsOf(model, track, [&](const NoteEvent& event) {
      for (const NoteColumnCell& cell : event.Cells) {
        if (!cell.Sounds()) continue;
        const int32_t step = StepNumber(cell.Note, sharps);
        // LilyPond's relative start places the first note within a fourth
        // of its c: c to f stay in its octave, g, a and b fall below it.
        if (!shift)
          shift = planned != nullptr
                      ? planned->OctaveOffset
                      : startOctaves - (step % 7 <= 3 ? 0 : 1) - step / 7;
        low = std::min(low, step / 7);
        high = std::max(high, step / 7);
      }
    });
  if (!shift) return 0;
  if (!fit) return *shift;
  low += *shift;
  high += *shift;
  if (low >= kMusicXmlLowestOctave && high <= kMusicXmlHighestOctave)
    return *shift;
  const std::string voice =
      VoiceName(part.Track) + " (track " + std::to_string(part.Track) + ")";
  if (high - low > kMusicXmlHighestOctave - kMusicXmlLowestOctave)
    throw std::runtime_error(voice + " spans " +
                             std::to_string(high - low + 1) +
                             " octaves, more than MusicXML's octaves " +
                             OctaveRangeText() + " hold");
  const int32_t moved = low < kMusicXmlLowestOctave
                            ? kMusicXmlLowestOctave - low
                            : kMusicXmlHighestOctave - high;
  notes.push_back(voice + " is written " + std::to_string(std::abs(moved)) +
                  (std::abs(moved) == 1 ? " octave " : " octaves ") +
                  (moved > 0 ? "higher" : "lower") +
                  ": MusicXML holds octaves " + OctaveRangeText() + " only");
  return *shift + moved;
}

Part PlannedPart(const ReadableVoice& voice) {
  Part part;
  part.Track = voice.Track;
  part.Name = voice.Name;
  part.ShortName = voice.ShortName;
  if (const Instrument* plays = FindInstrument(voice.Instrument))
    part.Plays = PartInstrumentOf(*plays, voice.Transposition);
  part.Percussion = voice.Drums;
  part.StartClef = voice.Drums ? kPercussionClef : voice.Clef;
  if (!voice.Drums && voice.SplitKey != 0) {
    part.SplitKey = voice.SplitKey;
    part.LowerClef = voice.LowerClef;
  }
  part.Ottavas = !voice.Drums && voice.Ottavas;
  part.KitTracks = voice.KitTracks;
  part.Shares = voice.Shares;
  part.Dynamics = voice.Dynamics;
  part.Level = voice.Level;
  part.LevelHairpins = voice.LevelHairpins;
  if (!voice.Drums) part.StaffVoices = kColumnVoices;
  if (voice.Drums) {
    part.DrumOfInstrument = PiecesOfInstruments(voice.DrumOfInstrument);
    // The kick stands in for any instrument without a piece of its own;
    // the pieces in the kit's order.
    std::set<KitPiece> pieces = {DefaultDrum().Piece};
    for (const auto& [instrument, drum] : part.DrumOfInstrument)
      pieces.insert(drum->Piece);
    for (const KitPiece piece : pieces) part.Drums.push_back(&DrumOf(piece));
    for (const auto& [instrument, sound] : voice.DrumSounds)
      if (const auto drum = part.DrumOfInstrument.find(instrument);
          drum != part.DrumOfInstrument.end())
        part.DrumTitles.emplace(drum->second, sound);
    part.HandsAndFeet = std::any_of(
        part.Drums.begin(), part.Drums.end(),
        [](const DrumPiece* piece) { return !PlayedByFoot(*piece); });
  }
  return part;
}

// The marks of `dynamics` at the units their lines start at.
DynamicsPlan OnGrid(const LineGrid& grid, const DynamicsPlan& dynamics) {
  DynamicsPlan units;
  for (const auto& [line, mark] : dynamics.Marks)
    units.Marks.emplace(UnitAt(grid, line), mark);
  for (const int64_t line : dynamics.Accents)
    units.Accents.insert(UnitAt(grid, line));
  for (const auto& [line, hairpin] : dynamics.Hairpins)
    units.Hairpins.emplace(
        UnitAt(grid, line),
        Hairpin{UnitAt(grid, hairpin.End), hairpin.Shape, hairpin.Niente});
  return units;
}

// The mixer's level `level` at the units its lines start at.
std::vector<LevelSpan> OnGrid(const LineGrid& grid,
                              std::vector<LevelSpan> level) {
  for (LevelSpan& span : level) {
    span.Start = UnitAt(grid, span.Start);
    span.End = UnitAt(grid, span.End);
  }
  return level;
}

// The most bars with heads a staff's registers are planned for.
constexpr size_t kMostPlannedBars = 4096;

// A bar's rows on a grand staff, held until the bar ends: each row's
// written keys, ascending, and their steps. Kept from bar to bar, so that
// the walk allocates only while a bar holds more than those before it.
struct HeldRows {
  BarChords Chords;
  std::vector<int32_t> Steps;
  std::vector<std::pair<int, int32_t>> Row;  // the row being taken
};

// Plans where the hands part in the bar of `start` (number `number`) that
// `rows` hold, and takes its heads into each staff's `bars`; false when a
// staff has kMostPlannedBars bars already.
bool PartHands(HeldRows& rows, int64_t start, int64_t number, Part& part,
               std::vector<std::vector<BarSteps>>& bars) {
  const BarChords& chords = rows.Chords;
  if (chords.Ends.empty()) return true;
  const int32_t split = BarSplitKey(chords, kHandsPart);
  if (split !=
      (part.BarSplits.empty() ? kHandsPart : part.BarSplits.back().Key))
    part.BarSplits.push_back({start, split});
  size_t begin = 0;
  for (const size_t end : chords.Ends) {
    const int below = LeftHandBelow(
        std::span<const int>(chords.Keys.data() + begin, end - begin), split);
    for (size_t at = begin; at < end; ++at) {
      std::vector<BarSteps>& staff = bars[chords.Keys[at] < below ? 1 : 0];
      if (staff.empty() || staff.back().Start != start) {
        if (staff.size() == kMostPlannedBars) return false;
        staff.push_back({start, number});
      }
      AddHead(staff.back(), rows.Steps[at]);
    }
    begin = end;
  }
  rows.Chords.Keys.clear();
  rows.Chords.Ends.clear();
  rows.Steps.clear();
  return true;
}

// Takes the sounding cells of `row` into `rows`, as written keys.
void HoldRow(const Score& score, const Part& part, const PatternRow& row,
             HeldRows& rows) {
  rows.Row.clear();
  for (const NoteColumnCell& cell : row.Cells)
    if (cell.Sounds())
      rows.Row.push_back({cell.Key + 12 + kHandsPart - part.SplitKey,
                          StepOf(SpellCell(score, part, cell).Sound)});
  if (rows.Row.empty()) return;
  std::sort(rows.Row.begin(), rows.Row.end());
  for (const auto& [key, step] : rows.Row) {
    rows.Chords.Keys.push_back(key);
    rows.Steps.push_back(step);
  }
  rows.Chords.Ends.push_back(rows.Chords.Keys.size());
}

// The registers of each staff of pitched part `part` (OctaveShift set) of
// `score` (its timing in units), and on a grand staff where the hands part
// in each bar: one walk of the rows of all its tracks, which notes only
// each bar's outer heads. `clefChanges`: a one-staff part may change clef.
void PlanStaves(const SongReading& model, const Score& score, Part& part,
                bool clefChanges) {
  const auto staves = static_cast<size_t>(StaffCount(part));
  std::vector<std::vector<BarSteps>> bars(staves);
  const LineGrid& grid = score.Timing.Grid;
  BarSpan bar = BarOf(score, 0);
  int64_t number = 0;
  bool tooLong = false;
  HeldRows held;
  WalkNoteColumnsOfTracks(
      model, StaffTracks(part),
      [&](const PatternRow& row) {
        if (row.Silences || tooLong) return;
        const int64_t line = OnsetAt(grid, row.Line, row.Step);
        if (staves == 2 && line >= bar.Start + bar.Lines)
          tooLong = !PartHands(held, bar.Start, number, part, bars);
        while (line >= bar.Start + bar.Lines) {
          bar = BarOf(score, bar.Start + bar.Lines);
          ++number;
        }
        if (staves == 2) {
          HoldRow(score, part, row, held);
          return;
        }
        for (const NoteColumnCell& cell : row.Cells) {
          if (!cell.Sounds()) continue;
          std::vector<BarSteps>& staff = bars[0];
          if (staff.empty() || staff.back().Start != bar.Start) {
            if (staff.size() == kMostPlannedBars) {
              tooLong = true;
              return;
            }
            staff.push_back({bar.Start, number});
          }
          // Spelled one by one: a row's vector of notes would cost an
          // allocation a row on this walk of its own.
          AddHead(staff.back(), StepOf(SpellCell(score, part, cell).Sound));
        }
      },
      grid.Steps, &part.Shares);
  if (staves == 2 && !tooLong)
    tooLong = !PartHands(held, bar.Start, number, part, bars);
  // A part longer than any song is played keeps its clef and takes no
  // brackets, and its hands part at middle C: its plan would hold a few
  // dozen bytes for each of its bars.
  if (tooLong) {
    part.Registers = std::vector<std::vector<BarRegister>>(staves);
    part.BarSplits.clear();
    return;
  }
  part.Registers = {
      PlanRegisters(bars[0], part.StartClef, clefChanges && staves == 1)};
  if (staves == 2)
    part.Registers.push_back(PlanRegisters(bars[1], part.LowerClef, false));
}

// Counts `score`'s time in the units of `grid`: its bars, and the lines of
// its tempo changes, bar cuts, rehearsal marks and repeats. A repeat whose
// plays no longer fill whole bars of the same length is written out.
void OnGrid(const LineGrid& grid, const ConversionSettings& settings,
            Score& score) {
  Rhythm& timing = score.Timing;
  timing.Grid = grid;
  timing.LineValue = grid.UnitValue;
  timing.LinesPerBar = settings.TimeSignatureNumerator * grid.UnitValue /
                       settings.TimeSignatureDenominator;
  for (LineTempo& change : score.TempoChanges)
    change.Line = UnitAt(grid, change.Line);
  for (int64_t& cut : timing.BarCuts) cut = UnitAt(grid, cut);
  for (RehearsalMark& mark : score.Rehearsals)
    mark.Line = UnitAt(grid, mark.Line);
  std::vector<RepeatSpan> repeats;
  for (const RepeatSpan& span : score.Repeats) {
    const RepeatSpan units{UnitAt(grid, span.Line),
                           UnitsOf(grid, span.Line, span.Lines), span.Times};
    bool whole = units.Lines % timing.LinesPerBar == 0 &&
                 BarAt(timing.LinesPerBar, timing.BarCuts, units.Line).Start ==
                     units.Line;
    for (int32_t play = 1; whole && play < span.Times; ++play)
      whole = UnitsOf(grid, span.Line + play * span.Lines, span.Lines) ==
              units.Lines;
    if (whole) repeats.push_back(units);
  }
  score.Repeats = std::move(repeats);
}

// A part of a readable score as the plan has it, on the score's grid.
Part ReadablePart(const SongReading& model, const Score& score,
                  const ReadableVoice& voice, const ScoreRequest& request,
                  std::vector<std::string>& notes) {
  const Rhythm& timing = score.Timing;
  Part part = PlannedPart(voice);
  // Notes of one chord that end apart need ties: without them a staff
  // keeps one voice, each row's notes lasting to the next row.
  if (!timing.Ties) part.StaffVoices = 1;
  part.NameShown = score.Instrument.empty();
  if (request.Plan->Grid) {
    part.Dynamics = OnGrid(timing.Grid, part.Dynamics);
    part.Level = OnGrid(timing.Grid, std::move(part.Level));
    for (LevelHairpin& hairpin : part.LevelHairpins) {
      hairpin.Start = UnitAt(timing.Grid, hairpin.Start);
      hairpin.End = UnitAt(timing.Grid, hairpin.End);
    }
  }
  // A transposing part shows its written key.
  if (const int32_t semitones = TranspositionSemitones(voice.Transposition);
      !part.Percussion && semitones != 0)
    part.OwnKey = TransposedKey(score.KeySignature, semitones);
  if (!part.Percussion) {
    part.OctaveShift =
        PartOctaveShift(model, part, &voice, 0, request.MusicXmlOctaves,
                        timing.Sharps, notes) +
        TranspositionOctaves(voice.Transposition);
    PlanStaves(model, score, part, !voice.FixedClef);
    if (!part.Registers.front().empty())
      part.StartClef = part.Registers.front().front().In;
  }
  return part;
}

// A readable score's head and parts, as its plan has them.
void ReadableHead(const SongReading& model, const ConversionSettings& settings,
                  const ScoreRequest& request, Score& score,
                  std::vector<std::string>& notes) {
  const ReadablePlan& plan = *request.Plan;
  Rhythm& timing = score.Timing;
  score.Title = plan.Title;
  score.Composer = plan.Composer;
  score.Instrument = plan.Instrument;
  if (plan.BeatsPerMinute)
    score.StartTempo =
        Tempo{settings.TimeSignatureDenominator, *plan.BeatsPerMinute, true};
  score.FinalBarLine = true;
  if (plan.Key) score.KeySignature = *plan.Key;
  score.TempoChanges = plan.TempoChanges;
  score.Rehearsals = plan.Rehearsals;
  score.Repeats = plan.Repeats;
  score.Swing = plan.Swing;
  score.SimileMarks = true;
  timing.BarCuts = plan.BarCuts;
  if (plan.Grid) OnGrid(*plan.Grid, settings, score);
  timing.SpellByKey = plan.SpellByKey;
  timing.BeatRhythm = plan.BeatRhythm;
  timing.WholeBarRests = true;
  timing.ShortNotes = true;
  for (const ReadableVoice& voice : plan.Voices)
    score.Parts.push_back(ReadablePart(model, score, voice, request, notes));
}

// The default form's parts: a voice a track, at its chosen clef and octave.
void DefaultHead(const SongReading& model, const TrackSettings& tracks,
                 const ScoreRequest& request, Score& score,
                 std::vector<std::string>& notes) {
  score.StartTempo = Tempo{4, kDefaultQuarterTempo, false};
  score.Timing.BeatRhythm = request.BeatRhythm;
  for (const VoiceModel& voice : model.Voices) {
    const TrackSetting& staff = tracks[voice.Track];
    Part part;
    part.Track = voice.Track;
    part.Name = VoiceName(voice.Track);
    part.NameShown = false;
    part.StartClef = ClefNamed(ClefName(staff.Clef));
    // "\relative c" is the octave below middle C; each mark one higher.
    part.OctaveShift =
        PartOctaveShift(model, part, nullptr, 3 + staff.OctaveShift,
                        request.MusicXmlOctaves, score.Timing.Sharps, notes);
    score.Parts.push_back(std::move(part));
  }
}

}  // namespace

Score BuildScoreHead(const SongReading& model,
                     const ConversionSettings& settings,
                     const TrackSettings& tracks, const ScoreRequest& request,
                     std::vector<std::string>& notes) {
  Score score;
  score.Time = {settings.TimeSignatureNumerator,
                settings.TimeSignatureDenominator};
  score.KeySignature = KeyNamed(settings.KeyName, settings.MajorMode);
  score.IndentFirstSystem = settings.IndentFirstBar;
  score.Group = settings.BraceGroup     ? PartGroup::Brace
                : settings.BracketGroup ? PartGroup::Bracket
                                        : PartGroup::None;
  Rhythm& timing = score.Timing;
  timing.LineValue = settings.LineNoteValue;
  timing.LinesPerBar = ComputeLinesPerBar(settings);
  if (timing.LinesPerBar < 1)
    throw std::logic_error("a bar of " + std::to_string(timing.LinesPerBar) +
                           " pattern lines cannot hold an event");
  timing.Dotted = settings.DottedNotes;
  timing.Ties = settings.TieNotes;
  timing.Sharps = settings.SharpAccidentals;
  timing.HitReach = request.HitReach;
  if (request.Plan != nullptr)
    ReadableHead(model, settings, request, score, notes);
  else
    DefaultHead(model, tracks, request, score, notes);
  return score;
}

}  // namespace morvel::music
