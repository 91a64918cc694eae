// The window's menu items the settings file remembers. An item is written
// only once the user has set it (or the file already had it), so the file
// of a user who never opened the menu keeps exactly the lines it had.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

inline constexpr std::string_view kReadableKey = "ReadablePlan";
inline constexpr std::string_view kShowScoreKey = "ShowScore";
inline constexpr std::string_view kMusicXmlKey = "WriteMusicXml";
inline constexpr std::string_view kPartsKey = "WriteParts";
inline constexpr std::string_view kLeadSheetKey = "WriteLeadSheet";
inline constexpr std::string_view kBesideSongKey = "ScoreBesideSong";
inline constexpr std::string_view kFollowSongKey = "FollowSong";
/// "RecentSong1" is the song opened last, and on up to kMostRecentSongs.
inline constexpr std::string_view kRecentSongKey = "RecentSong";
inline constexpr size_t kMostRecentSongs = 8;

struct MenuChoices {
  std::optional<bool> Readable;    ///< "Readable score"
  std::optional<bool> ShowScore;   ///< "Show the score after conversion"
  std::optional<bool> MusicXml;    ///< "Also write MusicXML"
  std::optional<bool> Parts;       ///< "Also write parts"
  std::optional<bool> LeadSheet;   ///< "Also write a lead sheet"
  std::optional<bool> BesideSong;  ///< "Write the score beside the song"
  std::optional<bool> FollowSong;  ///< "Follow the song"
  /// File > Open Recent, the song opened last first.
  std::vector<std::string> RecentSongs;
};

/// Puts `song` first among the recent songs, once, keeping at most
/// kMostRecentSongs.
void RememberRecentSong(MenuChoices& choices, const std::string& song);

/// The items the settings file in `applicationDirectory` holds; missing
/// items (or file) stay unset. A value other than 0 or 1 is unset too.
MenuChoices LoadMenuChoices(const std::string& applicationDirectory);

/// Writes the items that are set into the settings file, keeping everything
/// else in it; writes nothing when no item is set. Throws
/// std::runtime_error naming the file when it cannot be written.
void SaveMenuChoices(const std::string& applicationDirectory,
                     const MenuChoices& choices);

}  // namespace morvel
