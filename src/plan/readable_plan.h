// How the song's own data reaches a readable score: the meter and line value
// it asks for (unless the user chose them), and per voice the name, clef and
// drum staff. An explicit user choice always wins over the song.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/readable_request.h"
#include "core/settings.h"
#include "music/score_plan.h"
#include "song/arrangement.h"
#include "song/score_model.h"
#include "song/song_data.h"

namespace morvel {

/// Takes the song's meter and line value into `settings` where the user did
/// not choose them; returns a note for each value of the song that could
/// not be used.
std::vector<std::string> ApplySongMeter(const SongData& song,
                                        const ReadableRequest& request,
                                        ConversionSettings& settings);

/// Title, composer, tempo, the key the pitched voices fit best (unless the
/// user chose one), and each voice's name, clef or two staves, and drums,
/// drum tracks gathered on kit staves; voices that play no note are left
/// out while another plays one. `settings` give the bar the voices' spans
/// are measured in. Adds a note to `notes` for each value of the song that
/// could not be used. An `arrangement` (checked: its instruments known)
/// has the last word but for the user's explicit options: each part's
/// instrument, octave, staves, clef and names, in its order, and the title
/// and composer.
ReadableScore PlanReadableScore(const SongData& song, const ScoreModel& model,
                                const ConversionSettings& settings,
                                const TrackSettings& tracks,
                                const ReadableRequest& request,
                                std::vector<std::string>& notes,
                                const Arrangement* arrangement = nullptr);

/// Names and short names for `voices` that no two share, from each one's
/// NameSources; again after voices are left out, as in a score of the
/// opening bars.
void NameReadableVoices(std::vector<ReadableVoice>& voices);

/// The tempos Renoise accepts, in beats a minute, and the one a new song
/// of Renoise's has.
inline constexpr double kMinSongTempo = 32;
inline constexpr double kMaxSongTempo = 999;
inline constexpr int32_t kDefaultSongTempo = 125;

/// The song's tempo in whole beats a minute, none when it names none; a
/// value Renoise does not accept (not a number, out of range) is replaced
/// by Renoise's default, with a note saying so.
std::optional<int32_t> SongTempo(const SongData& song,
                                 std::vector<std::string>& notes);

}  // namespace morvel
