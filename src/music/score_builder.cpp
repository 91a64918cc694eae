#include "music/score_builder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <utility>

#include "core/choices.h"
#include "core/text.h"
#include "music/bar_grid.h"
#include "music/clef.h"
#include "music/drum_kit.h"
#include "music/instruments.h"
#include "music/key_signature.h"
#include "music/note_values.h"
#include "music/ottava.h"
#include "music/staff_register.h"
#include "song/note_cell.h"

namespace morvel::music {
namespace {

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
int32_t PartOctaveShift(const ScoreModel& model, const Part& part,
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
  WalkTrackCellsOf(model, part.Track, [&](const NoteEvent& event) {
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

// The tracks a part's staff plays: its own, then the further ones.
std::vector<int> StaffTracks(const Part& part) {
  std::vector<int> tracks = {part.Track};
  tracks.insert(tracks.end(), part.KitTracks.begin(), part.KitTracks.end());
  return tracks;
}

Part PlannedPart(const ReadableVoice& voice) {
  Part part;
  part.Track = voice.Track;
  part.Name = voice.Name;
  part.ShortName = voice.ShortName;
  if (const Instrument* plays = FindInstrument(voice.Instrument))
    part.Plays = PartInstrumentOf(*plays, voice.Transposition);
  part.Percussion = voice.Drums;
  part.StartClef = ClefNamed(voice.Drums ? "percussion" : voice.Clef);
  if (!voice.Drums && voice.SplitKey != 0) {
    part.SplitKey = voice.SplitKey;
    part.LowerClef = ClefNamed(voice.LowerClef);
  }
  part.Ottavas = !voice.Drums;
  part.KitTracks = voice.KitTracks;
  part.Dynamics = voice.Dynamics;
  if (!voice.Drums) part.StaffVoices = kColumnVoices;
  if (voice.Drums) {
    part.DrumOfInstrument = PiecesOfInstruments(voice.DrumOfInstrument);
    // The kick stands in for any instrument without a piece of its own.
    std::set<std::string_view> names = {DefaultDrum().Name};
    for (const auto& [instrument, drum] : part.DrumOfInstrument)
      names.insert(drum->Name);
    for (const std::string_view name : names)
      part.Drums.push_back(&DrumNamed(name));
    for (const auto& [instrument, sound] : voice.DrumSounds)
      if (const auto drum = part.DrumOfInstrument.find(instrument);
          drum != part.DrumOfInstrument.end())
        part.DrumTitles.emplace(std::string(drum->second->Name), sound);
    part.HandsAndFeet = std::any_of(
        part.Drums.begin(), part.Drums.end(),
        [](const DrumPiece* piece) { return !PlayedByFoot(*piece); });
  }
  return part;
}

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
  int32_t Ottava = 0;       // the bracket in force
  size_t NextRegister = 0;  // the first of the staff's registers not reached
};

// Where the part being built stands: its voices' bars and the closed
// measure held back until the next shows whether it is the last.
struct PartBuild {
  const Score& Of;
  const Part& Staff;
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
};

// The bar of the score's grid that holds `line`.
BarSpan BarOf(const Score& score, int64_t line) {
  return BarAt(score.Timing.LinesPerBar, score.Timing.BarCuts, line);
}

PartBuild StartPart(const Score& score, size_t part,
                    ConversionStatistics& statistics, const MeasureSink& sink,
                    size_t voices) {
  PartBuild build{score,
                  score.Parts.at(part),
                  part == 0,
                  statistics,
                  sink,
                  std::vector<Lane>(voices),
                  1,
                  std::nullopt,
                  {},
                  0,
                  0,
                  score.Timing.LinesPerBar,
                  0,
                  0,
                  0,
                  0,
                  0,
                  {},
                  0,
                  score.Parts.at(part).StartClef,
                  std::nullopt,
                  nullptr,
                  0};
  for (Lane& lane : build.Lanes) lane.BarLines = BarOf(score, 0).Lines;
  return build;
}

// Whether the music of `measure` may be repeated by simile marks: it
// sounds, and holds no tie over a bar line, bracket, dynamic or change of
// tempo, which a mark would hide.
bool PlainMusic(const Measure& measure) {
  if (measure.WholeRest || !measure.Tempos.empty()) return false;
  bool sounds = false;
  for (const VoiceEvents& voice : measure.Voices)
    for (const Event& event : voice) {
      if (event.TiedIn || event.TiedOut || event.Ottava || event.Mark ||
          event.WedgeStarts || event.WedgeEnds)
        return false;
      sounds = sounds || !event.Notes.empty();
    }
  return sounds;
}

// Whether `measure` can stand as a simile mark: its music may be
// repeated, and it begins no meter, bears no rehearsal mark and starts no
// repeat, whose forward sign a player would have to look back across.
bool PlainBar(const Measure& measure) {
  return !measure.Time && measure.Rehearsal.empty() &&
         measure.RepeatStart == 0 && !measure.ClefChange && PlainMusic(measure);
}

// The repeat whose plays hold the bar from `line`, null when none does;
// bars are asked for in order.
const RepeatSpan* RepeatAt(PartBuild& build, int64_t line) {
  const std::vector<RepeatSpan>& repeats = build.Of.Repeats;
  while (build.NextRepeat < repeats.size() &&
         repeats[build.NextRepeat].Line + repeats[build.NextRepeat].Times *
                                              repeats[build.NextRepeat].Lines <=
             line)
    ++build.NextRepeat;
  if (build.NextRepeat == repeats.size() ||
      repeats[build.NextRepeat].Line > line)
    return nullptr;
  return &repeats[build.NextRepeat];
}

// Whether the bar from `line` is in a later play of a repeat, shown by the
// repeat signs around the first.
bool InLaterPlay(PartBuild& build, int64_t line) {
  const RepeatSpan* span = RepeatAt(build, line);
  return span != nullptr && line >= span->Line + span->Lines;
}

// As InLaterPlay, asked in any order: whether `line` is in a later play of
// one of `score`'s repeats.
bool LaterPlayAt(const Score& score, int64_t line) {
  const auto after = std::upper_bound(
      score.Repeats.begin(), score.Repeats.end(), line,
      [](int64_t at, const RepeatSpan& span) { return at < span.Line; });
  if (after == score.Repeats.begin()) return false;
  const RepeatSpan& span = *(after - 1);
  return line >= span.Line + span.Lines &&
         line < span.Line + span.Times * span.Lines;
}

// The measures held for simile marks to look back on.
constexpr size_t kOlderHeld = 6;

// Moves the held measure on. A bracket may have been started in it since
// it was held, and then it is no simile mark; the last bar of a group's
// mark takes the others with it.
void SinkPending(PartBuild& build) {
  Measure& pending = *build.Pending;
  if (pending.Simile != 0 && !PlainBar(pending)) {
    if (pending.Simile > 1)
      for (size_t i = 1;
           i < static_cast<size_t>(pending.Simile) && i <= build.Older.size();
           ++i)
        build.Older[build.Older.size() - i].Simile = 0;
    pending.Simile = 0;
    build.Similes = 0;
    build.GroupRepeats = 0;
  }
  build.Older.push_back(std::move(pending));
  build.Pending.reset();
  if (build.Older.size() > kOlderHeld) {
    build.Sink(std::move(build.Older.front()));
    build.Older.pop_front();
  }
}

// Marks of a group repeat it this often at most before it is written out
// again: eight bars in all.
int32_t MostGroupRepeats(int32_t size) { return size == 2 ? 3 : 1; }

// Marks the held measure and `measure`, with the measures before them, as
// a simile mark of `size` bars (2 or 4) when they repeat the group of as
// many bars before them: bars written out whose halves differ, or the
// group of a mark of that size that itself repeats the group.
void MarkSimileGroup(PartBuild& build, Measure& measure, int32_t size) {
  const auto bars = static_cast<size_t>(size);
  if (build.Older.size() < 2 * bars - 2 || measure.Simile != 0) return;
  // The two groups: the last 2 * size - 2 measures held, the held one and
  // `measure`.
  std::array<Measure*, 8> at{};
  size_t n = 0;
  for (size_t i = build.Older.size() - (2 * bars - 2); i < build.Older.size();
       ++i)
    at[n++] = &build.Older[i];
  at[n++] = &*build.Pending;
  at[n] = &measure;
  // Most bars repeat nothing: the cheap tests come first, and the music is
  // compared last, when all else holds.
  for (size_t i = 0; i < bars; ++i) {
    const Measure& again = *at[bars + i];
    // The group and its marks stand on one side of a backward repeat sign.
    if (at[i]->RepeatEnd != 0 || (i + 1 < bars && again.RepeatEnd != 0) ||
        again.Simile != 0 || again.Voices.size() != at[i]->Voices.size())
      return;
  }
  for (size_t i = 0; i < bars; ++i)
    if (at[bars + i]->Voices != at[i]->Voices) return;
  Measure& first = *at[0];
  bool goesOn = first.Number == build.GroupStart + size * build.GroupRepeats &&
                build.GroupRepeats < MostGroupRepeats(size);
  bool starts = true;
  bool differs = false;
  for (size_t i = 0; i < bars; ++i) {
    goesOn = goesOn && at[i]->Simile == size;
    starts = starts && at[i]->Simile == 0;
    differs = differs || at[i]->Voices != at[(i + bars / 2) % bars]->Voices;
  }
  starts = starts && differs && PlainMusic(first);
  for (size_t i = 1; i < bars; ++i) starts = starts && PlainBar(*at[i]);
  for (size_t i = 0; i < bars; ++i)
    if (!PlainBar(*at[bars + i])) return;
  if (!goesOn && !starts) return;
  if (!goesOn) {
    first.SimileGroup = size;
    build.GroupStart = first.Number;
    build.GroupRepeats = 0;
  }
  ++build.GroupRepeats;
  for (size_t i = bars; i < 2 * bars; ++i) at[i]->Simile = size;
}

// A run of simile marks is written out again after this many, so that a
// player finds the bar itself within a line or two.
constexpr int32_t kMostSimiles = 7;

// Holds a measure of the bar that comes next: a bar of another length
// than the one before changes the meter, and every part carries the
// tempo's changes and the rehearsal mark, which no simile mark may hide.
// A bar like the one before it is a simile mark.
void HoldMeasure(PartBuild& build, std::vector<VoiceEvents> voices,
                 bool wholeRest) {
  const Score& score = build.Of;
  const BarSpan bar = BarOf(score, build.HeldStart);
  if (build.First) ++build.Statistics.Bars;
  build.HeldStart = bar.Start + bar.Lines;
  const RepeatSpan* span = RepeatAt(build, bar.Start);
  if (span != nullptr && bar.Start >= span->Line + span->Lines) {
    // A later play of a repeat is left out; it holds no tempo change and
    // no rehearsal mark of its own.
    const int64_t end = bar.Start + bar.Lines;
    while (build.NextTempo < score.TempoChanges.size() &&
           score.TempoChanges[build.NextTempo].Line < end)
      ++build.NextTempo;
    while (build.NextRehearsal < score.Rehearsals.size() &&
           score.Rehearsals[build.NextRehearsal].Line <= bar.Start)
      ++build.NextRehearsal;
    return;
  }
  Measure measure;
  measure.Number = ++build.Measures;
  measure.WholeRest = wholeRest;
  if (!wholeRest) measure.Voices = std::move(voices);
  measure.ClefChange = std::exchange(build.NewClef, std::nullopt);
  if (span != nullptr && bar.Start == span->Line)
    measure.RepeatStart = span->Times;
  if (span != nullptr && bar.Start + bar.Lines == span->Line + span->Lines)
    measure.RepeatEnd = span->Times;
  if (bar.Lines != build.MeterLines) {
    measure.Time = bar.Lines == score.Timing.LinesPerBar
                       ? score.Time
                       : MeterOfBar(bar.Lines, score.Timing.LineValue,
                                    score.Time.BeatType);
    build.MeterLines = bar.Lines;
  }
  const std::vector<LineTempo>& tempos = score.TempoChanges;
  for (; build.NextTempo < tempos.size() &&
         tempos[build.NextTempo].Line < bar.Start + bar.Lines;
       ++build.NextTempo) {
    const LineTempo& change = tempos[build.NextTempo];
    measure.Tempos.push_back(
        {LinesLength(std::max<int64_t>(0, change.Line - bar.Start),
                     score.Timing.LineValue),
         change.Speed});
  }
  // A mark stands at the first bar line at or after its line; of two
  // before one bar line, the later.
  const std::vector<RehearsalMark>& rehearsals = score.Rehearsals;
  for (; build.NextRehearsal < rehearsals.size() &&
         rehearsals[build.NextRehearsal].Line <= bar.Start;
       ++build.NextRehearsal)
    measure.Rehearsal = rehearsals[build.NextRehearsal].Text;
  if (build.Pending && score.SimileMarks) {
    const Measure& before = *build.Pending;
    const bool again =
        build.Similes < kMostSimiles && before.Simile < 2 &&
        before.Tempos.empty() && before.RepeatEnd == 0 && PlainBar(measure) &&
        !before.WholeRest && before.Voices == measure.Voices &&
        std::none_of(before.Voices.begin(), before.Voices.end(),
                     [](const VoiceEvents& voice) {
                       return !voice.empty() && voice.back().TiedOut;
                     });
    measure.Simile = again ? 1 : 0;
    MarkSimileGroup(build, measure, 2);
    MarkSimileGroup(build, measure, 4);
  }
  if (build.Pending) SinkPending(build);
  build.Similes = measure.Simile == 1 ? build.Similes + 1 : 0;
  build.Pending = std::move(measure);
}

// The event of `events` where an octave bracket may change, and where it
// stands in the bar: the first on a beat that no tie enters, as notation
// programs want a tie's two notes at one written pitch; null when there is
// none.
std::pair<Event*, Fraction> BracketStartAt(std::vector<Event>& events,
                                           int32_t beatType) {
  Fraction at{0, 1};
  for (Event& event : events) {
    if (!event.TiedIn && (at.Numerator * beatType) % at.Denominator == 0)
      return {&event, at};
    // Kept in lowest terms: a bar of many events would overflow else.
    at = Sum(at, event.Length);
  }
  return {nullptr, at};
}

// Whether `at` within `events` falls where a bracket may change: a voice
// that sounds there begins a note there that no tie brings in.
bool OpenForBracket(const VoiceEvents& events, const Fraction& at) {
  Fraction start{0, 1};
  for (const Event& event : events) {
    const Fraction end = Sum(start, event.Length);
    const auto before = [](const Fraction& a, const Fraction& b) {
      return a.Numerator * b.Denominator < b.Numerator * a.Denominator;
    };
    if (before(at, end)) {
      if (event.Notes.empty()) return true;
      return start == at && !event.TiedIn;
    }
    start = end;
  }
  return true;
}

// As BracketStartAt, the earliest of a staff's voices `voices[first]` to
// `voices[first + count - 1]` where no other voice of the staff holds a
// note over it or ties one in: a bracket belongs to the staff.
Event* BracketStart(std::vector<VoiceEvents>& voices, size_t first,
                    size_t count, int32_t beatType) {
  const size_t end = std::min(first + count, voices.size());
  if (end == first + 1) return BracketStartAt(voices[first], beatType).first;
  Event* start = nullptr;
  Fraction earliest{0, 1};
  for (size_t v = first; v < end; ++v) {
    Fraction at{0, 1};
    for (Event& event : voices[v]) {
      const bool later =
          start != nullptr && at.Numerator * earliest.Denominator >=
                                  earliest.Numerator * at.Denominator;
      if (later) break;
      if (!event.TiedIn && !event.Notes.empty() &&
          (at.Numerator * beatType) % at.Denominator == 0 &&
          std::all_of(voices.begin() + static_cast<ptrdiff_t>(first),
                      voices.begin() + static_cast<ptrdiff_t>(end),
                      [&at](const VoiceEvents& other) {
                        return OpenForBracket(other, at);
                      })) {
        start = &event;
        earliest = at;
        break;
      }
      at = Sum(at, event.Length);
    }
  }
  return start;
}

// Starts or ends an octave bracket with the bar `bar` being closed, and
// changes the clef, as the staff's registers plan them for the bar; a
// bracket changes on a beat that no tie crosses. A bar the registers do
// not name (silent, or held by a tie) keeps what is in force.
// `first`: the staff's first voice in `bar`, which holds its brackets.
void BracketBar(PartBuild& build, size_t first, std::vector<VoiceEvents>& bar) {
  const size_t staff = first / build.StaffVoices;
  if (!build.Staff.Ottavas || staff >= build.Staff.Registers.size()) return;
  const std::vector<BarRegister>& registers = build.Staff.Registers[staff];
  Lane& lane = build.Lanes[first];
  while (lane.NextRegister < registers.size() &&
         registers[lane.NextRegister].Start < build.HeldStart)
    ++lane.NextRegister;
  if (lane.NextRegister == registers.size() ||
      registers[lane.NextRegister].Start != build.HeldStart)
    return;
  const BarRegister& planned = registers[lane.NextRegister];
  if (staff == 0 && planned.In != build.ClefInForce) {
    build.ClefInForce = planned.In;
    build.NewClef = planned.In;
  }
  if (planned.Ottava == lane.Ottava) return;
  Event* start =
      BracketStart(bar, first, build.StaffVoices, build.Of.Time.BeatType);
  if (start == nullptr) return;
  start->Ottava = planned.Ottava;
  lane.Ottava = planned.Ottava;
}

// Holds the measures every voice has closed; `full`: they hold a whole bar.
// A voice silent throughout a full bar is left out of it, and when all are,
// the bar is a whole-bar rest, or else the first keeps its rests. A short
// bar keeps every voice's rests: a whole-bar rest needs a whole bar.
// A further voice of a staff that has not begun, or is silent throughout
// the bar, is left out of it even when the bar is short.
void HoldClosedBars(PartBuild& build, bool full) {
  const bool wholeBarRests = full && build.Of.Timing.WholeBarRests;
  while (std::all_of(
      build.Lanes.begin(), build.Lanes.end(),
      [](const Lane& lane) { return !lane.Used || !lane.Closed.empty(); })) {
    std::vector<VoiceEvents> voices;
    voices.reserve(build.Lanes.size());
    bool sound = false;
    for (size_t i = 0; i < build.Lanes.size(); ++i) {
      Lane& lane = build.Lanes[i];
      if (!lane.Used) {
        voices.emplace_back();
        continue;
      }
      auto& [events, sounds] = lane.Closed.front();
      sound = sound || sounds;
      const bool further = i % build.StaffVoices != 0;
      if (further)
        for (Event& event : events) event.Hidden = event.Notes.empty();
      voices.push_back(sounds || (!full && !further) ? std::move(events)
                                                     : VoiceEvents{});
    }
    if (!sound && full && !wholeBarRests)
      voices.front() = std::move(build.Lanes.front().Closed.front().first);
    for (Lane& lane : build.Lanes)
      if (lane.Used) lane.Closed.pop_front();
    // A later play of a repeat is not written, so its brackets are not
    // either: the bars after it go on from those of the first play.
    if (!InLaterPlay(build, build.HeldStart))
      for (size_t i = 0; i < voices.size(); i += build.StaffVoices)
        BracketBar(build, i, voices);
    HoldMeasure(build, std::move(voices), wholeBarRests && !sound);
  }
}

// Closes the bar `lane` fills; `ended`: up to its end. A bar that a break
// cuts short is no whole bar.
void CloseBar(PartBuild& build, Lane& lane, bool ended) {
  const bool full = ended && lane.BarLines == build.Of.Timing.LinesPerBar;
  const size_t events = lane.Bar.size();
  lane.Closed.emplace_back(std::move(lane.Bar), lane.HasSound);
  lane.Bar.clear();
  // Room for as many events as the bar before held: grown from nothing,
  // each bar's vector took several allocations.
  lane.Bar.reserve(events);
  lane.Position = 0;
  lane.HasSound = false;
  lane.BarStart += lane.BarLines;
  lane.BarLines = BarOf(build.Of, lane.BarStart).Lines;
  HoldClosedBars(build, full);
}

// The note of sounding cell `cell` as `part` of `score` writes it.
Note SpellCell(const Score& score, const Part& part,
               const NoteColumnCell& cell) {
  Note note;
  if (part.Percussion) {
    note.Drum = &StruckDrum(part.DrumOfInstrument, cell);
    return note;
  }
  const NoteCell& parsed = cell.Note;
  // A part written a few semitones from its sound is spelled in its
  // written key, which the score's signature is.
  const int32_t semitones = TranspositionSemitones(part.Plays.Transposition);
  if (score.Timing.SpellByKey || semitones != 0) {
    note.Sound = SpellInKey(cell.Key + semitones, KeyOf(score, part));
    note.Sound.Octave += part.OctaveShift;
    return note;
  }
  const bool sharps = score.Timing.Sharps;
  const int32_t step = StepNumber(parsed, sharps);
  note.Sound.Step = step % 7;
  // Flats name a black key by the letter above; E# and B# are F and C.
  note.Sound.Alter = !parsed.Sharp                                ? 0
                     : sharps                                     ? 1
                     : (parsed.Letter == 2 || parsed.Letter == 6) ? 0
                                                                  : -1;
  note.Sound.Octave = step / 7 + part.OctaveShift;
  return note;
}

// The notes of the sounding cells of `cells`, in order.
std::vector<Note> SpellCells(const Score& score, const Part& part,
                             std::span<const NoteColumnCell> cells) {
  std::vector<Note> notes;
  for (const NoteColumnCell& cell : cells)
    if (cell.Sounds()) notes.push_back(SpellCell(score, part, cell));
  return notes;
}

std::vector<Note> SpellNotes(const PartBuild& build,
                             std::span<const NoteColumnCell> cells) {
  return SpellCells(build.Of, build.Staff, cells);
}

void CountPiece(ConversionStatistics& statistics,
                const std::vector<Note>& notes) {
  if (notes.empty()) {
    ++statistics.Rests;
    return;
  }
  ++statistics.SoundingEvents;
  if (notes.size() > 1) ++statistics.ChordEvents;
}

// How the notes being added sound: their level (0 to kFullVolume).
struct Loudness {
  int32_t Volume = kFullVolume;
};

// `notes` by value: an event's last piece takes them over.
void AddPiece(PartBuild& build, Lane& lane, std::vector<Note> notes,
              int32_t lines, bool tiedIn, bool tiedOut,
              const Loudness& loudness) {
  const Rhythm& timing = build.Of.Timing;
  Event event;
  const bool rest = notes.empty();
  event.Notes = std::move(notes);
  event.Length = LinesLength(lines, timing.LineValue);
  event.Values = build.Values.Values(lane.Position, lines, rest);
  event.TiedIn = tiedIn;
  event.TiedOut = tiedOut;
  const DynamicsPlan& dynamics = build.Staff.Dynamics;
  const int64_t line = LineStartAt(timing.Grid, lane.BarStart + lane.Position);
  // A hairpin ends in the voice it started in, at its first event from the
  // line of its last mark on; a later play of a repeat is not written.
  const bool written =
      !dynamics.Hairpins.empty() && !LaterPlayAt(build.Of, line);
  if (written && build.WedgeLane == &lane && line >= build.WedgeEnd) {
    event.WedgeEnds = true;
    build.WedgeLane = nullptr;
  }
  if (!rest && !dynamics.Marks.empty()) {
    event.Velocity = VelocityOfVolume(loudness.Volume);
    // Marks stand at a note's start, not where a tie carries it on; a note
    // the delay column holds back takes its line's.
    if (const auto mark = dynamics.Marks.find(line);
        !tiedIn && mark != dynamics.Marks.end() &&
        build.Marked.insert(line).second) {
      event.Mark = mark->second;
      const auto hairpin = dynamics.Hairpins.find(line);
      if (written && hairpin != dynamics.Hairpins.end() &&
          build.WedgeLane == nullptr) {
        event.WedgeStarts = hairpin->second.Shape;
        build.WedgeLane = &lane;
        build.WedgeEnd = hairpin->second.End;
      }
    }
    event.Accent = !tiedIn && dynamics.Accents.count(line) > 0;
  }
  if (!rest) lane.HasSound = true;
  lane.Bar.push_back(std::move(event));
}

// Adds notes (none: a rest) of `lines` lines to `lane`: split at each bar
// line they cross, tied there (or cut, continued as a rest, without ties).
// An event of no length is counted but not written. `tiedIn`: a tie brings
// the notes in; `tiedOut`: their last piece ties on to the next event.
void AddNotes(PartBuild& build, Lane& lane, std::vector<Note> notes,
              int64_t lines, const Loudness& loudness = {}, bool tiedIn = false,
              bool tiedOut = false) {
  if (lines < 0)
    throw std::logic_error("an event cannot last " + std::to_string(lines) +
                           " lines");
  const Rhythm& timing = build.Of.Timing;
  int64_t remaining = lines;
  while (lane.Position + remaining > lane.BarLines) {
    const auto piece = static_cast<int32_t>(lane.BarLines - lane.Position);
    CountPiece(build.Statistics, notes);
    const bool tied = timing.Ties && !notes.empty();
    // Every note goes on over the bar line: one that ends, ends later.
    if (std::any_of(notes.begin(), notes.end(),
                    [](const Note& note) { return note.Ends; })) {
      std::vector<Note> whole = notes;
      for (Note& note : whole) note.Ends = false;
      AddPiece(build, lane, std::move(whole), piece, tiedIn, tied, loudness);
    } else {
      AddPiece(build, lane, notes, piece, tiedIn, tied, loudness);
    }
    CloseBar(build, lane, true);
    remaining -= piece;
    if (!timing.Ties)
      notes.clear();
    else if (tied)
      ++(notes.size() > 1 ? build.Statistics.ChordTies
                          : build.Statistics.NoteTies);
    tiedIn = tied;
  }
  CountPiece(build.Statistics, notes);
  if (remaining > 0) {
    if (tiedOut && !notes.empty())
      ++(notes.size() > 1 ? build.Statistics.ChordTies
                          : build.Statistics.NoteTies);
    AddPiece(build, lane, std::move(notes), static_cast<int32_t>(remaining),
             tiedIn, tiedOut, loudness);
    lane.Position += static_cast<int32_t>(remaining);
  }
  if (lane.Position == lane.BarLines) CloseBar(build, lane, true);
}

// Adds a rest of `lines` lines to `lane`, joined with the rests around it
// within its bar: held until a note follows (FlushRest) or its bar is full.
void AddRest(PartBuild& build, Lane& lane, int64_t lines) {
  lane.Rest += lines;
  while (lane.Position + lane.Rest >= lane.BarLines) {
    const int64_t toBarLine = lane.BarLines - lane.Position;
    lane.Rest -= toBarLine;
    AddNotes(build, lane, {}, toBarLine);
  }
}

void FlushRest(PartBuild& build, Lane& lane) {
  const int64_t lines = lane.Rest;
  lane.Rest = 0;
  if (lines > 0) AddNotes(build, lane, {}, lines);
}

// Ends the part: the last bar may stay short, and a part holds one measure
// at least, even when its voice lasts no time.
void FinishPart(PartBuild& build) {
  if (!build.Lanes.front().Bar.empty())
    for (Lane& lane : build.Lanes)
      if (lane.Used) CloseBar(build, lane, false);
  if (!build.Pending) {
    build.Pending.emplace();
    build.Pending->Number = 1;
  }
  build.Pending->Last = true;
  SinkPending(build);
  for (Measure& measure : build.Older) build.Sink(std::move(measure));
  build.Older.clear();
}

// The loudness of an event's notes: the loudest of its sounding cells.
Loudness LoudnessOf(std::span<const NoteColumnCell> cells) {
  Loudness loudness{0};
  for (const NoteColumnCell& cell : cells)
    if (cell.Sounds())
      loudness.Volume = std::max(loudness.Volume, VolumeOf(cell.Volume));
  return loudness;
}

// Whether a cell sounds on the lower staff of a part split at `splitKey`.
bool OnLowerStaff(const NoteColumnCell& cell, int32_t splitKey) {
  return splitKey != 0 && cell.Key + 12 < splitKey;
}

// Counts the sounding cells of `cells` that their delays moved onto the
// nearest of `steps` steps a line, and how far the farthest moved.
void CountRounding(ConversionStatistics& statistics,
                   std::span<const NoteColumnCell> cells, int32_t steps) {
  for (const NoteColumnCell& cell : cells) {
    if (!cell.Sounds()) continue;
    const int32_t moved = OnsetOfDelay(cell.Delay, steps).Moved;
    if (moved == 0) continue;
    ++statistics.NotesRounded;
    statistics.LargestRounding = std::max(statistics.LargestRounding, moved);
    statistics.DelaySteps = steps;
  }
}

// Builds a pitched part without ties from its rows as the song plays them,
// on one staff or two: a row's notes sound from the step nearest their
// delays up to the next row, a muted slot or the song's end, and end at
// their bar line. On two staves each event's notes from the split key up
// go on the upper staff, the rest on the lower, each resting while the
// other plays.
void BuildRowMeasures(const ScoreModel& model, const Score& score, size_t part,
                      ConversionStatistics& statistics,
                      const MeasureSink& sink) {
  const Part& staff = score.Parts.at(part);
  const auto staves = static_cast<size_t>(StaffCount(staff));
  PartBuild build = StartPart(score, part, statistics, sink, staves);
  const LineGrid& grid = score.Timing.Grid;
  std::vector<NoteColumnCell> sounding;  // the row sounding since `from`
  bool begun = false;  // a row came; the rest up to it is written
  int64_t from = 0;
  std::vector<Note> on[2];
  // Writes the row sounding since `from` up to `to`, where the next begins.
  const auto write = [&](int64_t to) {
    const int64_t units = to - from;
    from = to;
    if (!begun) {
      begun = true;
      if (units == 0) return;
    }
    const std::vector<Note> notes = SpellNotes(build, sounding);
    const Loudness loudness = LoudnessOf(sounding);
    on[0].clear();
    on[1].clear();
    size_t n = 0;
    for (const NoteColumnCell& cell : sounding)
      if (cell.Sounds())
        on[OnLowerStaff(cell, staff.SplitKey) ? 1 : 0].push_back(notes[n++]);
    if (staves == 1) {
      AddNotes(build, build.Lanes.front(), std::move(on[0]), units, loudness);
      return;
    }
    for (size_t i = 0; i < staves; ++i) {
      Lane& lane = build.Lanes[i];
      if (on[i].empty()) {
        AddRest(build, lane, units);
        continue;
      }
      FlushRest(build, lane);
      AddNotes(build, lane, std::move(on[i]), units, loudness);
    }
  };
  const int64_t played = WalkNoteColumnsOfTracks(
      model, StaffTracks(staff),
      [&](const PatternRow& row) {
        // A muted slot ends the notes sounding into it; a rest goes on.
        if (row.Silences && !AnySounds(sounding)) return;
        write(OnsetAt(grid, row.Line, row.Step));
        sounding.assign(row.Cells.begin(), row.Cells.end());
        CountRounding(statistics, row.Cells, grid.Steps);
      },
      grid.Steps);
  if (begun) write(UnitAt(grid, played));
  for (Lane& lane : build.Lanes) FlushRest(build, lane);
  FinishPart(build);
}

// Notes of a voice of note columns not yet written: they began together
// (or went on together from a tie) at `Start` and sound on.
struct OpenChord {
  std::vector<Note> Notes;
  std::vector<uint8_t> Columns;  // each note's note column
  int64_t Start = 0;
  bool TiedIn = false;
  Loudness Level;
};

// The part being built from its note columns, and per voice (as its
// lanes) the chord it holds.
struct ColumnBuild {
  PartBuild Part;
  std::vector<std::optional<OpenChord>> Open;
};

// The line `lane` has written up to, rests held back included.
int64_t LaneLine(const Lane& lane) {
  return lane.BarStart + lane.Position + lane.Rest;
}

// Writes the open chord of voice `v` up to line `to`, tied on when `keep`
// notes go on (their indices in the chord); those stay open from `to`.
void WriteOpen(ColumnBuild& columns, size_t v, int64_t to,
               const std::vector<bool>& keep) {
  PartBuild& build = columns.Part;
  Lane& lane = build.Lanes[v];
  OpenChord& chord = *columns.Open[v];
  AddRest(build, lane, chord.Start - LaneLine(lane));
  FlushRest(build, lane);
  const bool ties = build.Of.Timing.Ties;
  const bool goesOn =
      ties && std::find(keep.begin(), keep.end(), true) != keep.end();
  OpenChord rest{{}, {}, to, true, chord.Level};
  // A chord that ends whole, the usual case, hands its notes on as they are.
  std::vector<Note> notes;
  if (goesOn)
    notes = chord.Notes;
  else
    notes = std::move(chord.Notes);
  for (size_t n = 0; n < notes.size(); ++n) {
    if (!keep[n]) {
      notes[n].Ends = goesOn;
    } else if (goesOn) {
      rest.Notes.push_back(chord.Notes[n]);
      rest.Columns.push_back(chord.Columns[n]);
    }
  }
  AddNotes(build, lane, std::move(notes), to - chord.Start, chord.Level,
           chord.TiedIn, goesOn);
  columns.Open[v].reset();
  if (goesOn) columns.Open[v] = std::move(rest);
}

// Brings every voice up to the bar that holds `line`: a chord sounding
// since an earlier bar, and on past its start, is written up to it and
// tied on, so that no voice holds more than a bar back. (A chord may end on
// the bar line itself.)
void CatchUp(ColumnBuild& columns, int64_t line) {
  PartBuild& build = columns.Part;
  const int64_t bar = BarOf(build.Of, line).Start;
  for (size_t v = 0; v < build.Lanes.size(); ++v) {
    Lane& lane = build.Lanes[v];
    if (!lane.Used) continue;
    if (columns.Open[v] && columns.Open[v]->Start < bar && bar < line)
      WriteOpen(columns, v, bar,
                std::vector<bool>(columns.Open[v]->Notes.size(), true));
    if (!columns.Open[v] && LaneLine(lane) < bar)
      AddRest(build, lane, bar - LaneLine(lane));
  }
}

// Ends, at `row`'s line, the notes of every column the row writes in (all
// of them when it silences), and each note whose key `starting` strikes
// again on its staff: one player lets a key go to strike it again.
void EndColumns(ColumnBuild& columns, const PatternRow& row,
                const OpenChord (&starting)[2]) {
  for (size_t v = 0; v < columns.Open.size(); ++v) {
    if (!columns.Open[v]) continue;
    const OpenChord& chord = *columns.Open[v];
    const std::vector<Note>& struck =
        starting[v / columns.Part.StaffVoices].Notes;
    const auto goesOn = [&](size_t n) {
      const Pitch& key = chord.Notes[n].Sound;
      return !row.Silences &&
             std::none_of(row.Cells.begin(), row.Cells.end(),
                          [&](const NoteColumnCell& cell) {
                            return cell.Column == chord.Columns[n];
                          }) &&
             std::none_of(
                 struck.begin(), struck.end(),
                 [&key](const Note& note) { return note.Sound == key; });
    };
    size_t n = 0;
    while (n < chord.Notes.size() && goesOn(n)) ++n;
    if (n == chord.Notes.size()) continue;  // the usual row: nothing ends
    std::vector<bool> keep(chord.Notes.size(), true);
    for (; n < keep.size(); ++n) keep[n] = goesOn(n);
    WriteOpen(columns, v, row.Line, keep);
  }
}

// Starts `chord` in a free voice of staff `staff`: the first, or the next
// that is free. With none free, the voice whose notes began first is cut
// short here.
void StartChord(ColumnBuild& columns, size_t staff, OpenChord chord) {
  PartBuild& build = columns.Part;
  const size_t first = staff * build.StaffVoices;
  size_t v = first;
  while (v < first + build.StaffVoices && columns.Open[v]) ++v;
  if (v == first + build.StaffVoices) {
    v = first;
    for (size_t u = first; u < first + build.StaffVoices; ++u)
      if (columns.Open[u]->Start < columns.Open[v]->Start) v = u;
    build.Statistics.NotesCut +=
        static_cast<int32_t>(columns.Open[v]->Notes.size());
    WriteOpen(columns, v, chord.Start,
              std::vector<bool>(columns.Open[v]->Notes.size(), false));
  }
  Lane& lane = build.Lanes[v];
  if (!lane.Used) {
    // It joins at the first bar not yet held, silent up to there.
    lane.Used = true;
    const BarSpan bar = BarOf(build.Of, build.HeldStart);
    lane.BarStart = bar.Start;
    lane.BarLines = bar.Lines;
  }
  columns.Open[v] = std::move(chord);
}

// Builds a pitched part from its note columns, on one staff or two: each
// note lasts until its column plays again, a chord is the notes that begin
// together in a row, and a chord that begins while another still sounds
// takes another voice of its staff.
void BuildColumnMeasures(const ScoreModel& model, const Score& score,
                         size_t part, ConversionStatistics& statistics,
                         const MeasureSink& sink) {
  const Part& staff = score.Parts.at(part);
  const auto staves = static_cast<size_t>(StaffCount(staff));
  const auto perStaff = static_cast<size_t>(std::max(1, staff.StaffVoices));
  ColumnBuild columns{
      StartPart(score, part, statistics, sink, staves * perStaff), {}};
  PartBuild& build = columns.Part;
  build.StaffVoices = perStaff;
  columns.Open.resize(build.Lanes.size());
  for (size_t v = 0; v < build.Lanes.size(); ++v)
    build.Lanes[v].Used = v % perStaff == 0;
  const bool dynamics = !staff.Dynamics.Marks.empty();
  OpenChord starting[2];
  const LineGrid& grid = score.Timing.Grid;
  const int64_t played = WalkNoteColumnsOfTracks(
      model, StaffTracks(staff),
      [&](const PatternRow& at) {
        PatternRow row = at;
        row.Line = OnsetAt(grid, at.Line, at.Step);
        CatchUp(columns, row.Line);
        if (row.Silences) {
          EndColumns(columns, row, starting);
          return;
        }
        CountRounding(statistics, row.Cells, grid.Steps);
        const std::vector<Note> notes = SpellNotes(build, row.Cells);
        size_t n = 0;
        for (const NoteColumnCell& cell : row.Cells) {
          if (!cell.Sounds()) continue;
          OpenChord& chord =
              starting[OnLowerStaff(cell, staff.SplitKey) ? 1 : 0];
          chord.Notes.push_back(notes[n++]);
          chord.Columns.push_back(cell.Column);
          if (dynamics)
            chord.Level.Volume =
                std::max(chord.Notes.size() == 1 ? 0 : chord.Level.Volume,
                         VolumeOf(cell.Volume));
        }
        EndColumns(columns, row, starting);
        for (size_t on = 0; on < staves; ++on) {
          if (starting[on].Notes.empty()) continue;
          starting[on].Start = row.Line;
          StartChord(columns, on, std::move(starting[on]));
          starting[on] = OpenChord{};
        }
      },
      grid.Steps);
  const int64_t end = UnitAt(grid, played);
  CatchUp(columns, end);
  for (size_t v = 0; v < build.Lanes.size(); ++v) {
    if (columns.Open[v])
      WriteOpen(columns, v, end,
                std::vector<bool>(columns.Open[v]->Notes.size(), false));
    Lane& lane = build.Lanes[v];
    if (!lane.Used) continue;
    AddRest(build, lane, end - LaneLine(lane));
    FlushRest(build, lane);
  }
  FinishPart(build);
}

// A voice of a drum kit: the hit not yet written, which lasts to the
// voice's next hit or to the end of its beat, and the line written up to.
struct KitVoice {
  std::vector<Note> Hit;  // none: no hit waits
  int64_t HitAt = 0;
  int64_t WrittenTo = 0;
  Loudness Level;  // the hit's
};

// Writes kit voice `index` towards line `line`: its waiting hit once it has
// ended by then (`last`: nothing follows it), and the rests after it. A
// rest is written up to the last bar line before `line` unless `last`, so
// that it stays one rest within its bar while bars still close.
void AdvanceKitVoice(PartBuild& build, size_t index, KitVoice& voice,
                     int64_t line, bool last) {
  Lane& lane = build.Lanes[index];
  if (!voice.Hit.empty()) {
    // Not the last: the hit lasts to its beat's end at most; and to its bar
    // line, where a break cuts the bar short within a beat.
    const Rhythm& timing = build.Of.Timing;
    const auto hitReach = timing.HitReach ? timing.HitReach : &HitLines;
    const int64_t reach =
        std::min<int64_t>(hitReach(lane.Position,
                                   last ? line - voice.HitAt
                                        : std::numeric_limits<int64_t>::max(),
                                   timing.LineValue, build.Of.Time.BeatType),
                          lane.BarLines - lane.Position);
    if (!last && voice.HitAt + reach > line) return;  // may still go on
    const int64_t hit =
        HitValueLines(lane.Position, reach, timing.LineValue, build.Of.Time,
                      timing.Dotted, timing.BeatRhythm);
    AddNotes(build, lane, std::move(voice.Hit), hit, voice.Level);
    voice.Hit.clear();
    voice.WrittenTo = voice.HitAt + hit;
    // A rest fills what the hit's value leaves of its reach, so that the
    // rests after it start where the hit's beat ends.
    if (hit < reach) {
      AddNotes(build, lane, {}, reach - hit);
      voice.WrittenTo = voice.HitAt + reach;
    }
  }
  const int64_t to = last ? line : BarOf(build.Of, line).Start;
  if (to > voice.WrittenTo) {
    AddNotes(build, lane, {}, to - voice.WrittenTo);
    voice.WrittenTo = to;
  }
}

// The hits struck on one line, by kit voice, and how loud the loudest of
// each voice sounds: a piece struck twice there (by two tracks of the kit)
// sounds once.
void StrikeLine(PartBuild& build, std::vector<KitVoice>& voices,
                std::vector<std::vector<Note>>& struck,
                std::vector<Loudness>& levels, int64_t line) {
  for (size_t i = 0; i < voices.size(); ++i) {
    if (struck[i].empty()) {
      AdvanceKitVoice(build, i, voices[i], line, false);
      continue;
    }
    AdvanceKitVoice(build, i, voices[i], line, true);
    voices[i].Hit = std::move(struck[i]);
    voices[i].HitAt = line;
    voices[i].Level = levels[i];
    struck[i].clear();
    levels[i] = Loudness{0};
  }
}

// Builds a percussion part from the rows of its tracks, the hands in one
// voice and the feet in another when the kit has both. A hit is never
// tied: it lasts to its voice's next hit within its beat, and rests fill
// the rest.
void BuildKitMeasures(const ScoreModel& model, const Score& score, size_t part,
                      ConversionStatistics& statistics,
                      const MeasureSink& sink) {
  const Part& staff = score.Parts.at(part);
  const size_t count = staff.HandsAndFeet ? 2 : 1;
  PartBuild build = StartPart(score, part, statistics, sink, count);
  std::vector<KitVoice> voices(count);
  std::vector<std::vector<Note>> struck(count);
  std::vector<Loudness> levels(count, Loudness{0});
  std::optional<int64_t> at;
  std::vector<int> tracks = {staff.Track};
  tracks.insert(tracks.end(), staff.KitTracks.begin(), staff.KitTracks.end());
  const LineGrid& grid = score.Timing.Grid;
  const int64_t played = WalkRowsOfTracks(
      model, tracks,
      [&](const PatternRow& row) {
        const int64_t line = OnsetAt(grid, row.Line, row.Step);
        if (at && line != *at) StrikeLine(build, voices, struck, levels, *at);
        at = line;
        CountRounding(statistics, row.Cells, grid.Steps);
        const std::vector<Note> notes = SpellNotes(build, row.Cells);
        size_t n = 0;
        for (const NoteColumnCell& cell : row.Cells) {
          if (!cell.Sounds()) continue;
          const Note& note = notes[n++];
          const size_t voice = count == 2 && PlayedByFoot(*note.Drum) ? 1 : 0;
          std::vector<Note>& hits = struck[voice];
          if (std::find(hits.begin(), hits.end(), note) == hits.end())
            hits.push_back(note);
          levels[voice].Volume =
              std::max(levels[voice].Volume, VolumeOf(cell.Volume));
        }
      },
      grid.Steps);
  if (at) StrikeLine(build, voices, struck, levels, *at);
  const int64_t end = UnitAt(grid, played);
  for (size_t i = 0; i < count; ++i)
    AdvanceKitVoice(build, i, voices[i], end, true);
  FinishPart(build);
}

// The marks of `dynamics` at the units their lines start at.
DynamicsPlan OnGrid(const LineGrid& grid, const DynamicsPlan& dynamics) {
  DynamicsPlan units;
  for (const auto& [line, mark] : dynamics.Marks)
    units.Marks.emplace(UnitAt(grid, line), mark);
  for (const int64_t line : dynamics.Accents)
    units.Accents.insert(UnitAt(grid, line));
  for (const auto& [line, hairpin] : dynamics.Hairpins)
    units.Hairpins.emplace(UnitAt(grid, line),
                           Hairpin{UnitAt(grid, hairpin.End), hairpin.Shape});
  return units;
}

// The most bars with heads a staff's registers are planned for.
constexpr size_t kMostPlannedBars = 4096;

// The registers of each staff of pitched part `part` (OctaveShift set) of
// `score` (its timing in units): one walk of the part's rows, which notes
// only each bar's outer heads. `clefChanges`: a one-staff part may change
// clef.
std::vector<std::vector<BarRegister>> RegistersOf(const ScoreModel& model,
                                                  const Score& score,
                                                  const Part& part,
                                                  bool clefChanges) {
  const auto staves = static_cast<size_t>(StaffCount(part));
  std::vector<std::vector<BarSteps>> bars(staves);
  const LineGrid& grid = score.Timing.Grid;
  BarSpan bar = BarOf(score, 0);
  int64_t number = 0;
  bool tooLong = false;
  WalkNoteColumnsOf(
      model, part.Track,
      [&](const PatternRow& row) {
        if (row.Silences || tooLong) return;
        const int64_t line = OnsetAt(grid, row.Line, row.Step);
        while (line >= bar.Start + bar.Lines) {
          bar = BarOf(score, bar.Start + bar.Lines);
          ++number;
        }
        for (const NoteColumnCell& cell : row.Cells) {
          if (!cell.Sounds()) continue;
          const size_t on =
              staves == 2 && cell.Key + 12 < part.SplitKey ? 1 : 0;
          std::vector<BarSteps>& staff = bars[on];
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
      grid.Steps);
  std::vector<std::vector<BarRegister>> registers;
  // A part longer than any song is played keeps its clef and takes no
  // brackets: its plan would hold a few dozen bytes for each of its bars.
  if (tooLong) return std::vector<std::vector<BarRegister>>(staves);
  registers.push_back(
      PlanRegisters(bars[0], part.StartClef, clefChanges && staves == 1));
  if (staves == 2)
    registers.push_back(PlanRegisters(bars[1], part.LowerClef, false));
  return registers;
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

}  // namespace

Score BuildScoreHead(const ScoreModel& model,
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
  const ReadableScore* plan = request.Plan;
  if (plan != nullptr) {
    score.Title = plan->Title;
    score.Composer = plan->Composer;
    score.Instrument = plan->Instrument;
    if (plan->BeatsPerMinute)
      score.StartTempo =
          Tempo{settings.TimeSignatureDenominator, *plan->BeatsPerMinute, true};
    score.FinalBarLine = true;
    if (plan->Key) score.KeySignature = *plan->Key;
    score.TempoChanges = plan->TempoChanges;
    score.Rehearsals = plan->Rehearsals;
    score.Repeats = plan->Repeats;
    score.SimileMarks = true;
    timing.BarCuts = plan->BarCuts;
    if (plan->Grid) OnGrid(*plan->Grid, settings, score);
    timing.SpellByKey = plan->SpellByKey;
    timing.BeatRhythm = plan->BeatRhythm;
    timing.WholeBarRests = true;
    for (const ReadableVoice& voice : plan->Voices) {
      Part part = PlannedPart(voice);
      // Notes of one chord that end apart need ties: without them a staff
      // keeps one voice, each row's notes lasting to the next row.
      if (!timing.Ties) part.StaffVoices = 1;
      part.NameShown = score.Instrument.empty();
      if (plan->Grid) part.Dynamics = OnGrid(timing.Grid, part.Dynamics);
      // A transposing part shows its written key.
      if (const int32_t semitones = TranspositionSemitones(voice.Transposition);
          !part.Percussion && semitones != 0)
        part.OwnKey = TransposedKey(score.KeySignature, semitones);
      if (!part.Percussion) {
        part.OctaveShift =
            PartOctaveShift(model, part, &voice, 0, request.MusicXmlOctaves,
                            timing.Sharps, notes) +
            TranspositionOctaves(voice.Transposition);
        part.Registers = RegistersOf(model, score, part, !voice.FixedClef);
        if (!part.Registers.front().empty())
          part.StartClef = part.Registers.front().front().In;
      }
      score.Parts.push_back(std::move(part));
    }
    return score;
  }
  score.StartTempo = Tempo{4, kDefaultQuarterTempo, false};
  timing.BeatRhythm = request.BeatRhythm;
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
                        request.MusicXmlOctaves, timing.Sharps, notes);
    score.Parts.push_back(std::move(part));
  }
  return score;
}

void BuildPartMeasures(const Score& score, size_t part,
                       const EventSource& events,
                       ConversionStatistics& statistics,
                       const MeasureSink& sink) {
  PartBuild build = StartPart(score, part, statistics, sink, 1);
  int64_t line = 0;
  events([&build, &line](const NoteEvent& event) {
    const int64_t lines = UnitsOf(build.Of.Timing.Grid, line, event.Lines);
    line += event.Lines;
    AddNotes(build, build.Lanes.front(), SpellNotes(build, event.Cells), lines,
             LoudnessOf(event.Cells));
  });
  FinishPart(build);
}

void BuildMeasures(const ScoreModel& model, const Score& score, size_t part,
                   ConversionStatistics& statistics, const MeasureSink& sink) {
  const Part& staff = score.Parts.at(part);
  if (staff.Percussion) {
    BuildKitMeasures(model, score, part, statistics, sink);
    return;
  }
  if (staff.StaffVoices > 1) {
    BuildColumnMeasures(model, score, part, statistics, sink);
    return;
  }
  // A song walked as it plays is a readable score's, whose notes without
  // ties sound from their rows' delays; so is a part on two staves.
  if (model.Plays || staff.SplitKey != 0) {
    BuildRowMeasures(model, score, part, statistics, sink);
    return;
  }
  BuildPartMeasures(
      score, part,
      [&model, &staff](const CellEventSink& to) {
        WalkTrackCellsOf(model, staff.Track, to);
      },
      statistics, sink);
}

PartMeasures MeasuresOf(const ScoreModel& model, const Score& score,
                        ConversionStatistics& statistics) {
  return [&model, &score, &statistics](size_t part, const MeasureSink& sink) {
    BuildMeasures(model, score, part, statistics, sink);
  };
}

}  // namespace morvel::music
