#include <algorithm>
#include <cmath>

#include "music/score_build.h"

namespace morvel::music::building {
namespace {

// Tremolo strokes no finer than this value, no coarser than an eighth.
constexpr int32_t kFinestTremolo = 128;
constexpr int32_t kCoarsestTremolo = 8;

// The note value of strokes every `ticks` ticks: a line of 1/LineValue
// holds TicksPerLine ticks; rounded to the nearest power of two.
int32_t TremoloValue(const PartBuild& build, int32_t ticks) {
  const double strokes = static_cast<double>(build.Of.Timing.LineValue) *
                         build.TicksPerLine / std::max(ticks, 1);
  const int32_t value =
      1 << static_cast<int32_t>(std::lround(std::log2(std::max(strokes, 1.0))));
  return std::clamp(value, kCoarsestTremolo, kFinestTremolo);
}

void Count(ConversionStatistics& statistics, EffectKind kind) {
  ++statistics.EffectNotes[static_cast<size_t>(kind)];
}

// Whether the mixer moves the level of a part on `line`, or holds it
// away from full.
bool Automated(const Part& part, int64_t line) {
  if (part.Level.empty()) return false;
  const double gain = GainAt(part.Level, static_cast<double>(line));
  return std::abs(gain - 1) > 1e-3 ||
         std::any_of(part.Level.begin(), part.Level.end(),
                     [line](const LevelSpan& span) {
                       return span.Start <= line && line < span.End &&
                              span.StartGain != span.EndGain;
                     });
}

// Marks the notation of one effect on the notes.
void Mark(PartBuild& build, Playing& plays, const NoteEffect& effect) {
  switch (effect.Kind) {
    case EffectKind::Glide:
      plays.GlissandoEnds = true;
      break;
    case EffectKind::Retrigger:
      if (effect.Ticks() > 0)
        plays.Tremolo =
            std::max(plays.Tremolo, TremoloValue(build, effect.Ticks()));
      break;
    case EffectKind::Cut:
      plays.Staccato = true;
      break;
    case EffectKind::PitchSlideUp:
      plays.Bend = 1;
      break;
    case EffectKind::PitchSlideDown:
      plays.Bend = -1;
      break;
    case EffectKind::Vibrato:
      plays.Vibrato = true;
      break;
    case EffectKind::Backwards:
      plays.Reversed = true;
      break;
    case EffectKind::Arpeggio:
      plays.Arpeggio = true;
      break;
    default:
      break;
  }
}

}  // namespace

void TakeSong(PartBuild& build, const SongReading& model) {
  if (!model.Plays) return;
  build.Effects = true;
  build.Codes = model.Plays->Codes;
  if (!model.Plays->Tempos.empty())
    build.TicksPerLine = std::max(model.Plays->Tempos.front().TicksPerLine, 1);
}

void TakeEffects(PartBuild& build, Loudness& loudness,
                 const NoteColumnCell& cell,
                 std::span<const EffectCommand> effects, int64_t line) {
  if (!cell.Sounds() || !build.Effects) return;
  const NoteEffects found = EffectsOfNote(cell, effects, build.Codes);
  uint32_t counted = 0;  // each kind once a note
  for (const NoteEffect& effect : found.All()) {
    const uint32_t bit = 1u << static_cast<uint32_t>(effect.Kind);
    if ((counted & bit) == 0) Count(build.Statistics, effect.Kind);
    counted |= bit;
    Mark(build, loudness.Plays, effect);
  }
  if (!build.Part.Level.empty() &&
      Automated(build.Part, UnitAt(build.Of.Timing.Grid, line)))
    Count(build.Statistics, EffectKind::VolumeAutomation);
  // The groove plays the second line of each pair late.
  if (build.Of.Swing > 0 && line % 2 == 1)
    Count(build.Statistics, EffectKind::Groove);
}

Playing PieceMarks(const Playing& plays, bool tiedIn) {
  if (!tiedIn) return plays;
  Playing piece;
  piece.Tremolo = plays.Tremolo;
  return piece;
}

Event* LastEventOf(PartBuild& build, Lane& lane) {
  const size_t v = static_cast<size_t>(&lane - build.Lanes.data());
  if (!lane.Bar.empty()) return &lane.Bar.back();
  if (!lane.Closed.empty() && !lane.Closed.back().first.empty())
    return &lane.Closed.back().first.back();
  if (build.Pending && build.Pending->Simile == 0 &&
      v < build.Pending->Voices.size() && !build.Pending->Voices[v].empty())
    return &build.Pending->Voices[v].back();
  return nullptr;
}

void SayWordsOnce(Lane& lane, Playing& plays) {
  const auto once = [](bool& said, bool& now) {
    const bool before = said;
    said = now;
    now = now && !before;
  };
  once(lane.Vibrato, plays.Vibrato);
  once(lane.Reversed, plays.Reversed);
  once(lane.Arpeggio, plays.Arpeggio);
}

void StartGlissando(PartBuild& build, Lane& lane, Event& event) {
  event.Plays.GlissandoEnds = false;
  Event* before = LastEventOf(build, lane);
  if (before == nullptr || before->Notes.empty() || event.Notes.empty()) return;
  // A line joins single notes; between chords it would stand for none.
  if (before->Notes.size() != 1 || event.Notes.size() != 1) return;
  before->Plays.GlissandoStarts = true;
  event.Plays.GlissandoEnds = true;
}

void StartLevelHairpin(PartBuild& build, Lane& lane, Event& event, int64_t line,
                       bool tiedOut) {
  const std::vector<LevelHairpin>& hairpins = build.Part.LevelHairpins;
  size_t& next = build.NextLevelHairpin;
  while (next < hairpins.size() && hairpins[next].End <= line) ++next;
  if (next == hairpins.size() || line < hairpins[next].Start ||
      build.WedgeLane != nullptr || &lane != &build.Lanes[0] ||
      event.WedgeStarts)
    return;
  const LevelHairpin& hairpin = hairpins[next++];
  // A kit of hands and feet is written bar by bar, in voices no hairpin
  // runs on from: a fade to nothing is said in words alone.
  if (build.Part.HandsAndFeet || (hairpin.Held && !tiedOut)) {
    event.Niente = hairpin.Niente;
    return;
  }
  build.WedgeHeld = hairpin.Held;
  event.WedgeStarts = hairpin.Shape;
  event.Niente = hairpin.Niente;
  build.WedgeLane = &lane;
  build.WedgeEnd = hairpin.End;
}

int32_t VelocityAt(const PartBuild& build, int32_t volume, int64_t line) {
  if (build.Part.Level.empty()) return VelocityOfVolume(volume);
  const double gain = GainAt(build.Part.Level, static_cast<double>(line));
  const auto level = static_cast<int32_t>(std::lround(volume * gain));
  return VelocityOfVolume(std::clamp(level, 0, kFullVolume));
}

}  // namespace morvel::music::building
