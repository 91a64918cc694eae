#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/choices.h"
#include "music/drum_kit.h"
#include "music/hand_split.h"
#include "music/instruments.h"
#include "music/key_signature.h"
#include "music/note_values.h"
#include "music/score_build.h"
#include "song/delay_onset.h"

namespace morvel::music::building {
namespace {

// The notes of the sounding cells of `cells`, in order.
std::vector<Note> SpellCells(const Score& score, const Part& part,
                             std::span<const NoteColumnCell> cells) {
  std::vector<Note> notes;
  for (const NoteColumnCell& cell : cells)
    if (cell.Sounds()) notes.push_back(SpellCell(score, part, cell));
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
  const DynamicsPlan& dynamics = build.Part.Dynamics;
  const int64_t line = LineStartAt(timing.Grid, lane.BarStart + lane.Position);
  // A hairpin ends in the voice it started in, at its first event from the
  // line of its last mark on; a later play of a repeat is not written.
  const bool written =
      (!dynamics.Hairpins.empty() || !build.Part.LevelHairpins.empty()) &&
      !LaterPlayAt(build.Of, line);
  if (written && build.WedgeLane == &lane && line >= build.WedgeEnd) {
    event.WedgeEnds = true;
    build.WedgeLane = nullptr;
  }
  if (!rest) {
    event.Plays = PieceMarks(loudness.Plays, tiedIn);
    if (!tiedIn) SayWordsOnce(lane, event.Plays);
    if (event.Plays.GlissandoEnds) StartGlissando(build, lane, event);
    if (!build.Part.Level.empty())
      event.Velocity = VelocityAt(build, loudness.Volume, line);
  }
  if (!rest && !dynamics.Marks.empty()) {
    event.Velocity = VelocityAt(build, loudness.Volume, line);
    // Marks stand at a note's start, not where a tie carries it on; a note
    // the delay column holds back takes its line's.
    if (const auto mark = dynamics.Marks.find(line);
        !tiedIn && mark != dynamics.Marks.end() &&
        build.Marked.insert(line).second) {
      event.Mark = mark->second;
      const auto hairpin = dynamics.Hairpins.find(line);
      // A kit's feet are written bar by bar, as voices a hairpin cannot
      // run on from.
      const bool carries = !build.Part.HandsAndFeet || &lane == &build.Lanes[0];
      if (written && hairpin != dynamics.Hairpins.end() &&
          build.WedgeLane == nullptr && carries) {
        event.WedgeStarts = hairpin->second.Shape;
        event.Niente = hairpin->second.Niente;
        build.WedgeLane = &lane;
        build.WedgeEnd = hairpin->second.End;
      }
    }
    event.Accent = !tiedIn && dynamics.Accents.count(line) > 0;
  }
  if (!rest && !build.Part.LevelHairpins.empty() &&
      !LaterPlayAt(build.Of, line)) {
    // A hairpin over one held note ends on its last piece.
    if (build.WedgeLane == &lane && build.WedgeHeld && tiedIn && !tiedOut &&
        !event.WedgeEnds) {
      event.WedgeEnds = true;
      build.WedgeLane = nullptr;
    } else {
      StartLevelHairpin(build, lane, event, line, tiedOut);
    }
  }
  if (!rest) lane.HasSound = true;
  lane.Bar.push_back(std::move(event));
}

}  // namespace

// The tracks a part's staff plays: its own, then the further ones.
std::vector<int> StaffTracks(const Part& part) {
  std::vector<int> tracks = {part.Track};
  tracks.insert(tracks.end(), part.KitTracks.begin(), part.KitTracks.end());
  return tracks;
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

std::vector<Note> SpellNotes(const PartBuild& build,
                             std::span<const NoteColumnCell> cells) {
  return SpellCells(build.Of, build.Part, cells);
}

// Adds notes (none: a rest) of `lines` lines to `lane`: split at each bar
// line they cross, tied there (or cut, continued as a rest, without ties).
// An event of no length is counted but not written. `tiedIn`: a tie brings
// the notes in; `tiedOut`: their last piece ties on to the next event.
void AddNotes(PartBuild& build, Lane& lane, std::vector<Note> notes,
              int64_t lines, const Loudness& loudness, bool tiedIn,
              bool tiedOut) {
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

// The loudness of an event's notes: the loudest of its sounding cells.
Loudness LoudnessOf(std::span<const NoteColumnCell> cells) {
  Loudness loudness{0, {}};
  for (const NoteColumnCell& cell : cells)
    if (cell.Sounds())
      loudness.Volume = std::max(loudness.Volume, VolumeOf(cell.Volume));
  return loudness;
}

int32_t LowerStaffBelow(std::span<const NoteColumnCell> cells, const Part& part,
                        int32_t split) {
  if (part.SplitKey == 0) return std::numeric_limits<int32_t>::min();
  // A row's chord is sorted in place on the stack: this runs for every row
  // of a keyboard part.
  constexpr size_t kOnStack = 64;
  std::array<int, kOnStack> onStack{};
  std::vector<int> onHeap;
  size_t count = 0;
  for (const NoteColumnCell& cell : cells)
    if (cell.Sounds()) ++count;
  int* keys = onStack.data();
  if (count > kOnStack) {
    onHeap.resize(count);
    keys = onHeap.data();
  }
  // Song keys count from C-0 as 12, as the split key does, which is
  // written middle C.
  const int written = kHandsPart - part.SplitKey + 12;
  size_t at = 0;
  for (const NoteColumnCell& cell : cells)
    if (cell.Sounds()) keys[at++] = cell.Key + written;
  std::sort(keys, keys + count);
  return LeftHandBelow(std::span<const int>(keys, count), split) - written;
}

int32_t BarSplitAt(const Part& part, int64_t line, size_t& next) {
  const std::vector<BarSplit>& splits = part.BarSplits;
  while (next + 1 < splits.size() && splits[next + 1].Start <= line) ++next;
  if (next < splits.size() && splits[next].Start <= line)
    return splits[next].Key;
  return kHandsPart;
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

}  // namespace morvel::music::building
