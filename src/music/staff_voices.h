// How the voices of one staff stand within a bar: which of them takes its
// stems up (the higher line), and which move together closely enough to
// be written as one voice of chords.
#pragma once

#include <cstddef>
#include <vector>

#include "music/music_score.h"

namespace morvel::music {

/// The voices `first` to `first + count - 1` of a measure's `voices` that
/// hold events, the highest line first: by the mean staff step of their
/// heads, a voice of rests only last, equals in their order. A writer gives
/// the first stems up and the second stems down (the third and fourth up
/// and down again, shifted aside).
std::vector<size_t> StemOrder(const std::vector<VoiceEvents>& voices,
                              size_t first, size_t count);

/// Writes each voice of the staff (`first`, `count` as above) that moves
/// with an earlier one as chords of that one, and leaves it silent: the
/// same values and rests at the same places, the same ties, no head of one
/// pitch in both, no mark of its own, and no tie over the bar lines, which
/// would bind notes of two voices.
void MergeMovingTogether(std::vector<VoiceEvents>& voices, size_t first,
                         size_t count);

/// Hides the rests of a further voice after its last note in the bar: the
/// voice drops out there, and its rests up to that note stay in sight.
void HideTrailingRests(VoiceEvents& events);

}  // namespace morvel::music
