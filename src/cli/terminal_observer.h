// The run's observer on a terminal: status texts go to standard error, the
// run's messages to standard output.
#pragma once

#include <ostream>

#include "core/run.h"

namespace morvel::cli {

class TerminalObserver : public RunObserver {
 public:
  TerminalObserver(const ConversionSettings& choices, std::ostream& messages,
                   std::ostream& status)
      : choices_(choices), messages_(messages), status_(status) {}

  void CollectSettings(ConversionSettings& settings) override;
  void SetStatusText(std::string_view text) override;
  void SetProgressRange(int32_t, int32_t) override {}
  void SetProgressPosition(int32_t position) override;
  void SetProgressVisible(bool) override {}
  void SetStartEnabled(bool) override {}
  void Repaint() override {}
  void ShowMessage(std::string_view text) override;

  /// Whether the run reached the score writing (it wrote a score if it then
  /// returned normally).
  bool ReachedScoreWriting() const { return reachedScoreWriting_; }

 private:
  const ConversionSettings& choices_;
  std::ostream& messages_;
  std::ostream& status_;
  bool reachedScoreWriting_ = false;
};

}  // namespace morvel::cli
