// Durations spelled against the meter, as engravers write them: rests never
// cross a beat, notes that start off the beat are tied at the next one, a
// note crossing the middle of a 4/4 bar is tied there (except the
// syncopations players expect), no value has three dots, and compound
// meters group by dotted beats.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvel {

/// The beat structure of a bar, in pattern lines.
struct Meter {
  int32_t LinesPerBar = 0;
  int32_t LinesPerBeat = 0;   ///< a dotted beat in compound meters
  int32_t LinesPerGroup = 0;  ///< the half bar of 4/4 (and 2/2, 12/8...);
                              ///< else the bar
  bool Compound = false;
};

/// The meter of `numerator`/`denominator` with one line as 1/`lineValue`;
/// nothing when a beat is not a whole number of lines.
std::optional<Meter> MeterOf(int32_t numerator, int32_t denominator,
                             int32_t lineValue);

/// The lengths, in order, that an event of `length` lines starting
/// `position` lines into the bar is written as; each is one note value with
/// at most two dots. `rest` applies the stricter rules of rests.
std::vector<int32_t> BeatPieces(const Meter& meter, int32_t position,
                                int32_t length, bool rest, int32_t lineValue);

/// "8." for three lines of 1/16: the LilyPond duration of `lines` lines
/// when it is one value with at most two dots; nothing otherwise.
std::optional<std::string> SingleDuration(int32_t lines, int32_t lineValue);

}  // namespace morvel
