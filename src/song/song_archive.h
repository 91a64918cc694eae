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

inline constexpr std::string_view kUnzipFailedMessage =
    "Error while unzip RNS-File!";

/// Unpacks every entry of `archivePath` below `targetDirectory`; on any
/// failure shows kUnzipFailedMessage once and returns normally.
void ExtractSongArchive(const std::string& archivePath,
                        const std::string& targetDirectory,
                        RunObserver& observer);

/// Unpacks as ExtractSongArchive does and returns one text per problem
/// (entry name and reason); empty when everything was written. Entries that
/// lead outside the target, would be written through a symbolic link or would
/// replace the running program are skipped; stored and deflate only; CRC
/// checked; each file is written to a temporary name and renamed into place.
std::vector<std::string> ExtractEntries(const std::string& archivePath,
                                        const std::filesystem::path& target);

/// The song document ("song.xml" at the archive's root, any letter case) read
/// into memory; throws std::runtime_error naming the archive and the reason.
std::string ReadSongDocument(const std::string& archivePath);

/// The file of `directory` named `name` regardless of letter case (the most
/// recently written of several spellings), or nothing.
std::optional<std::filesystem::path> FindFileIgnoringCase(
    const std::filesystem::path& directory, std::string_view name);

}  // namespace morvel
