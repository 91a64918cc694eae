// The run's observer on a terminal: status texts go to standard error, the
// run's messages to standard output.
#pragma once

#include <ostream>

#include "core/run_observer.h"

namespace morvel::cli {

class TerminalObserver : public RunObserver {
 public:
  TerminalObserver(const ConversionSettings& choices, std::ostream& messages,
                   std::ostream& status)
      : choices_(choices), messages_(messages), status_(status) {}

  void CollectSettings(ConversionSettings& settings) override;
  void SetStatusText(std::string_view text) override;
  void SetProgressRange(int32_t, int32_t) override {}
  void SetProgressPosition(int32_t) override {}
  void SetProgressVisible(bool) override {}
  void SetStartEnabled(bool) override {}
  void Repaint() override {}
  void ShowMessage(std::string_view text) override;
  void ScoreInPlace(std::string_view) override {}
  /// On the status stream as "morvel-convert: PROBLEM".
  void ReportProblem(std::string_view text) override;

 private:
  const ConversionSettings& choices_;
  std::ostream& messages_;
  std::ostream& status_;
};

}  // namespace morvel::cli
