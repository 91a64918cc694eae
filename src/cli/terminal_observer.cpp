#include "cli/terminal_observer.h"

#include "core/text.h"

namespace morvel::cli {

void TerminalObserver::CollectSettings(ConversionSettings& settings) {
  CopyChoices(choices_, settings);
}

void TerminalObserver::SetStatusText(std::string_view text) {
  if (!text.empty()) status_ << ShownText(text) << '\n' << std::flush;
}

// A message keeps its own lines; within them nothing reaches the terminal
// that it would obey.
void TerminalObserver::ShowMessage(std::string_view text) {
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    messages_ << ShownText(text.substr(start, end - start)) << '\n';
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  messages_ << std::flush;
}

void TerminalObserver::ReportProblem(std::string_view text) {
  status_ << "morvel-convert: " << ShownText(text) << '\n' << std::flush;
}

}  // namespace morvel::cli
