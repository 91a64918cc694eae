/*
 * Turns the callbacks of a conversion run into lines of text in Calls, each written like the call
 * with its arguments, so that a test can compare the order of events with a list of strings.
 * Arguments too long for a line go to fields of their own.
 */
#include "support/recording_observer.h"

namespace morvel::test {

void RecordingObserver::CollectSettings(ConversionSettings& settings) {
  Calls.push_back("CollectSettings");
  // The settings are filled from Choices at this point, so a test has to set Choices before the
  // run asks.
  CopyChoices(Choices, settings);
}

void RecordingObserver::SetStatusText(std::string_view text) {
  Calls.push_back("SetStatusText(" + std::string(text) + ")");
}

void RecordingObserver::SetProgressRange(int32_t minimum, int32_t maximum) {
  Calls.push_back("SetProgressRange(" + std::to_string(minimum) + "," +
                  std::to_string(maximum) + ")");
}

void RecordingObserver::SetProgressPosition(int32_t position) {
  Calls.push_back("SetProgressPosition(" + std::to_string(position) + ")");
}

void RecordingObserver::SetProgressVisible(bool visible) {
  Calls.push_back(std::string("SetProgressVisible(") +
                  (visible ? "true" : "false") + ")");
}

void RecordingObserver::SetStartEnabled(bool enabled) {
  Calls.push_back(std::string("SetStartEnabled(") +
                  (enabled ? "true" : "false") + ")");
}

void RecordingObserver::Repaint() { Calls.push_back("Repaint"); }

void RecordingObserver::ShowMessage(std::string_view text) {
  Calls.push_back("ShowMessage(" + std::string(text) + ")");
  Messages.emplace_back(text);
}

void RecordingObserver::ScoreInPlace(std::string_view openingBars) {
  Calls.push_back("ScoreInPlace");
  // Copies the text, so it outlasts the caller's view; a later call replaces it, whereas Messages
  // and Problems grow.
  OpeningBars = openingBars;
}

void RecordingObserver::PartsInPlace(const std::vector<PartFile>& parts) {
  Calls.push_back("PartsInPlace(" + std::to_string(parts.size()) + ")");
  Parts = parts;
}

void RecordingObserver::ReportProblem(std::string_view reason) {
  Problems.emplace_back(reason);
}

}  // namespace morvel::test
