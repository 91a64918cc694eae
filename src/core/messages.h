// The fixed texts a run shows and the fixed file names it uses.
#pragma once

#include <string_view>

namespace morvel {

inline constexpr std::string_view kSongNotFoundMessage =
    "Renoise file not found!";
inline constexpr std::string_view kNoNotesMessage = "No notes to convert!";
inline constexpr std::string_view kUnzipFailedMessage =
    "Error while unzip RNS-File!";
inline constexpr std::string_view kSongUnreadableMessage =
    "Error while opening unzipped song-file!";
/// The window's, when the score's folder cannot take it.
inline constexpr std::string_view kScoreUnwritableMessage =
    "Cannot write the score!";

/// The song document at the archive's root, matched ignoring letter case.
inline constexpr std::string_view kSongDocumentName = "song.xml";
/// The name Renoise itself gives the song document.
inline constexpr std::string_view kRenoiseSongDocumentName = "Song.xml";
inline constexpr std::string_view kScoreFileName = "morvel_converted_song.ly";
/// The MusicXML score the window writes beside it when asked to.
inline constexpr std::string_view kMusicXmlFileName =
    "morvel_converted_song.musicxml";

}  // namespace morvel
