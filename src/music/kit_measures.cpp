#include <algorithm>
#include <limits>
#include <optional>

#include "music/drum_kit.h"
#include "music/note_values.h"
#include "music/score_build.h"

namespace morvel::music::building {
namespace {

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
    levels[i] = Loudness{0, {}};
  }
}

}  // namespace

// Builds a percussion part from the rows of its tracks, the hands in one
// voice and the feet in another when the kit has both. A hit is never
// tied: it lasts to its voice's next hit within its beat, and rests fill
// the rest.
void BuildKitMeasures(const SongReading& model, const Score& score, size_t part,
                      ConversionStatistics& statistics,
                      const MeasureSink& sink) {
  const Part& staff = score.Parts.at(part);
  const size_t count = staff.HandsAndFeet ? 2 : 1;
  PartBuild build = StartPart(score, part, statistics, sink, count);
  TakeSong(build, model);
  std::vector<KitVoice> voices(count);
  std::vector<std::vector<Note>> struck(count);
  std::vector<Loudness> levels(count, Loudness{0, {}});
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
          TakeEffects(build, levels[voice], cell, row.Effects, row.Line);
          // A drum's pitch neither glides nor bends on its staff.
          levels[voice].Plays.GlissandoEnds = false;
          levels[voice].Plays.Bend = 0;
        }
      },
      grid.Steps, &staff.Shares);
  if (at) StrikeLine(build, voices, struck, levels, *at);
  const int64_t end = UnitAt(grid, played);
  for (size_t i = 0; i < count; ++i)
    AdvanceKitVoice(build, i, voices[i], end, true);
  FinishPart(build);
}

}  // namespace morvel::music::building
