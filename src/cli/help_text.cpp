#include "cli/help_text.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <stdexcept>

namespace morvel::cli {
namespace {

// Descriptions start in this column, as in most GNU tools' help, and wrap
// before the last.
constexpr size_t kDescriptionColumn = 25;
constexpr size_t kLineWidth = 79;

// CLI11 appends its validators' texts after a colon ("N:INT in [1 - 16]");
// the page says the allowed values in the description instead.
std::string ValueName(const CLI::Option& option) {
  const std::string name = option.get_type_name();
  return name.substr(0, name.find(':'));
}

std::string OptionLine(const CLI::Option& option) {
  std::string line = OptionNames(option);
  // A name too long for its column still keeps its description on its line.
  line.append(
      std::max<size_t>(
          2, kDescriptionColumn - std::min(line.size(), kDescriptionColumn)),
      ' ');
  // A description too long for the line goes on below, word by word.
  const std::string description = option.get_description();
  size_t width = line.size();
  for (size_t at = 0; at < description.size();) {
    size_t end = description.find(' ', at);
    if (end == std::string::npos) end = description.size();
    const size_t word = end - at;
    if (at > 0 && width + 1 + word > kLineWidth) {
      line += '\n';
      line.append(kDescriptionColumn, ' ');
      width = kDescriptionColumn;
    } else if (at > 0) {
      line += ' ';
      ++width;
    }
    line.append(description, at, word);
    width += word;
    at = end + 1;
  }
  return line + '\n';
}

bool IsHelpOrVersion(const CLI::App& app, const CLI::Option* option) {
  return option == app.get_help_ptr() || option == app.get_version_ptr();
}

}  // namespace

std::string OptionNames(const CLI::Option& option) {
  std::string names = "  ";
  const std::vector<std::string>& shortNames = option.get_snames();
  names += shortNames.empty() ? "    " : "-" + shortNames.front() + ", ";
  const std::vector<std::string>& longNames = option.get_lnames();
  if (!longNames.empty()) names += "--" + longNames.front();
  if (const std::string value = ValueName(option); !value.empty())
    names += "=" + value;
  return names;
}

std::string HelpText(const CLI::App& app, const HelpPage& page) {
  std::string text = page.Usage + '\n' + page.Description;
  const std::vector<const CLI::Option*> options =
      app.get_options([](const CLI::Option* option) {
        return option->nonpositional() && !option->get_group().empty();
      });
  // An option left in no heading's group would be missing from the page.
  for (const CLI::Option* option : options)
    if (!IsHelpOrVersion(app, option) &&
        std::find(page.Groups.begin(), page.Groups.end(),
                  option->get_group()) == page.Groups.end())
      throw std::logic_error("option " + option->get_name() +
                             " is in no group of the help page (\"" +
                             option->get_group() + "\")");
  for (const std::string& group : page.Groups) {
    std::string lines;
    for (const CLI::Option* option : options)
      if (option->get_group() == group && !IsHelpOrVersion(app, option))
        lines += OptionLine(*option);
    if (group == page.Groups.back())
      for (const CLI::Option* option : options)
        if (IsHelpOrVersion(app, option)) lines += OptionLine(*option);
    if (!lines.empty()) text += '\n' + group + ":\n" + lines;
  }
  return text + page.Footer;
}

}  // namespace morvel::cli
