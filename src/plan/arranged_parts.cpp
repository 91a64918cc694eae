/*
 * Overrides a plan's title and composer from an arrangement, sorts its voices by part, then hands
 * part names to the voices that open parts. Where two parts list the same track, the earlier part
 * wins both in the sorting and in the naming.
 */
#include "plan/arranged_parts.h"

#include <algorithm>
#include <map>

#include "plan/kit_staves.h"

namespace morvel {

const ArrangementPart* ArrangedPartOf(const Arrangement* arrangement,
                                      int track) {
  if (arrangement == nullptr) return nullptr;
  for (const ArrangementPart& part : arrangement->Parts)
    if (std::find(part.Tracks.begin(), part.Tracks.end(), track) !=
        part.Tracks.end())
      return &part;
  return nullptr;
}

void ArrangeVoices(const Arrangement& arrangement, ReadablePlan& plan) {
  if (arrangement.Title) plan.Title = *arrangement.Title;
  if (arrangement.Composer) plan.Composer = *arrangement.Composer;
  // Each voice's place: its part's, else after every part's.
  std::map<int, size_t> placeOfTrack;
  const size_t parts = arrangement.Parts.size();
  // emplace leaves an existing entry alone, so a track listed by parts 0 and 2 keeps place 0, the
  // part ArrangedPartOf finds too.
  for (size_t at = 0; at < parts; ++at)
    for (const int32_t track : arrangement.Parts[at].Tracks)
      placeOfTrack.emplace(track, at);
  const auto placeOf = [&](const ReadableVoice& voice) {
    const auto found = placeOfTrack.find(voice.Track);
    return found == placeOfTrack.end() ? parts : found->second;
  };
  // The sort has to be stable: voices of one part, and those of no part, compare equal and keep
  // their former order.
  std::stable_sort(plan.Voices.begin(), plan.Voices.end(),
                   [&](const ReadableVoice& a, const ReadableVoice& b) {
                     return placeOf(a) < placeOf(b);
                   });
  for (ReadableVoice& voice : plan.Voices) {
    const ArrangementPart* part = ArrangedPartOf(&arrangement, voice.Track);
    if (part == nullptr) continue;
    // The part's names are its first staff's: the one of its first track
    // that the score keeps.
    const std::vector<int> played = PlayedTracks(voice);
    // Tracks.front() exists here, since the part was found by a track it lists. With Tracks {3,
    // 5}, the voice of track 5 opens the part only if it also plays 3 or no voice has 3 as its
    // Track.
    const bool opens =
        std::find(played.begin(), played.end(), part->Tracks.front()) !=
            played.end() ||
        std::none_of(plan.Voices.begin(), plan.Voices.end(),
                     [&](const ReadableVoice& other) {
                       return other.Track == part->Tracks.front();
                     });
    if (!opens || voice.Track != PlayedTracks(voice).front()) continue;
    if (part->Name) {
      voice.Name = *part->Name;
      voice.NameChosen = true;
    }
    if (part->ShortName) {
      voice.ShortName = *part->ShortName;
      voice.ShortNameChosen = true;
    }
  }
}

}  // namespace morvel
