// The help page of a CLI11 program in the layout of the GNU tools: a usage
// line, options grouped under headings with one line each and their values
// in capitals, then free text such as examples. Made from the options the
// program registers, so that help and parsing cannot drift apart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace morvel::cli {

/// What the page says around the options.
struct HelpPage {
  std::string Usage;        ///< "Usage: prog [OPTION]... FILE..."
  std::string Description;  ///< paragraphs between usage and options
  /// Option groups in the order they are shown; options of other groups
  /// (and positionals) are left out.
  std::vector<std::string> Groups;
  std::string Footer;  ///< examples, exit status
};

/// "  -o, --output=FILE" for a value option, "      --json" for a flag.
std::string OptionNames(const CLI::Option& option);

/// The whole page; options within a group in the order they were added, the
/// help and version flags last. Throws std::logic_error for an option in no
/// group of the page.
std::string HelpText(const CLI::App& app, const HelpPage& page);

}  // namespace morvel::cli
