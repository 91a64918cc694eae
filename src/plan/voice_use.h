// What each voice's track plays, found in one walk of it: the notes of each
// instrument, the keys and the chords they are struck in, the pitch classes,
// the loudness and the delays. The plan's decisions are taken from these.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/settings.h"
#include "music/clef.h"
#include "music/dynamics.h"
#include "music/hand_split.h"
#include "music/key_finding.h"
#include "music/level_dynamics.h"
#include "music/score_plan.h"
#include "song/delay_onset.h"
#include "song/song_reading.h"

namespace morvel {

/// What a walk of a voice's track finds. Nothing in it grows with the
/// length of the song as played, but the levels a kit may need.
struct VoiceUse {
  std::map<std::string, int64_t> NotesOfInstrument;          // "0A" -> notes
  music::KeyCounts Keys;                                     // MIDI keys played
  std::map<std::string, std::set<int>> PitchesOfInstrument;  // song pitches
  music::PitchClassUse PitchClasses;
  music::ChordCounts Chords;      // MIDI keys struck at once
  int64_t Bars = 0;               // bars that hold notes
  int64_t WideBars = 0;           // of them, those wider than music::kWidestBar
  music::DynamicsState Dynamics;  // of each sounding row's loudest
  // Each sounding row's loudest, kept for a voice that may join a kit,
  // whose dynamics are planned over all of its tracks' rows.
  std::vector<music::NoteLevel> Levels;
  DelayUse Delays{};  // notes by their delay
  // Where the mixer moves the voice's level, and the notes in each stretch.
  std::vector<music::LevelRamp> Ramps;
  size_t NextRamp = 0;
};

/// The use of every voice of `model`, bars of `linesPerBar` lines, the
/// levels kept of those `keepLevels` names, and the notes in each voice's
/// `ramps` of the mixer's level (none: no voice's level moves). A failure
/// is the first voice's that fails, as if they were walked in turn.
std::vector<VoiceUse> UsesOf(
    const SongReading& model, int64_t linesPerBar,
    const std::vector<bool>& keepLevels,
    std::vector<std::vector<music::LevelRamp>> ramps = {});

/// The steps a line of the score is split into for the delays of `uses`:
/// halves, thirds or quarters of a line where the song's delays fall on
/// them (see DelayStepsOf), so long as the finer unit is a value notation
/// spells; the plan's grid is made finer to match.
void PlanDelaySteps(const std::vector<VoiceUse>& uses,
                    const ConversionSettings& settings, ReadablePlan& plan);

}  // namespace morvel
