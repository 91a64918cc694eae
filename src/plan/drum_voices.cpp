/*
 * Sorts voices into drum and pitched ones, first by a broad guess per track, later by a verdict
 * that weighs the notes played, and completes the kits at the end. In both decisions a forced drum
 * track wins over one barred from drums.
 */
#include "plan/drum_voices.h"

#include "music/drum_names.h"
#include "music/dynamics.h"
#include "music/kit_piece_names.h"
#include "plan/kit_pieces.h"
#include "song/pattern_row.h"

namespace morvel {

bool MayBeDrums(const SongData& song, const ReadableRequest& request,
                int track) {
  if (request.ForceDrums.count(track)) return true;
  if (request.NoDrums.count(track)) return false;
  const auto slot = static_cast<size_t>(track - 1);
  const std::string name =
      slot < song.TrackNames.size() ? song.TrackNames[slot] : std::string();
  if (SaysDrums(name) || SaysDrums("Track " + std::to_string(track)) ||
      music::KitPieceOfName(name).Drum)
    return true;
  // Any drum instrument in the song is enough, whether or not this track plays it, so the answer
  // errs towards true.
  for (size_t instrument = 0; instrument < song.InstrumentNames.size();
       ++instrument)
    if (SoundsAsDrum(song, InstrumentText(static_cast<int16_t>(instrument))))
      return true;
  return false;
}

bool IsDrumVoice(const SongData& song, const ReadableRequest& request,
                 int track, const std::string& name,
                 const music::Instrument* chosen,
                 const std::map<std::string, int64_t>& notesOfInstrument) {
  int64_t drumNotes = 0, allNotes = 0;
  for (const auto& [instrument, notes] : notesOfInstrument) {
    allNotes += notes;
    if (SoundsAsDrum(song, instrument)) drumNotes += notes;
  }
  // A chosen instrument settles the matter before name and notes are looked at. The majority is
  // strict: 6 drum notes of 10 make a kit, 5 of 10 do not, nor does a voice without notes.
  return request.ForceDrums.count(track) ||
         (!request.NoDrums.count(track) &&
          (chosen != nullptr
               ? music::IsKit(*chosen)
               : music::KitPieceOfName(name).Drum || 2 * drumNotes > allNotes));
}

void FinishKits(std::vector<ReadableVoice>& voices,
                const music::PhraseLines& phrase) {
  for (ReadableVoice& voice : voices) {
    if (!voice.Drums) continue;
    PlaceUnknownDrums(voice);
    voice.Dynamics = music::PlanDynamics(voice.Levels);
    music::ShapePhrases(voice.Dynamics, phrase);
    // Cleared last, because PlanDynamics reads the levels above.
    voice.Levels = {};
  }
}

}  // namespace morvel
