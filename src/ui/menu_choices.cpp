#include "ui/menu_choices.h"

#include <fstream>
#include <sstream>

#include "core/atomic_file.h"
#include "ui/settings_file.h"

namespace morvel {
namespace {

std::string SettingsPath(const std::string& applicationDirectory) {
  return applicationDirectory + std::string(kSettingsFileName);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

MenuChoices LoadMenuChoices(const std::string& applicationDirectory) {
  const IniDocument document =
      ParseIni(ReadText(SettingsPath(applicationDirectory)));
  MenuChoices choices;
  const std::string readable =
      ReadIniValue(document, kSettingsSection, kReadableKey);
  if (readable == "0" || readable == "1") choices.Readable = readable == "1";
  return choices;
}

void SaveMenuChoices(const std::string& applicationDirectory,
                     const MenuChoices& choices) {
  if (!choices.Readable) return;
  const std::string path = SettingsPath(applicationDirectory);
  IniDocument document = ParseIni(ReadText(path));
  WriteIniValue(document, kSettingsSection, kReadableKey,
                *choices.Readable ? "1" : "0");
  WriteFileAtomically(path, FormatIni(document));
}

}  // namespace morvel
