// The readable score's timing as the song plays: the tempo marks where the
// song's tempo changes, the bars that pattern breaks cut short, and the
// rehearsal marks where its sections start. Where the song changes its
// lines per beat, the beat stays a beat and a line changes its note value
// (a grid of finer units, triplets for 3 lines to a beat). Where no value
// spells the new line, or the user chose the line's value, a line keeps one
// value throughout and the change shows as a change of the beat's tempo.
// A song timed by speed keeps its lines' note values too: its ticks per
// line change the tempo. A held line (a pattern delay) is a tempo of its
// own for that line.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/settings.h"
#include "music/score_plan.h"
#include "song/playback.h"
#include "song/song_index.h"

namespace morvel {

/// The tempo of the score's beat (one note of the signature's denominator)
/// at `change`, a line being 1/LineNoteValue: exact, as the song plays it.
double ScoreTempo(const TempoChange& change,
                  const ConversionSettings& settings);

/// Fills `plan`'s start tempo (when it has one), tempo changes, bar cuts,
/// rehearsal marks and, when `lineValueFollows` the song, its line grid
/// from `playback`.
void PlanPlayedTiming(const Playback& playback, const SongIndex& index,
                      const ConversionSettings& settings, bool lineValueFollows,
                      ReadablePlan& plan);

}  // namespace morvel
