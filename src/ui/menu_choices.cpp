/*
 * Moves the remembered menu choices and the recent songs between a MenuChoices and one section of
 * the settings file. Loading parses the whole file and picks out the known keys. Saving parses the
 * file afresh, changes the keys it has values for and writes the whole document back. An unset
 * optional stands for no usable value, and saving leaves its key alone.
 */
#include "ui/menu_choices.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/atomic_file.h"
#include "ui/settings_file.h"

namespace morvel {
namespace {

// Joins the two parts as they are, adding no separator between them.
std::string SettingsPath(const std::string& applicationDirectory) {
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
  if (choice)
    WriteIniValue(document, kSettingsSection, key, *choice ? "1" : "0");
}

std::string ReadText(const std::string& path) {
  // A file that cannot be opened ends up as empty text, not as an error, so a missing settings
  // file takes the same path as an empty one.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string RecentKey(size_t index) {
  // Keys count from 1: index 0 gives "RecentSong1", index 7 "RecentSong8".
  return std::string(kRecentSongKey) + std::to_string(index + 1);
}

}  // namespace

void RememberRecentSong(MenuChoices& choices, const std::string& song) {
  std::vector<std::string>& songs = choices.RecentSongs;
  // Erasing before inserting moves a known song instead of doubling it: A, B, C with C remembered
  // becomes C, A, B. `song` must not refer into this list, since the erase shifts its elements.
  songs.erase(std::remove(songs.begin(), songs.end(), song), songs.end());
  songs.insert(songs.begin(), song);
  if (songs.size() > kMostRecentSongs) songs.resize(kMostRecentSongs);
}

MenuChoices LoadMenuChoices(const std::string& applicationDirectory) {
  const IniDocument document =
      ParseIni(ReadText(SettingsPath(applicationDirectory)));
  MenuChoices choices;
  choices.Readable = ReadChoice(document, kReadableKey);
  choices.ShowScore = ReadChoice(document, kShowScoreKey);
  choices.MusicXml = ReadChoice(document, kMusicXmlKey);
  choices.Parts = ReadChoice(document, kPartsKey);
  choices.LeadSheet = ReadChoice(document, kLeadSheetKey);
  choices.BesideSong = ReadChoice(document, kBesideSongKey);
  choices.FollowSong = ReadChoice(document, kFollowSongKey);
  for (size_t i = 0; i < kMostRecentSongs; ++i) {
    const std::string song =
        ReadIniValue(document, kSettingsSection, RecentKey(i));
    // Empty slots are skipped, so the list closes up over gaps while keeping the file's order.
    if (!song.empty()) choices.RecentSongs.push_back(song);
  }
  return choices;
}

void SaveMenuChoices(const std::string& applicationDirectory,
                     const MenuChoices& choices) {
  if (!choices.Readable && !choices.ShowScore && !choices.MusicXml &&
      !choices.Parts && !choices.LeadSheet && !choices.BesideSong &&
      !choices.FollowSong && choices.RecentSongs.empty())
    return;
  const std::string path = SettingsPath(applicationDirectory);
  // Read again at saving time, so lines changed in the file since the choices were loaded are
  // kept.
  IniDocument document = ParseIni(ReadText(path));
  WriteChoice(document, kReadableKey, choices.Readable);
  WriteChoice(document, kShowScoreKey, choices.ShowScore);
  WriteChoice(document, kMusicXmlKey, choices.MusicXml);
  WriteChoice(document, kPartsKey, choices.Parts);
  WriteChoice(document, kLeadSheetKey, choices.LeadSheet);
  WriteChoice(document, kBesideSongKey, choices.BesideSong);
  WriteChoice(document, kFollowSongKey, choices.FollowSong);
  // A song whose path breaks the line is not remembered: one line cannot
  // hold it.
  size_t slot = 0;
  // `slot` advances only for a song that is written: if the second of three is skipped, the third
  // takes "RecentSong2".
  for (const std::string& song : choices.RecentSongs)
    if (song.find_first_of("\r\n") == std::string::npos)
      WriteIniValue(document, kSettingsSection, RecentKey(slot++), song);
  WriteFileAtomically(path, FormatIni(document));
}

}  // namespace morvel
