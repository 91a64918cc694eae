#include <deque>
#include <utility>
#include <vector>

#include "music/note_values.h"
#include "music/score_build.h"
#include "music/short_notes.h"
#include "music/staff_voices.h"

namespace morvel::music::building {
namespace {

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

// The measures held for simile marks to look back on.
constexpr size_t kOlderHeld = 6;

// Moves the held measure on. A bracket may have been started in it since
// it was held, and then it is no simile mark; the last bar of a group's
// mark takes the others with it.
void SinkPending(PartBuild& build) {
  Measure& pending = *build.Pending;
  if (pending.Simile != 0 && !StaysSimile(pending)) {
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

}  // namespace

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
  if (build.Pending && score.SimileMarks) MarkSimiles(build, measure);
  if (build.Pending) SinkPending(build);
  build.Similes = measure.Simile == 1 ? build.Similes + 1 : 0;
  build.Pending = std::move(measure);
}

// The voices of a closed bar as a player reads them: on each staff the
// voices that move together as one of chords, and short notes that rests
// follow as staccato notes. A further voice's rests stay in sight up to its
// last note, so that its rhythm reads without the voice beside it; after
// it the voice drops out.
void ShapeVoices(PartBuild& build, std::vector<VoiceEvents>& voices) {
  if (build.Part.Percussion) return;
  if (build.StaffVoices > 1)
    for (size_t first = 0; first < voices.size(); first += build.StaffVoices)
      MergeMovingTogether(voices, first, build.StaffVoices);
  if (build.Of.Timing.ShortNotes)
    for (VoiceEvents& events : voices)
      SpellShortNotes(events, build.Of.Timing.LineValue, build.Of.Time,
                      build.Values);
  for (size_t v = 0; v < voices.size(); ++v)
    if (v % build.StaffVoices != 0) HideTrailingRests(voices[v]);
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
      voices.push_back(sounds || (!full && !further) ? std::move(events)
                                                     : VoiceEvents{});
    }
    ShapeVoices(build, voices);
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

// Ends the part: the last bar may stay short, and a part holds one measure
// at least, even when its voice lasts no time.
void FinishPart(PartBuild& build) {
  // A hairpin still open runs to the part's last event.
  if (build.WedgeLane != nullptr) {
    Lane& lane =
        build.Lanes[static_cast<size_t>(build.WedgeLane - build.Lanes.data())];
    if (Event* last = LastEventOf(build, lane); last && !last->WedgeStarts)
      last->WedgeEnds = true;
    build.WedgeLane = nullptr;
  }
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

}  // namespace morvel::music::building
