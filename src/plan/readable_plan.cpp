#include "plan/readable_plan.h"

#include <algorithm>

#include "core/text.h"
#include "music/key_finding.h"
#include "plan/arranged_parts.h"
#include "plan/drum_notes.h"
#include "plan/drum_voices.h"
#include "plan/kit_staves.h"
#include "plan/merged_tracks.h"
#include "plan/played_repeats.h"
#include "plan/played_timing.h"
#include "plan/song_tempo.h"
#include "plan/voice_names.h"
#include "plan/voice_plan.h"
#include "plan/voice_use.h"

namespace morvel {
namespace {

// The song's name, else the file's; its artist without a leading "by", and
// none for Renoise's placeholder.
void PlanTitles(const SongData& song, const ReadableRequest& request,
                ReadableScore& score) {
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
std::vector<bool> LevelsKept(const SongData& song, const ScoreModel& model,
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

}  // namespace

ReadableScore PlanReadableScore(const SongData& song, const ScoreModel& model,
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
  ReadableScore score;
  PlanTitles(song, request, score);
  score.BeatsPerMinute = SongTempo(song, notes);
  if (model.Plays)
    PlanPlayedTiming(*model.Plays, model.Index, settings,
                     !request.UserLineValue, score);
  std::vector<VoiceUse> uses =
      UsesOf(model, linesPerBar, LevelsKept(song, model, request, arrangement));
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
  NameReadableVoices(score.Voices);
  if (model.Plays) PlanDelaySteps(uses, settings, score);
  score.Repeats = PlanRepeats(model, settings, score);
  if (!request.UserKey) score.Key = music::FindKey(pitched);
  score.SpellByKey = !request.UserAccidentals;
  return score;
}

}  // namespace morvel
