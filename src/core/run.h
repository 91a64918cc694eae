// The conversion run behind the Start button: checks the song archive, takes
// the user's choices, runs extraction, index, usage analysis and score
// writing, and reports progress, status and the final message through a
// RunObserver. Files live in ConversionSettings::ApplicationDirectory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace morvel {

/// What the run asks of the window (or of a terminal, or of a test).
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
};

inline constexpr std::string_view kSongNotFoundMessage =
    "Renoise file not found!";
inline constexpr std::string_view kNoNotesMessage = "No notes to convert!";
inline constexpr std::string_view kSongDocumentName = "song.xml";
inline constexpr std::string_view kScoreFileName = "morvel_converted_song.ly";

/// Runs one whole conversion. Expected failures end in a message; anything
/// else (bad numbers in the song document, unwritable score) throws.
void RunConversion(ConversionState& state, RunObserver& observer);

/// The message shown when settings give no whole pattern line per bar, or
/// empty when they give at least one.
std::string LinesPerBarProblem(const ConversionSettings& settings);

/// Sounding events per beat in percent, halves rounded to even; 0 when no
/// bar was written.
int64_t NoteDensity(const ConversionStatistics& statistics, int32_t numerator);

/// The final "Conversion finished!" message built from the counters.
std::string BuildStatisticsMessage(const ConversionStatistics& statistics,
                                   int32_t numerator);

}  // namespace morvel
