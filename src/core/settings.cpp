/*
 * Derives values from the user's settings: the lines per bar, the message refusing a count below
 * one, and the key signature text. It also copies choices between settings objects.
 */
#include "core/settings.h"

#include <utility>

#include "core/text.h"

namespace morvel {

// Line value / denominator * numerator, cut toward zero: 3/16 with eighth lines gives 8 / 16 * 3 =
// 1.5, so 1. A zero denominator yields 0, which LinesPerBarProblem reports like any other bar too
// short.
int32_t ComputeLinesPerBar(const ConversionSettings& settings) {
  if (settings.TimeSignatureDenominator == 0) return 0;
  // Extended precision as the rule asks; with the offered values it is exact.
  const long double q =
      static_cast<long double>(settings.LineNoteValue) /
      static_cast<long double>(settings.TimeSignatureDenominator);
  const long double p = q * settings.TimeSignatureNumerator;
  return static_cast<int32_t>(p);
}

std::string BuildKeySignatureText(const std::string& keyName, bool majorMode) {
  return LowerCase(keyName) + (majorMode ? " \\major" : " \\minor");
}

void CopyChoices(const ConversionSettings& choices,
                 ConversionSettings& settings) {
  // The paths are set aside so the whole struct can be assigned; a setting added later is then
  // copied without a change here.
  std::string songFilePath = std::move(settings.SongFilePath);
  std::string applicationDirectory = std::move(settings.ApplicationDirectory);
  settings = choices;
  settings.SongFilePath = std::move(songFilePath);
  settings.ApplicationDirectory = std::move(applicationDirectory);
}

std::string LinesPerBarProblem(const ConversionSettings& settings) {
  if (ComputeLinesPerBar(settings) >= 1) return {};
  return "A time signature of " +
         std::to_string(settings.TimeSignatureNumerator) + "/" +
         std::to_string(settings.TimeSignatureDenominator) +
         " with one pattern line as 1/" +
         std::to_string(settings.LineNoteValue) +
         " gives less than one pattern line per bar.\n"
         "Choose a shorter line value or a longer bar.";
}

}  // namespace morvel
