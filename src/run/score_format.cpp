/*
 * Answers lookups in kScoreFormats by linear scan, where the first matching row wins.
 */
#include "run/score_format.h"

#include <filesystem>

#include "core/text.h"

namespace morvel {

const FormatRow& FormatOf(ScoreFormat format) {
  for (const FormatRow& row : kScoreFormats)
    if (row.Format == format) return row;
  return kScoreFormats.front();
}

std::optional<ScoreFormat> FormatNamed(std::string_view name) {
  for (const FormatRow& row : kScoreFormats)
    if (row.Name == name) return row.Format;
  return std::nullopt;
}

std::optional<ScoreFormat> FormatOfName(const std::string& path) {
  const std::string ending =
      LowerCase(std::filesystem::path(path).extension().string());
  // A path without an extension gives an empty ending, so rows whose OtherEnding is "" must be
  // skipped; otherwise "a" would count as LilyPond.
  for (const FormatRow& row : kScoreFormats)
    if (ending == row.Ending ||
        (!row.OtherEnding.empty() && ending == row.OtherEnding))
      return row.Format;
  return std::nullopt;
}

}  // namespace morvel
