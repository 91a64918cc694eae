/*
 * Converts between four optional flags and one section of the INI settings file beside the
 * application. Loading parses the file's text and keeps just the values that are exactly 0 or 1.
 * Saving parses the file afresh, overwrites the entries whose flag is set and replaces the file as
 * a whole, so its other settings come through.
 */
#include "ui/menu_choices.h"

#include <fstream>
#include <sstream>

#include "core/atomic_file.h"
#include "ui/settings_file.h"

namespace morvel {
namespace {

std::string SettingsPath(const std::string& applicationDirectory) {
  // Nothing is inserted between the two parts, so any separator must already be in one of them.
  return applicationDirectory + std::string(kSettingsFileName);
}

std::optional<bool> ReadChoice(const IniDocument& document,
                               std::string_view key) {
  const std::string value = ReadIniValue(document, kSettingsSection, key);
  if (value == "0" || value == "1") return value == "1";
  return std::nullopt;
}

void WriteChoice(IniDocument& document, std::string_view key,
                 const std::optional<bool>& choice) {
  // An unset choice leaves its entry as it was, even one ReadChoice rejects, such as "yes".
  if (choice)
    WriteIniValue(document, kSettingsSection, key, *choice ? "1" : "0");
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that did not open adds nothing here, so the result is empty text.
  text << in.rdbuf();
  return text.str();
}

}  // namespace

MenuChoices LoadMenuChoices(const std::string& applicationDirectory) {
  const IniDocument document =
      ParseIni(ReadText(SettingsPath(applicationDirectory)));
  MenuChoices choices;
  choices.Readable = ReadChoice(document, kReadableKey);
  choices.ShowScore = ReadChoice(document, kShowScoreKey);
  choices.MusicXml = ReadChoice(document, kMusicXmlKey);
  choices.Parts = ReadChoice(document, kPartsKey);
  return choices;
}

void SaveMenuChoices(const std::string& applicationDirectory,
                     const MenuChoices& choices) {
  if (!choices.Readable && !choices.ShowScore && !choices.MusicXml &&
      !choices.Parts)
    return;
  const std::string path = SettingsPath(applicationDirectory);
  IniDocument document = ParseIni(ReadText(path));
  WriteChoice(document, kReadableKey, choices.Readable);
  WriteChoice(document, kShowScoreKey, choices.ShowScore);
  WriteChoice(document, kMusicXmlKey, choices.MusicXml);
  WriteChoice(document, kPartsKey, choices.Parts);
  WriteFileAtomically(path, FormatIni(document));
}

}  // namespace morvel
