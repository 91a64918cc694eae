// Reading the song archive (a ZIP file): unpacking it below a directory, or
// taking the song document straight out of it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

class RunObserver;

/// Which of an archive's entries holds the song document: Renoise's own
/// "Song.xml" at the root, else the first root entry named "song.xml" in
/// another letter case. The one rule for unpacking and for reading in place.
std::optional<size_t> ChooseSongDocument(
    const std::vector<std::string>& entryNames);

/// What unpacking an archive gave.
struct Extraction {
  /// One text per entry that was not written (entry name and reason).
  std::vector<std::string> Problems;
  /// The song document as this unpacking wrote it; nothing when the archive
  /// has none or it could not be written.
  std::optional<std::filesystem::path> SongDocument;
};

/// Unpacks every entry of `archivePath` below `target`. Entries that lead
/// outside the target, would be written through a symbolic link or would
/// replace the running program are skipped; stored and deflate only; CRC
/// checked; each file is written to a temporary name and renamed into place.
/// The song document stays registered for removal on SIGINT and SIGTERM
/// until the caller removes it and calls ForgetTemporaryPath.
Extraction ExtractEntries(const std::string& archivePath,
                          const std::filesystem::path& target);

/// Unpacks as ExtractEntries does; on any problem shows kUnzipFailedMessage
/// once. Returns the song document this run wrote, if any.
std::optional<std::filesystem::path> ExtractSongArchive(
    const std::string& archivePath, const std::string& targetDirectory,
    RunObserver& observer);

/// The song document read into memory; throws std::runtime_error naming the
/// archive and the reason.
std::string ReadSongDocument(const std::string& archivePath);

}  // namespace morvel
