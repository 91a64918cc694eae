#include "cli/terminal_observer.h"

namespace morvel::cli {

void TerminalObserver::CollectSettings(ConversionSettings& settings) {
  CopyChoices(choices_, settings);
}

void TerminalObserver::SetStatusText(std::string_view text) {
  if (!text.empty()) status_ << text << '\n' << std::flush;
}

void TerminalObserver::ShowMessage(std::string_view text) {
  messages_ << text << '\n' << std::flush;
}

}  // namespace morvel::cli
