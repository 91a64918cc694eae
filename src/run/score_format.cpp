/*
 * Looks up rows of the format and player tables by linear search, the first match winning; only a
 * missing player throws.
 */
#include "run/score_format.h"

#include <filesystem>
#include <stdexcept>

#include "core/text.h"

namespace morvel {

const FormatRow& FormatOf(ScoreFormat format, FormatTable formats) {
  for (const FormatRow& row : formats)
    if (row.Format == format) return row;
  // The table must hold a row, as front() of an empty span is undefined.
  return formats.front();
}

std::optional<ScoreFormat> FormatNamed(std::string_view name,
                                       FormatTable formats) {
  for (const FormatRow& row : formats)
    if (row.Name == name) return row.Format;
  return std::nullopt;
}

std::optional<ScoreFormat> FormatOfName(const std::string& path,
                                        FormatTable formats) {
  // The dot stays: "dir.x/a.XML" gives ".xml".
  const std::string ending =
      LowerCase(std::filesystem::path(path).extension().string());
  // Without the empty check, "a", which has no extension, would match a row lacking a second
  // ending.
  for (const FormatRow& row : formats)
    if (ending == row.Ending ||
        (!row.OtherEnding.empty() && ending == row.OtherEnding))
      return row.Format;
  return std::nullopt;
}

const PlayerRow& PlayerOf(ScorePlayer player) {
  for (const PlayerRow& row : kScorePlayers)
    if (row.Player == player) return row;
  // None and Itself end here, having no row.
  throw std::logic_error("no program plays a score of this format into MIDI");
}

}  // namespace morvel
