// The settings file "MORVEL.ini" in the application directory. It remembers
// the song chosen last; sections and keys a user added survive a rewrite.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace morvel {

inline constexpr std::string_view kSettingsFileName = "MORVEL.ini";
inline constexpr std::string_view kSettingsSection = "INIFile";
inline constexpr std::string_view kSongPathKey = "RNSFile";

/// Sets SongFilePath from the settings file in ApplicationDirectory; empty
/// when the file, the section or the key is missing. Throws
/// std::runtime_error naming the file when it exists but cannot be read.
void LoadSettings(ConversionSettings& settings);
/// As LoadSettings, from the settings file in `directory` (ending with '/').
void LoadSettings(ConversionSettings& settings, const std::string& directory);

/// Stores SongFilePath in the settings file, keeping everything else in it.
/// The old file is replaced only by a complete new one. Throws
/// std::runtime_error naming the file when it cannot be read or written, and
/// std::invalid_argument (the old file kept) for a path with a line break.
void SaveSettings(const ConversionSettings& settings);
/// As SaveSettings, into the settings file in `directory` (ending with '/').
void SaveSettings(const ConversionSettings& settings,
                  const std::string& directory);

/// One section of an INI text, its lines as the file has them.
struct IniSection {
  std::string HeaderLine;  ///< "[Name]"; empty for lines before any section
  std::string Name;
  std::vector<std::string> Lines;  ///< key lines and anything else but blanks
};

/// An INI text as its sections in file order.
using IniDocument = std::vector<IniSection>;

/// Splits a text at LF, CR LF or CR into sections; blank lines are dropped.
IniDocument ParseIni(std::string_view text);

/// Each section's header and lines, one empty line between sections, LF ends.
std::string FormatIni(const IniDocument& document);

/// The value of `key` in `section`, names matched ignoring case, one pair of
/// enclosing quotes removed; empty when either is missing.
std::string ReadIniValue(const IniDocument& document, std::string_view section,
                         std::string_view key);

/// Replaces the value of `key` in `section`, or appends the key (and the
/// section) when missing. Throws std::invalid_argument for a value with a
/// line break, which one line cannot hold.
void WriteIniValue(IniDocument& document, std::string_view section,
                   std::string_view key, std::string_view value);

}  // namespace morvel
