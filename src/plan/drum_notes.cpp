/*
 * Moves the drum notes of pitched voices onto kits that are already among the voices; it creates
 * no kit. For each track of a pitched voice, the drum instruments are picked out, gathered into a
 * temporary drum voice and offered to the kits in order. When one joins, the same instruments are
 * recorded as a share under that track on both the kit and the pitched voice, told apart by the
 * share's flag.
 */
#include "plan/drum_notes.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "plan/kit_pieces.h"
#include "plan/kit_staves.h"

namespace morvel {
namespace {

// The drum voice of the notes of `drums`, instruments of track `track`
// that `use` plays.
ReadableVoice DrumNotesOf(const SongData& song, const Arrangement* arrangement,
                          int track, const VoiceUse& use,
                          const std::set<std::string>& drums) {
  ReadableVoice voice;
  voice.Track = track;
  voice.Drums = true;
  std::map<std::string, std::set<int>> pitches;
  for (const std::string& instrument : drums) {
    const auto played = use.PitchesOfInstrument.find(instrument);
    if (played == use.PitchesOfInstrument.end()) continue;
    pitches.insert(*played);
    for (const int pitch : played->second) {
      // LowestKey above HighestKey counts as no key yet, and the next pitch then sets both ends.
      // From there, 40 followed by 36 gives the range 36 to 40.
      const bool known = voice.LowestKey <= voice.HighestKey;
      voice.LowestKey = known ? std::min(voice.LowestKey, pitch) : pitch;
      voice.HighestKey = known ? std::max(voice.HighestKey, pitch) : pitch;
    }
  }
  // Tracks count from 1 and names from 0. Track 0 would wrap to a huge slot, fail the bounds check
  // and get an empty name.
  const auto slot = static_cast<size_t>(track - 1);
  const std::string name =
      slot < song.TrackNames.size() ? song.TrackNames[slot] : std::string();
  PlanKitPieces(song, name, pitches, arrangement, voice);
  return voice;
}

// Gives the drum instruments of track `track`, which pitched voice `voice`
// plays, to the first kit of `voices` that takes them.
void GiveTrack(const SongData& song, const Arrangement* arrangement, int track,
               const VoiceUse& use, size_t voice,
               std::vector<ReadableVoice>& voices) {
  std::set<std::string> drums;
  for (const auto& [instrument, notes] : use.NotesOfInstrument)
    if (SoundsAsDrum(song, instrument)) drums.insert(instrument);
  // drums is a subset of the track's instruments, so equal sizes mean that all of them are drums.
  if (drums.empty() || drums.size() == use.NotesOfInstrument.size()) return;
  const ReadableVoice struck =
      DrumNotesOf(song, arrangement, track, use, drums);
  TrackShare share;
  for (const std::string& instrument : drums)
    share.Instruments.insert(HexPair(instrument));
  for (ReadableVoice& kit : voices) {
    // The Drums test comes first, so JoinKit is tried on kits alone, and the first to accept ends
    // the search.
    if (!kit.Drums || !JoinKit(kit, struck)) continue;
    kit.Shares[track] = {share.Instruments, true};
    // Written only after a kit has joined, so notes that no kit takes are not marked as given
    // away.
    voices[voice].Shares[track] = share;
    return;
  }
}

}  // namespace

void GiveDrumNotesToKits(const SongData& song, const ReadableRequest& request,
                         const Arrangement* arrangement,
                         const std::vector<int>& useTracks,
                         const std::vector<VoiceUse>& uses,
                         std::vector<ReadableVoice>& voices) {
  for (size_t at = 0; at < voices.size(); ++at) {
    if (voices[at].Drums) continue;
    for (const int track : PlayedTracks(voices[at])) {
      if (request.NoDrums.count(track)) continue;
      // uses runs parallel to useTracks, so the position found here indexes both; a track without
      // a use is skipped.
      const auto use = std::find(useTracks.begin(), useTracks.end(), track);
      if (use == useTracks.end()) continue;
      GiveTrack(song, arrangement, track,
                uses[static_cast<size_t>(use - useTracks.begin())], at, voices);
    }
  }
}

}  // namespace morvel
