// A readable score's parts: for each player a LilyPond score of their own
// staff (a staff pair, or a drum kit, stays one part), with the song's
// tempo, rehearsal marks, bars and simile marks, their name in the header.
// Written beside the full score, one file per part, so that each engraves
// and plays on its own.
#pragma once

#include <cstddef>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/run_observer.h"
#include "music/score_plan.h"
#include "run/pipeline.h"
#include "song/song_reading.h"

namespace morvel {

/// The plan of part `index` of `plan` alone, its header naming the player.
ReadablePlan PartPlan(const ReadablePlan& plan, size_t index);

/// Where part `index` (from 0) named `name` of the score at `scorePath`
/// goes: beside it, with the part's number and name ("song.ly" →
/// "song-02-Bass.ly"). The name keeps its ASCII letters and digits only, so
/// that a song's track name picks no folder and no file of its own. The
/// file name, with any ending its engraving takes, fits the file system's
/// limit of kLongestPartFileName bytes: a long score's name is cut first,
/// the same for every part and never inside a UTF-8 character, so that the
/// numbers keep the parts apart.
std::string PartPath(const std::string& scorePath, size_t index,
                     const std::string& name);

/// The longest file name a part, or its PDF or MIDI file, is given.
inline constexpr size_t kLongestPartFileName = 255;

/// Whether `fileName` (no folder) is one PartPath gives a part of the score
/// at `scorePath`, or that part's PDF or MIDI file: the score's name as
/// parts take it, a number of two digits or more and a name of ASCII
/// letters, digits and dashes, each after a dash, and ".ly", ".pdf" or
/// ".midi".
bool IsPartFileName(const std::string& scorePath, const std::string& fileName);

/// Whether the part of `voice` is played on an instrument that reads chord
/// symbols: a keyboard, a guitar or a bass (the piano where none is named).
bool ReadsChordSymbols(const ReadableVoice& voice);

/// Writes part `index` of the readable conversion (`model` read with
/// `choices`, `settings` and `plan` as the full score was) to `out` as a
/// readable LilyPond score, with `chords` (the full score's) over its staff
/// where its instrument reads chord symbols. Throws std::runtime_error when
/// writing fails.
void WritePartScore(const SongReading& model, const RunChoices& choices,
                    const ConversionSettings& settings,
                    const ReadablePlan& plan, size_t index, std::ostream& out,
                    const std::string& outName,
                    const std::vector<music::ScoreChord>& chords = {});

/// Writes every part of the readable conversion beside `scorePath` into a
/// file of `staged`, those of instruments that read chord symbols with the
/// full score's, closed but not committed, so that the caller puts the
/// parts in place together with the score (CommitTogether), none over
/// `songPath`. The parts' names are cleaned as the parts' headers show
/// them. Throws std::runtime_error naming the file that cannot be written.
std::vector<PartFile> WriteParts(
    const SongReading& model, const RunChoices& choices,
    const ConversionSettings& settings, const ReadablePlan& plan,
    const std::string& scorePath, const std::string& songPath,
    std::deque<AtomicFile>& staged, LinkPolicy links = LinkPolicy::Replace);

/// Removes the parts an earlier run wrote beside `scorePath` that `kept`
/// (this run's) does not name, with their engravings: the files
/// IsPartFileName recognises. A score's set of parts is so replaced as a
/// whole; a file of the user's is safe unless named exactly so.
void RemoveEarlierParts(const std::string& scorePath,
                        const std::vector<PartFile>& kept = {});

}  // namespace morvel
