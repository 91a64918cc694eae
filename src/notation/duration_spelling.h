// Duration spelling: one event (row text or "OFF") of a number of pattern
// lines to LilyPond text with durations, dots and ties; counts notes, rests
// and chords and sets EventIsRest / EventIsChord.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "music/music_score.h"
#include "notation/conversion_state.h"
#include "song/song_reading.h"

namespace morvel {

/// Text of an event of `lines` pattern lines (0 or more). A rest's parts
/// stand side by side ("r4 r16"); a note's or chord's are tied ("c4~c16").
std::string SpellEvent(ConversionState& state, std::string_view eventText,
                       int32_t lines);

/// LilyPond's text of `value`: "8." for a dotted eighth.
std::string ValueText(const music::NoteValue& value);

/// Note values of `lines` pattern lines of 1/`lineNoteValue` each, as tied
/// parts ("4.", "16"), largest first; dotted values when `dotted`. Throws
/// std::logic_error when the line value cannot spell the length.
std::vector<std::string> DurationTokens(int32_t lines, int32_t lineNoteValue,
                                        bool dotted);

/// Note values of an event of `lines` lines starting `position` lines into
/// the bar, spelled against the meter's beats (see beat_rhythm.h); the
/// bar-only spelling of DurationTokens where a beat is no whole number of
/// lines. A rest's parts stand side by side, a note's are tied.
std::vector<std::string> BeatTokens(const ConversionSettings& settings,
                                    int32_t position, int32_t lines, bool rest);

}  // namespace morvel
