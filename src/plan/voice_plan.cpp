#include "plan/voice_plan.h"

#include <string>
#include <utility>

#include "music/dynamics.h"
#include "plan/arranged_parts.h"
#include "plan/drum_voices.h"
#include "plan/kit_pieces.h"
#include "plan/part_instruments.h"

namespace morvel {
namespace {

// What track `track`'s voice is named and plays, as its instrument is
// guessed from.
music::TrackNames TrackNamesOf(
    const SongData& song, const std::string& trackName,
    const std::map<std::string, int64_t>& notesOfInstrument) {
  music::TrackNames names;
  names.Name = trackName;
  for (const auto& [instrument, notes] : notesOfInstrument)
    names.Sounds.push_back({InstrumentNameOf(song, instrument), {}, notes});
  return names;
}

// The track's name, else the name of the instrument most of the notes use,
// else "Track N"; the track's and the instrument's names kept as the
// sources the parts are later named apart from.
void NameByTrack(const SongData& song, const VoiceUse& use,
                 ReadableVoice& voice) {
  const auto slot = static_cast<size_t>(voice.Track - 1);
  std::string name =
      slot < song.TrackNames.size() ? song.TrackNames[slot] : std::string();
  std::string mostUsed;
  int64_t most = 0;
  for (const auto& [instrument, notes] : use.NotesOfInstrument)
    if (notes > most) mostUsed = instrument, most = notes;
  voice.NameSources = {name, InstrumentNameOf(song, mostUsed)};
  if ((name.empty() || IsDefaultTrackName(name)) && !mostUsed.empty() &&
      !InstrumentNameOf(song, mostUsed).empty())
    name = InstrumentNameOf(song, mostUsed);
  if (name.empty()) name = "Track " + std::to_string(voice.Track);
  voice.Name = name;
}

}  // namespace

ReadableVoice PlanVoice(const VoicePlanning& planning, int track,
                        VoiceUse& use) {
  const SongData& song = planning.Song;
  const ReadableRequest& request = planning.Choices.Request;
  ReadableVoice voice;
  voice.Track = track;
  NameByTrack(song, use, voice);
  const ArrangementPart* arranged = ArrangedPartOf(planning.Arranged, track);
  const music::Instrument* chosen =
      arranged && arranged->Instrument
          ? music::FindInstrument(*arranged->Instrument)
          : nullptr;
  voice.Drums = IsDrumVoice(song, request, track, voice.Name, chosen,
                            use.NotesOfInstrument);
  if (request.UserOctaves.count(track))
    voice.OctaveOffset = planning.Choices.Tracks[track].OctaveShift - 1;
  else if (arranged && arranged->Octave)
    voice.OctaveOffset = *arranged->Octave;
  if (!use.Keys.empty()) {
    voice.LowestKey = use.Keys.begin()->first;
    voice.HighestKey = use.Keys.rbegin()->first;
  }
  const music::Instrument* plays = nullptr;
  if (!voice.Drums) {
    plays = chosen != nullptr && !music::IsKit(*chosen)
                ? chosen
                : &PitchedInstrumentOf(TrackNamesOf(song, voice.NameSources[0],
                                                    use.NotesOfInstrument));
    PlayOn(*plays, request.TransposedScore,
           arranged ? arranged->Transposed : std::nullopt, voice);
  }
  ChooseStaves(planning.Choices, {use.Keys, use.Chords, use.Bars, use.WideBars},
               arranged, plays, voice);
  if (voice.Drums) {
    PlanKitPieces(song, voice.Name, use.PitchesOfInstrument, planning.Arranged,
                  voice);
    if (planning.Plays) voice.Levels = std::move(use.Levels);
  } else if (planning.Plays) {
    // Dynamics follow the song as it plays; a song read as written keeps
    // one loudness.
    voice.Dynamics = music::FinishDynamics(use.Dynamics);
    music::ShapePhrases(voice.Dynamics, planning.Phrase);
  }
  return voice;
}

}  // namespace morvel
