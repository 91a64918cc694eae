// A song's lead sheet: the melody of its lead part on one staff, the chord
// symbols of the whole score's harmony over it, and the form the full
// score shows (rehearsal marks, repeat signs, simile marks, multi-bar
// rests), with title, composer and tempo: a readable plan of one part and
// its chords, in the run's format, written beside the score.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/atomic_file.h"
#include "music/score_plan.h"
#include "run/pipeline.h"
#include "run/score_format.h"
#include "song/song_reading.h"

namespace morvel {

/// Where the lead sheet of the score at `scorePath` goes: beside it, the
/// score's name and "-lead" in `format`'s ending ("song.ly" →
/// "song-lead.ly", "song.mxl" → "song-lead.mxl"). No part is ever so
/// named: a part's name has a number after the score's.
std::string LeadSheetPath(const std::string& scorePath, ScoreFormat format);

/// The chord symbols of the full readable score of a conversion (`model`
/// read with `choices`, `settings` and `plan`).
std::vector<music::ScoreChord> FullScoreChords(
    const SongReading& model, const RunChoices& choices,
    const ConversionSettings& settings, const ReadablePlan& plan);

/// The lead sheet's plan: voice `lead` of `plan` alone, at concert pitch,
/// the header saying what it is and whose melody it carries, with
/// `chords` over it.
ReadablePlan LeadSheetPlan(const ReadablePlan& plan, size_t lead,
                           std::vector<music::ScoreChord> chords);

/// The lead sheet's plan of a readable conversion, or none where every
/// voice is drums and no melody is there to carry.
std::optional<ReadablePlan> PlanLeadSheet(const SongReading& model,
                                          const RunChoices& choices,
                                          const ConversionSettings& settings,
                                          const ReadablePlan& plan);

/// Writes the lead sheet of `leadPlan` (from PlanLeadSheet) to `out`, in
/// `choices`' format. Throws std::runtime_error when writing fails.
void WriteLeadSheet(const SongReading& model, const RunChoices& choices,
                    const ConversionSettings& settings,
                    const ReadablePlan& leadPlan, std::ostream& out,
                    const std::string& outName);

/// Why a song has no lead sheet, as the report says it.
inline constexpr std::string_view kNoLeadSheetNote =
    "no lead sheet: every part is drums, with no melody to carry";

/// Removes the lead sheet an earlier run wrote beside `scorePath` in
/// `format`: a regular file so named, not a link, folder or device.
void RemoveEarlierLeadSheet(const std::string& scorePath, ScoreFormat format);

/// A lead sheet written, closed but not committed, into a file of `staged`.
struct StagedLeadSheet {
  std::string Path;
  ReadablePlan Plan;
};

/// Plans and writes the lead sheet beside `scorePath` into a file of
/// `staged`, none over `songPath`; none where PlanLeadSheet gives none.
std::optional<StagedLeadSheet> StageLeadSheet(
    const SongReading& model, const RunChoices& choices,
    const ConversionSettings& settings, const ReadablePlan& plan,
    const std::string& scorePath, const std::string& songPath,
    std::deque<AtomicFile>& staged, LinkPolicy links = LinkPolicy::Replace);

}  // namespace morvel
