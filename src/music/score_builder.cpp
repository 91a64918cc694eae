#include "music/score_builder.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>

#include "core/choices.h"
#include "music/clef.h"
#include "music/drum_kit.h"
#include "music/key_signature.h"
#include "music/note_values.h"
#include "music/ottava.h"
#include "song/note_cell.h"

namespace morvel::music {
namespace {

constexpr int32_t kLowestOctave = 0;
constexpr int32_t kHighestOctave = 9;

// The default form's MIDI plays 160 quarter notes a minute, as the default
// LilyPond score's does.
constexpr int32_t kDefaultQuarterTempo = 160;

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
      if (low >= kLowestOctave && high <= kHighestOctave)
        return planned->OctaveOffset;
    }
  }
  std::optional<int32_t> shift;
  int32_t low = kHighestOctave, high = kLowestOctave;
  WalkVoice(model, {part.Track, {}}, [&](std::string_view text, int64_t) {
    for (const std::string_view cell : SoundingCells(text)) {
      const int32_t step = StepNumber(cell, sharps);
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
  if (low >= kLowestOctave && high <= kHighestOctave) return *shift;
  const std::string voice =
      VoiceName(part.Track) + " (track " + std::to_string(part.Track) + ")";
  if (high - low > kHighestOctave - kLowestOctave)
    throw std::runtime_error(voice + " spans " +
                             std::to_string(high - low + 1) +
                             " octaves, more than MusicXML's octaves 0 to 9 "
                             "hold");
  const int32_t moved =
      low < kLowestOctave ? kLowestOctave - low : kHighestOctave - high;
  notes.push_back(voice + " is written " + std::to_string(std::abs(moved)) +
                  (std::abs(moved) == 1 ? " octave " : " octaves ") +
                  (moved > 0 ? "higher" : "lower") +
                  ": MusicXML holds octaves 0 to 9 only");
  return *shift + moved;
}

Part PlannedPart(const ReadableVoice& voice) {
  Part part;
  part.Track = voice.Track;
  part.Name = voice.Name;
  part.ShortName = voice.ShortName;
  part.Percussion = voice.Drums;
  part.StartClef = ClefNamed(voice.Drums ? "percussion" : voice.Clef);
  part.Ottavas = !voice.Drums;
  if (voice.Drums) {
    part.DrumOfInstrument = PiecesOfInstruments(voice.DrumOfInstrument);
    // The kick stands in for any instrument without a piece of its own.
    std::set<std::string_view> names = {DefaultDrum().Name};
    for (const auto& [instrument, drum] : part.DrumOfInstrument)
      names.insert(drum->Name);
    for (const std::string_view name : names)
      part.Drums.push_back(&DrumNamed(name));
  }
  return part;
}

// Where the part being built stands: the bar being filled and the closed
// one held back until the next shows whether it is the last.
struct PartBuild {
  const Score& Of;
  const Part& Staff;
  bool First = false;
  ConversionStatistics& Statistics;
  const MeasureSink& Sink;
  std::vector<Event> Bar;
  int32_t Position = 0;
  bool HasSound = false;
  std::optional<Measure> Pending;
  int32_t Measures = 0;
  int32_t Ottava = 0;  // the bracket in force
  // The bar a bracket that started inside a bar ends after, at the soonest,
  // so that it holds a bar's length.
  int32_t OttavaHeldTo = 0;
  // The bracket the held-back bar would want had it a neighbour that wants
  // it too: it lies just beyond two ledger lines, within three.
  std::optional<int32_t> PendingWants;
};

void HoldMeasure(PartBuild& build, std::vector<Event> events, bool wholeRest) {
  if (build.Pending) build.Sink(*build.Pending);
  Measure measure;
  measure.Number = ++build.Measures;
  measure.WholeRest = wholeRest;
  if (!wholeRest) measure.Events = std::move(events);
  build.Pending = std::move(measure);
  if (build.First) ++build.Statistics.Bars;
}

// The event of `events` where an octave bracket may change: the first on a
// beat that no tie enters, as notation programs want a tie's two notes at
// one written pitch; null when there is none.
Event* BracketStart(std::vector<Event>& events, int32_t beatType) {
  Fraction at{0, 1};
  for (Event& event : events) {
    if (!event.TiedIn && (at.Numerator * beatType) % at.Denominator == 0)
      return &event;
    // Kept in lowest terms: a bar of many events would overflow else.
    const int64_t numerator = at.Numerator * event.Length.Denominator +
                              event.Length.Numerator * at.Denominator;
    const int64_t denominator = at.Denominator * event.Length.Denominator;
    const int64_t common = std::gcd(numerator, denominator);
    at = {numerator / common, denominator / common};
  }
  return nullptr;
}

// Starts or ends an octave bracket with the bar being closed where its
// pitches ask for it, on a beat that no tie crosses; a silent bar keeps
// the one in force, and so does a bar that a tie holds throughout. A bar only
// just off the staff (within three ledger lines) takes a bracket only with a
// neighbour that wants the same one, so that a bracket holds a passage,
// not every other bar: the held-back bar may still be given its start.
void BracketBar(PartBuild& build) {
  if (!build.Staff.Ottavas) return;
  const std::optional<int32_t> pendingWants = build.PendingWants;
  build.PendingWants.reset();
  int32_t lowest = 1000, highest = -1000;
  for (const Event& event : build.Bar)
    for (const Note& note : event.Notes) {
      lowest = std::min(lowest, StepOf(note.Sound));
      highest = std::max(highest, StepOf(note.Sound));
    }
  const int32_t beatType = build.Of.Time.BeatType;
  Event* start = BracketStart(build.Bar, beatType);
  if (lowest > highest || start == nullptr) return;
  const Clef& clef = build.Staff.StartClef;
  const StaffSteps staff = StaffStepsOf(clef);
  const int32_t wanted =
      OttavaFor(lowest, highest, staff, clef.OctaveChange, build.Ottava);
  if (wanted == build.Ottava) return;
  const int32_t bar = build.Measures + 1;
  if (build.Ottava != 0 && bar <= build.OttavaHeldTo) return;
  if (build.Ottava == 0 && pendingWants == wanted && build.Pending) {
    if (Event* early = BracketStart(build.Pending->Events, beatType)) {
      early->Ottava = wanted;
      build.Ottava = wanted;
      if (early != &build.Pending->Events.front()) build.OttavaHeldTo = bar;
      return;
    }
  }
  if (build.Ottava == 0 && WithinLedgerLines(lowest, highest, staff, 0, 3)) {
    build.PendingWants = wanted;
    return;
  }
  build.Ottava = wanted;
  start->Ottava = wanted;
  if (start != &build.Bar.front()) build.OttavaHeldTo = bar + 1;
}

void CloseBar(PartBuild& build) {
  BracketBar(build);
  HoldMeasure(build, std::move(build.Bar),
              build.Of.Timing.WholeBarRests && !build.HasSound);
  build.Bar.clear();
  build.Position = 0;
  build.HasSound = false;
}

std::vector<Note> SpellNotes(const PartBuild& build, std::string_view text,
                             std::string_view instruments) {
  std::vector<Note> notes;
  const Part& part = build.Staff;
  const bool sharps = build.Of.Timing.Sharps;
  for (const std::string_view cell : SoundingCells(text)) {
    Note note;
    if (part.Percussion) {
      StepNumber(cell, true);  // a drum hit is a note cell too
      const auto index = static_cast<size_t>(cell.data() - text.data()) / 3;
      note.Drum = &StruckDrum(part.DrumOfInstrument, instruments, index,
                              CellPitch(*ParseNoteCell(cell)));
      notes.push_back(note);
      continue;
    }
    const NoteCell parsed = *ParseNoteCell(cell);
    if (build.Of.Timing.SpellByKey) {
      note.Sound = SpellInKey(CellPitch(parsed), build.Of.KeySignature);
      note.Sound.Octave += part.OctaveShift;
      notes.push_back(note);
      continue;
    }
    const int32_t step = StepNumber(cell, sharps);
    note.Sound.Step = step % 7;
    // Flats name a black key by the letter above; E# and B# are F and C.
    note.Sound.Alter = !parsed.Sharp                                ? 0
                       : sharps                                     ? 1
                       : (parsed.Letter == 2 || parsed.Letter == 6) ? 0
                                                                    : -1;
    note.Sound.Octave = step / 7 + part.OctaveShift;
    notes.push_back(note);
  }
  return notes;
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

void AddPiece(PartBuild& build, const std::vector<Note>& notes, int32_t lines,
              bool tiedIn, bool tiedOut) {
  const Rhythm& timing = build.Of.Timing;
  Event event;
  event.Notes = notes;
  event.Length = LinesLength(lines, timing.LineValue);
  event.Values =
      timing.BeatRhythm
          ? BeatValues(build.Of.Time, timing.LineValue, timing.Dotted,
                       build.Position, lines, notes.empty())
          : BarValues(lines, timing.LineValue, timing.Dotted);
  event.TiedIn = tiedIn;
  event.TiedOut = tiedOut;
  if (!notes.empty()) build.HasSound = true;
  build.Bar.push_back(std::move(event));
}

// Adds notes (none: a rest) of `lines` lines: split at each bar line they
// cross, tied there (or cut, continued as a rest, without ties). An event
// of no length is counted but not written.
void AddNotes(PartBuild& build, std::vector<Note> notes, int64_t lines) {
  const Rhythm& timing = build.Of.Timing;
  int64_t remaining = lines;
  bool tiedIn = false;
  while (build.Position + remaining > timing.LinesPerBar) {
    const int32_t piece = timing.LinesPerBar - build.Position;
    CountPiece(build.Statistics, notes);
    const bool tied = timing.Ties && !notes.empty();
    AddPiece(build, notes, piece, tiedIn, tied);
    CloseBar(build);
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
    AddPiece(build, notes, static_cast<int32_t>(remaining), tiedIn, false);
    build.Position += static_cast<int32_t>(remaining);
  }
  if (build.Position == timing.LinesPerBar) CloseBar(build);
}

// Adds the event `text` of `lines` lines; a drum hit lasts to the end of
// its beat at most, and a rest follows it.
void AddEvent(PartBuild& build, std::string_view text,
              std::string_view instruments, int64_t lines) {
  if (lines < 0)
    throw std::logic_error("an event cannot last " + std::to_string(lines) +
                           " lines");
  std::vector<Note> notes = SpellNotes(build, text, instruments);
  if (!build.Staff.Percussion || notes.empty()) {
    AddNotes(build, std::move(notes), lines);
    return;
  }
  const int64_t hit = HitLines(build.Position, lines, build.Of.Timing.LineValue,
                               build.Of.Time.BeatType);
  AddNotes(build, std::move(notes), hit);
  if (hit < lines) AddNotes(build, {}, lines - hit);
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
  const ReadableScore* plan = request.Plan;
  if (plan != nullptr) {
    score.Title = plan->Title;
    score.Composer = plan->Composer;
    if (plan->BeatsPerMinute)
      score.StartTempo =
          Tempo{settings.TimeSignatureDenominator, *plan->BeatsPerMinute, true};
    score.FinalBarLine = true;
    if (plan->Key) score.KeySignature = *plan->Key;
    timing.SpellByKey = plan->SpellByKey;
    timing.BeatRhythm = plan->BeatRhythm;
    timing.WholeBarRests = true;
    for (const ReadableVoice& voice : plan->Voices) {
      Part part = PlannedPart(voice);
      if (!part.Percussion)
        part.OctaveShift =
            PartOctaveShift(model, part, &voice, 0, request.MusicXmlOctaves,
                            timing.Sharps, notes);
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
  PartBuild build{
      score, score.Parts.at(part), part == 0, statistics, sink, {},          0,
      false, std::nullopt,         0,         0,          0,    std::nullopt};
  events(
      [&build](std::string_view text, std::string_view instruments,
               int64_t lines) { AddEvent(build, text, instruments, lines); });
  // The last bar may stay short.
  if (!build.Bar.empty()) {
    BracketBar(build);
    HoldMeasure(build, std::move(build.Bar), false);
  }
  // A part holds one measure at least, even when its voice lasts no time.
  if (!build.Pending) {
    build.Pending.emplace();
    build.Pending->Number = 1;
  }
  build.Pending->Last = true;
  sink(*build.Pending);
}

void BuildMeasures(const ScoreModel& model, const Score& score, size_t part,
                   ConversionStatistics& statistics, const MeasureSink& sink) {
  const Part& staff = score.Parts.at(part);
  // Only drums ask which instrument plays a note.
  const EventSource events = [&model, &staff](const InstrumentEventSink& to) {
    if (staff.Percussion)
      WalkTrackWithInstrumentsOf(model, staff.Track, to);
    else
      WalkVoice(
          model, {staff.Track, {}},
          [&to](std::string_view text, int64_t lines) { to(text, {}, lines); });
  };
  BuildPartMeasures(score, part, events, statistics, sink);
}

PartMeasures MeasuresOf(const ScoreModel& model, const Score& score,
                        ConversionStatistics& statistics) {
  return [&model, &score, &statistics](size_t part, const MeasureSink& sink) {
    BuildMeasures(model, score, part, statistics, sink);
  };
}

}  // namespace morvel::music
