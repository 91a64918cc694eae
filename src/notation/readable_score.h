// The readable LilyPond score: renders the music model as the LilyPond
// score a musician plays from: titles, tempo, staff names, true octaves,
// a clef or a drum staff for each part, octave brackets, whole-bar rests
// compressed into multi-bar rests, and staves hidden where a system has
// nothing for them. Every musical decision is the model's.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "music/music_score.h"

namespace morvel {

/// The LilyPond version the readable score is written for.
inline constexpr std::string_view kReadableLilyPondVersion = "2.24.0";

/// Writes `score` to `out`, taking each part's measures from `measures` as
/// it goes; `outName` names the output in error texts. Throws what
/// `measures` throws, and std::runtime_error when writing fails.
void WriteReadableScore(const music::Score& score,
                        const music::PartMeasures& measures, std::ostream& out,
                        const std::string& outName);

/// `text` as a LilyPond string, quotes and backslashes escaped.
std::string LilyPondString(std::string_view text);

/// LilyPond's name of `pitch`, octave marks included: "fis'" for F#4.
std::string LilyPondPitch(const music::Pitch& pitch);

}  // namespace morvel
