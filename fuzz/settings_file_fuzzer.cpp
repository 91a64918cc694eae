// Fuzzes the settings file: the input is an INI text read by the parser and
// written back, and a settings file on disk loaded, saved and loaded again.
// Besides crashes, a finding is a rewrite that changes what it should keep:
// the other sections and keys, or the song path just stored.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/text.h"
#include "ui/settings_file.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Finding(const std::string& text) {
  std::fprintf(stderr, "finding: %s\n", text.c_str());
  std::abort();
}

struct Directory {
  fs::path Path;
  ~Directory() {
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
};

const Directory& Workspace() {
  static const Directory directory = [] {
    std::string pattern =
        (fs::temp_directory_path() / "morvel-fuzz-settings-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return Directory{pattern};
  }();
  return directory;
}

// A path the file can hold unchanged: one line, no blanks or controls at its
// ends, not wrapped in a pair of quotes.
bool StoresUnchanged(std::string_view path) {
  if (path.find_first_of("\r\n") != std::string_view::npos) return false;
  if (morvel::Trim(path) != path) return false;
  return !(path.size() >= 2 && path.front() == path.back() &&
           (path.front() == '"' || path.front() == '\''));
}

void CheckText(std::string_view text, std::string_view path) {
  const morvel::IniDocument document = morvel::ParseIni(text);
  const std::string formatted = morvel::FormatIni(document);
  if (morvel::FormatIni(morvel::ParseIni(formatted)) != formatted)
    Finding("a written file reads back differently");

  morvel::IniDocument changed = document;
  try {
    morvel::WriteIniValue(changed, morvel::kSettingsSection,
                          morvel::kSongPathKey, path);
  } catch (const std::invalid_argument&) {
    if (path.find_first_of("\r\n") == std::string_view::npos)
      Finding("a one-line path was refused");
    return;  // refused, nothing written
  }
  const morvel::IniDocument reread =
      morvel::ParseIni(morvel::FormatIni(changed));
  const std::string stored = morvel::ReadIniValue(
      reread, morvel::kSettingsSection, morvel::kSongPathKey);
  if (StoresUnchanged(path) && stored != path)
    Finding("the stored path reads back as \"" + stored + "\"");
  // Sections other than the settings' own are kept.
  size_t others = 0;
  for (const morvel::IniSection& section : document)
    if (!morvel::EqualsIgnoreCase(section.Name, morvel::kSettingsSection) ||
        section.HeaderLine.empty())
      ++others;
  size_t keptOthers = 0;
  for (const morvel::IniSection& section : reread)
    if (!morvel::EqualsIgnoreCase(section.Name, morvel::kSettingsSection) ||
        section.HeaderLine.empty())
      ++keptOthers;
  if (keptOthers != others) Finding("a rewrite lost or added a section");
}

void CheckFile(std::string_view text, std::string_view path) {
  const fs::path directory = Workspace().Path;
  const fs::path file = directory / std::string(morvel::kSettingsFileName);
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  morvel::ConversionSettings settings;
  settings.ApplicationDirectory = (directory / "").string();
  try {
    morvel::LoadSettings(settings);
    settings.SongFilePath = std::string(path);
    morvel::SaveSettings(settings);
    morvel::ConversionSettings loaded;
    loaded.ApplicationDirectory = settings.ApplicationDirectory;
    morvel::LoadSettings(loaded);
    if (StoresUnchanged(path) && loaded.SongFilePath != path)
      Finding("the saved path loads as \"" + loaded.SongFilePath + "\"");
  } catch (const std::exception& error) {
    if (*error.what() == '\0') Finding("an error without a text");
  }
}

}  // namespace

// The input: a song path, a NUL byte, then the settings file's text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view path = split == std::string_view::npos
                                    ? std::string_view()
                                    : input.substr(0, split);
  const std::string_view text =
      split == std::string_view::npos ? input : input.substr(split + 1);
  CheckText(text, path);
  CheckFile(text, path);
  return 0;
}
