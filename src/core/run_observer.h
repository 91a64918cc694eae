// What a conversion run asks of its face: the window, a terminal, or a test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace morvel {

/// A player's part written beside a readable score.
struct PartFile {
  std::string Name;  ///< the player's, as the part's header names it
  std::string Path;
};

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  /// Copies the user's current choices into `settings` (not the paths).
  virtual void CollectSettings(ConversionSettings& settings) = 0;
  virtual void SetStatusText(std::string_view text) = 0;
  virtual void SetProgressRange(int32_t minimum, int32_t maximum) = 0;
  virtual void SetProgressPosition(int32_t position) = 0;
  virtual void SetProgressVisible(bool visible) = 0;
  virtual void SetStartEnabled(bool enabled) = 0;
  /// Redraws at once while the run holds the thread.
  virtual void Repaint() = 0;
  /// A modal message; each LF starts a new line. Returns when closed.
  virtual void ShowMessage(std::string_view text) = 0;
  /// The run's score (and its MusicXML) are in place; the final message
  /// follows. A face may start work on the score while that is shown:
  /// `openingBars` is a LilyPond score of its first bars alone, quick to
  /// engrave.
  virtual void ScoreInPlace(std::string_view openingBars) = 0;
  /// The players' parts are in place beside the score, in score order;
  /// told before ScoreInPlace, and only when parts were asked for.
  virtual void PartsInPlace(const std::vector<PartFile>&) {}
  /// The lead sheet at `path` is in place beside the score; told after the
  /// parts, before ScoreInPlace, and only when one was written.
  virtual void LeadSheetInPlace(const std::string& /*path*/) {}
  /// Why a step failed, beside the fixed message that step shows (which
  /// the window keeps as it is); a face may show it or not.
  virtual void ReportProblem(std::string_view) {}
};

}  // namespace morvel
