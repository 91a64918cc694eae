#include "plan/readable_plan.h"

#include <algorithm>

#include "core/text.h"
#include "music/key_finding.h"
#include "plan/arranged_parts.h"
#include "plan/drum_notes.h"
#include "plan/drum_voices.h"
#include "plan/instrument_range.h"
#include "plan/kit_staves.h"
#include "plan/merged_tracks.h"
#include "plan/played_repeats.h"
#include "plan/played_timing.h"
#include "plan/song_tempo.h"
#include "plan/tempo_hiccups.h"
#include "plan/voice_names.h"
#include "plan/voice_plan.h"
#include "plan/voice_use.h"
#include "song/volume_automation.h"

namespace morvel {
namespace {

// The song's name, else the file's; its artist without a leading "by", and
// none for Renoise's placeholder.
void PlanTitles(const SongData& song, const ReadableRequest& request,
                ReadablePlan& score) {
  score.Title = Trim(song.Name).empty() || song.Name == "Untitled"
                    ? request.FileTitle
                    : std::string(Trim(song.Name));
  std::string_view artist = Trim(song.Artist);
  if (artist.size() > 3 && EqualsIgnoreCase(artist.substr(0, 3), "by "))
    artist = Trim(artist.substr(3));
  if (artist != "Somebody") score.Composer = std::string(artist);
}

// The voices whose levels are kept beside their dynamics: those that may
// join a kit or another part's staff, for the dynamics of the staff they
// end on.
std::vector<bool> LevelsKept(const SongData& song, const SongReading& model,
                             const ReadableRequest& request,
                             const Arrangement* arrangement) {
  std::vector<bool> kept;
  for (const VoiceModel& voice : model.Voices) {
    const ArrangementPart* part = ArrangedPartOf(arrangement, voice.Track);
    kept.push_back(model.Plays &&
                   (MayBeDrums(song, request, voice.Track) ||
                    (part != nullptr && part->Tracks.size() > 1)));
  }
  return kept;
}

void AddPitchClasses(const music::PitchClassUse& use,
                     music::PitchClassUse& to) {
  for (size_t pc = 0; pc < 12; ++pc) {
    to.Lines[pc] += use.Lines[pc];
    to.Heads[pc] += use.Heads[pc];
  }
}

// A track that plays no note gets no staff, unless no track plays one: a
// score keeps a staff.
void LeaveOutSilentVoices(std::vector<ReadableVoice>& voices) {
  const auto silent = [](const ReadableVoice& voice) {
    return voice.LowestKey > voice.HighestKey;
  };
  if (!std::all_of(voices.begin(), voices.end(), silent))
    std::erase_if(voices, silent);
}

// Notes the keys each part plays beyond its instrument's range, over all
// of its tracks.
void NoteRanges(const SongReading& model, const std::vector<VoiceUse>& uses,
                const std::vector<ReadableVoice>& voices,
                std::vector<std::string>& notes) {
  for (const ReadableVoice& voice : voices) {
    if (voice.Drums) continue;
    std::vector<int> tracks = {voice.Track};
    tracks.insert(tracks.end(), voice.KitTracks.begin(), voice.KitTracks.end());
    music::KeyCounts keys;
    for (size_t at = 0; at < model.Voices.size(); ++at)
      if (std::find(tracks.begin(), tracks.end(), model.Voices[at].Track) !=
          tracks.end())
        for (const auto& [key, count] : uses[at].Keys) keys[key] += count;
    NoteKeysBeyondRange(voice, keys, notes);
  }
}

// The mixer's level of each voice's track as the song plays, and where it
// rises or falls.
void MixerLevels(const SongData& song, const SongReading& model,
                 std::vector<std::vector<LevelSpan>>& levels,
                 std::vector<std::vector<music::LevelRamp>>& ramps) {
  const VolumeAutomation automation =
      ReadVolumeAutomation(model.Lines, song.DocumentVersion.value_or(63));
  if (automation.Envelopes.empty()) return;
  for (size_t at = 0; at < model.Voices.size(); ++at) {
    levels[at] = LevelOfTrack(automation, *model.Plays, model.Index,
                              model.Voices[at].Track);
    ramps[at] = music::RampsOf(levels[at]);
  }
}

// Each voice's level under the mixer, and the hairpins where it moves
// over the dynamics of its notes' own levels.
void PlanLevels(const SongReading& model, const std::vector<VoiceUse>& uses,
                std::vector<std::vector<LevelSpan>>& levels,
                std::vector<ReadableVoice>& voices) {
  for (ReadableVoice& voice : voices)
    for (size_t at = 0; at < model.Voices.size(); ++at) {
      if (model.Voices[at].Track != voice.Track || levels[at].empty()) continue;
      voice.LevelHairpins = music::OverlayRamps(voice.Dynamics, uses[at].Ramps);
      voice.Level = std::move(levels[at]);
    }
}

}  // namespace

ReadablePlan PlanReadableScore(const SongData& song, const SongReading& model,
                               const ConversionSettings& settings,
                               const TrackSettings& tracks,
                               const ReadableRequest& request,
                               std::vector<std::string>& notes,
                               const Arrangement* arrangement) {
  const int64_t linesPerBar = ComputeLinesPerBar(settings);
  // Marks are shaped by the bars of the song's lines.
  const VoicePlanning planning{
      song,
      {request, tracks},
      arrangement,
      model.Plays.has_value(),
      {linesPerBar,
       std::max<int64_t>(1, linesPerBar / settings.TimeSignatureNumerator)}};
  ReadablePlan score;
  PlanTitles(song, request, score);
  score.BeatsPerMinute = SongTempo(song, notes);
  if (model.Plays)
    PlanPlayedTiming(*model.Plays, model.Index, settings,
                     !request.UserLineValue, score);
  if (request.Fermatas)
    MarkTempoHiccups(settings.TimeSignatureDenominator, settings.LineNoteValue,
                     score);
  std::vector<std::vector<LevelSpan>> levels(model.Voices.size());
  std::vector<std::vector<music::LevelRamp>> ramps(model.Voices.size());
  if (model.Plays) {
    MixerLevels(song, model, levels, ramps);
    score.Swing = GrooveStrength(song);
  }
  std::vector<VoiceUse> uses =
      UsesOf(model, linesPerBar, LevelsKept(song, model, request, arrangement),
             std::move(ramps));
  music::PitchClassUse pitched;
  for (size_t at = 0; at < model.Voices.size(); ++at) {
    score.Voices.push_back(
        PlanVoice(planning, model.Voices[at].Track, uses[at]));
    if (!score.Voices.back().Drums)
      AddPitchClasses(uses[at].PitchClasses, pitched);
  }
  if (arrangement != nullptr)
    MergeArrangedTracks(*arrangement, uses, planning.Choices, planning.Plays,
                        score.Voices);
  for (VoiceUse& use : uses) use.Levels = {};
  LeaveOutSilentVoices(score.Voices);
  ShareKitStaves(score.Voices);
  // A song read as written is built from its tracks whole.
  if (planning.Plays) {
    std::vector<int> useTracks;
    for (const VoiceModel& voice : model.Voices)
      useTracks.push_back(voice.Track);
    GiveDrumNotesToKits(song, request, arrangement, useTracks, uses,
                        score.Voices);
  }
  if (arrangement != nullptr) ArrangeVoices(*arrangement, score);
  FinishKits(score.Voices, planning.Phrase);
  PlanLevels(model, uses, levels, score.Voices);
  NameReadableVoices(score.Voices);
  NoteRanges(model, uses, score.Voices, notes);
  if (model.Plays) PlanDelaySteps(uses, settings, score);
  score.Repeats = PlanRepeats(model, settings, score);
  if (!request.UserKey) score.Key = music::FindKey(pitched);
  score.SpellByKey = !request.UserAccidentals;
  return score;
}

}  // namespace morvel
