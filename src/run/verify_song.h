// --verify for a run: writes the score of a conversion again in memory (with
// the octaves of out-of-range voices moved into MIDI's range where needed)
// and hands it to verification, which plays it and holds it to the song.
// What a readable score shows is handed over as the written facts (which
// track each staff plays, the keys of its drums, its octaves), never as
// the plan's rules.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/settings.h"
#include "run/direct_conversion.h"
#include "run/score_format.h"
#include "verify/song_verify.h"

namespace morvel {

/// The MuseScore program that plays a MusicXML score into MIDI.
inline const std::string kMuseScore(PlayerOf(ScorePlayer::MuseScore).Program);

/// Verifies the score of `conversion` (made with `recordEvents`), or the
/// readable score of another plan of it, `other` (a part's, see
/// score_parts.h, or the lead sheet's, see lead_sheet.h), played by `player`
/// (LilyPond, or MuseScore for a MusicXML score). Uses `renderedMidi` when
/// given and no voice needs another octave; else plays a copy written in
/// memory, with the octaves of out-of-range voices moved into range.
VerifyResult VerifySong(const std::string& songPath,
                        const ConversionSettings& settings,
                        const TrackSettings& tracks,
                        const SongConversion& conversion,
                        const std::string& player,
                        const std::optional<std::string>& renderedMidi,
                        std::optional<std::chrono::seconds> timeLimit = {},
                        const ReadablePlan* other = nullptr);

/// What a readable score of `plan` writes, as verification reads it:
/// each staff's track, kit tracks and drum keys, octaves and staves, and
/// the score's grid of lines, bar cuts and tempo mark. `settings` are the
/// ones the score was written with.
WrittenScore WrittenScoreOf(const ReadablePlan& plan,
                            const ConversionSettings& settings);

/// How `format` is played into MIDI, as its row says, by `program` (found
/// for the row's player).
ScorePlay ScorePlayOf(ScoreFormat format, const std::string& program);

}  // namespace morvel
