// The line grid: how pattern lines map onto the score's time when the song
// changes its lines per beat. The beat stays a beat, so a line's note value
// changes with the lines per beat: at 4 lines to a quarter a line is a
// sixteenth, at 3 a triplet eighth, at 2 an eighth. Every line is a whole
// number of grid units of 1/UnitValue, fine enough for every section.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace morvel::music {

/// From line `Line` (counted from the song's start) on, each line lasts
/// `UnitsPerLine` units; `Unit` is where the section starts.
struct GridSection {
  int64_t Line = 0;
  int64_t Unit = 0;
  int64_t UnitsPerLine = 1;

  bool operator==(const GridSection&) const = default;
};

/// No sections: a unit is a line.
struct LineGrid {
  int32_t UnitValue = 16;  ///< a unit is 1/UnitValue of a whole note
  std::vector<GridSection> Sections;
  /// The steps each line is split into, where notes the delay column holds
  /// back start; every line lasts a multiple of them.
  int32_t Steps = 1;

  bool operator==(const LineGrid&) const = default;
};

/// The unit at which line `line` starts.
int64_t UnitAt(const LineGrid& grid, int64_t line);

/// The units of the `lines` lines from line `line`.
int64_t UnitsOf(const LineGrid& grid, int64_t line, int64_t lines);

/// The unit at which the line that holds unit `unit` starts.
int64_t LineStartAt(const LineGrid& grid, int64_t unit);

/// The unit at which step `step` (of grid.Steps) of line `line` starts.
int64_t OnsetAt(const LineGrid& grid, int64_t line, int32_t step);

/// `grid` (in which a unit is a line of 1/`lineValue` when it has no
/// sections) with each line split into `steps` steps: a half, a third or a
/// quarter of a line becomes a whole number of units. Nothing when the
/// finer unit is no value notation spells.
std::optional<LineGrid> WithSteps(const LineGrid& grid, int32_t lineValue,
                                  int32_t steps);

/// The grid of a song whose lines per beat change: (line, lines per beat)
/// from line 0 on, in line order, a beat being 1/`beatType`, one line at
/// first standing for 1/`lineValue`. Nothing when the lines per beat never
/// leave the line value's, or when a section's line is no value from 1/1
/// to 1/128 or triplet of one (5 lines per beat, say).
std::optional<LineGrid> GridOfLinesPerBeat(
    const std::vector<std::pair<int64_t, int32_t>>& linesPerBeat,
    int32_t lineValue, int32_t beatType);

/// Whether every section of `grid` starts a whole number of beats (of
/// 1/`beatType`) after the song's start or after the latest of `cuts`
/// (lines where the bars begin again, ascending) before it. Else the bars
/// after it would start between two beats: 4 lines at 3 to a beat last a
/// beat and a third. On a grid of triplets each cut must also leave its
/// bar a length that a time signature counts.
bool KeepsTheBeat(const LineGrid& grid, const std::vector<int64_t>& cuts,
                  int32_t beatType);

}  // namespace morvel::music
