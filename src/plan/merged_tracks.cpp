/*
 * Folds the pitched voices of each arrangement part with several tracks into one head voice. The
 * members' note statistics are pooled first, then the staves and dynamics are chosen again from
 * the pool. Absorbed voices are only flagged along the way and dropped at the end, because voices
 * and their uses are paired by index.
 */
#include "plan/merged_tracks.h"

#include <algorithm>

#include "music/instruments.h"

namespace morvel {

void MergeArrangedTracks(const Arrangement& arrangement,
                         const std::vector<VoiceUse>& uses,
                         const StaffChoices& choices, bool plays,
                         std::vector<ReadableVoice>& voices) {
  std::vector<bool> merged(voices.size(), false);
  for (const ArrangementPart& part : arrangement.Parts) {
    if (part.Tracks.size() < 2) continue;
    std::vector<size_t> members;
    // Members follow the part's track order, not the voices' order: for tracks {3, 1} the voice of
    // track 3 is the head. Drums and voices with an empty key range are passed over.
    for (const int32_t track : part.Tracks)
      for (size_t at = 0; at < voices.size(); ++at)
        if (voices[at].Track == track && !voices[at].Drums &&
            voices[at].LowestKey <= voices[at].HighestKey)
          members.push_back(at);
    if (members.size() < 2) continue;
    ReadableVoice& head = voices[members.front()];
    // Pooled in copies, as the uses are const.
    music::KeyCounts keys = uses[members.front()].Keys;
    music::ChordCounts chords = uses[members.front()].Chords;
    // The tracks' bars counted apart: a wide bar of one track is one.
    int64_t bars = uses[members.front()].Bars;
    int64_t wideBars = uses[members.front()].WideBars;
    std::vector<music::NoteLevel> levels = uses[members.front()].Levels;
    for (size_t m = 1; m < members.size(); ++m) {
      const size_t at = members[m];
      head.KitTracks.push_back(voices[at].Track);
      head.LowestKey = std::min(head.LowestKey, voices[at].LowestKey);
      head.HighestKey = std::max(head.HighestKey, voices[at].HighestKey);
      for (const auto& [key, count] : uses[at].Keys) keys[key] += count;
      bars = std::max(bars, uses[at].Bars);
      wideBars += uses[at].WideBars;
      // Here `keys` is one chord's keys and hides the pooled counts of the same name.
      for (const auto& [keys, times] : uses[at].Chords)
        music::CountChord(chords, keys, times);
      levels.insert(levels.end(), uses[at].Levels.begin(),
                    uses[at].Levels.end());
      merged[at] = true;
    }
    // Has to follow the loop, since the head's key range and the counts are complete only then.
    ChooseStaves(choices, {keys, chords, bars, wideBars}, &part,
                 music::FindInstrument(head.Instrument), head);
    if (plays) {
      // Levels were appended track by track, so they are put back in line order; notes on one line
      // keep the order of their tracks.
      std::stable_sort(
          levels.begin(), levels.end(),
          [](const music::NoteLevel& a, const music::NoteLevel& b) {
            return a.Line < b.Line;
          });
      head.Dynamics = music::PlanDynamics(levels);
    }
  }
  std::vector<ReadableVoice> kept;
  for (size_t at = 0; at < voices.size(); ++at)
    if (!merged[at]) kept.push_back(std::move(voices[at]));
  voices = std::move(kept);
}

}  // namespace morvel
