// A readable score's parts: for each player a LilyPond score of their own
// staff (a staff pair, or a drum kit, stays one part), with the song's
// tempo, rehearsal marks, bars and simile marks, their name in the header.
// Written beside the full score, one file per part, so that each engraves
// and plays on its own.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "core/run_observer.h"
#include "music/score_plan.h"
#include "run/pipeline.h"
#include "song/score_model.h"

namespace morvel {

/// The plan of part `index` of `plan` alone, its header naming the player.
ReadableScore PartPlan(const ReadableScore& plan, size_t index);

/// Where part `index` (from 0) named `name` of the score at `scorePath`
/// goes: beside it, with the part's number and name ("song.ly" →
/// "song-02-Bass.ly"). The name keeps its ASCII letters and digits only, so
/// that a song's track name picks no folder and no file of its own.
std::string PartPath(const std::string& scorePath, size_t index,
                     const std::string& name);

/// Writes part `index` of the readable conversion (`model` read with
/// `choices`, `settings` and `plan` as the full score was) to `out` as a
/// readable LilyPond score. Throws std::runtime_error when writing fails.
void WritePartScore(const ScoreModel& model, const RunChoices& choices,
                    const ConversionSettings& settings,
                    const ReadableScore& plan, size_t index, std::ostream& out,
                    const std::string& outName);

/// Writes every part of the readable conversion beside `scorePath`, each
/// file whole or not at all, none over `songPath`. Throws
/// std::runtime_error naming the file that cannot be written.
std::vector<PartFile> WriteParts(const ScoreModel& model,
                                 const RunChoices& choices,
                                 const ConversionSettings& settings,
                                 const ReadableScore& plan,
                                 const std::string& scorePath,
                                 const std::string& songPath);

/// Removes the parts an earlier run wrote beside `scorePath`, with their
/// engravings: the files named as PartPath names them, ending in .ly, .pdf
/// or .midi. Only for a folder of this program's own, where no file of the
/// user's can bear such a name.
void RemoveEarlierParts(const std::string& scorePath);

}  // namespace morvel
