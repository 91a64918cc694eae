// A RunObserver that records every call as a line of text, for tests.
#pragma once

#include <string>
#include <vector>

#include "core/run_observer.h"

namespace morvel::test {

class RecordingObserver : public RunObserver {
 public:
  /// Choices handed to the run by CollectSettings (paths are kept).
  ConversionSettings Choices;
  std::vector<std::string> Calls;
  std::vector<std::string> Messages;

  void CollectSettings(ConversionSettings& settings) override;
  void SetStatusText(std::string_view text) override;
  void SetProgressRange(int32_t minimum, int32_t maximum) override;
  void SetProgressPosition(int32_t position) override;
  void SetProgressVisible(bool visible) override;
  void SetStartEnabled(bool enabled) override;
  void Repaint() override;
  void ShowMessage(std::string_view text) override;
  /// Kept whole in OpeningBars; recorded as a call without it.
  void ScoreInPlace(std::string_view openingBars) override;
  std::string OpeningBars;
  /// Kept in Parts; recorded as a call with their count.
  void PartsInPlace(const std::vector<PartFile>& parts) override;
  std::vector<PartFile> Parts;
  /// Kept in Problems, not among the calls.
  void ReportProblem(std::string_view reason) override;
  std::vector<std::string> Problems;
};

}  // namespace morvel::test
