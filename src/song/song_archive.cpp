#include "song/song_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>

#include "core/atomic_file.h"
#include "core/memory_hint.h"
#include "core/messages.h"
#include "core/run_observer.h"
#include "core/temporary_files.h"
#include "core/text.h"

namespace fs = std::filesystem;

namespace morvel {
namespace {

constexpr size_t kChunkSize = 1 << 16;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

Archive OpenArchive(const std::string& path, std::string& error) {
  int code = 0;
  // ZIP_CHECKCONS checks the central directory before anything is read.
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (archive == nullptr) {
    zip_error_t zipError;
    zip_error_init_with_code(&zipError, code);
    error = zip_error_strerror(&zipError);
    zip_error_fini(&zipError);
  }
  return Archive(archive);
}

std::string ArchiveError(zip_t* archive) {
  return zip_error_strerror(zip_get_error(archive));
}

// An entry's stored path as components below the target, or empty when the
// path is absolute or climbs out with "..". Backslashes count as separators,
// as some archivers on other systems write them.
std::vector<std::string> SafeComponents(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.empty() || name.front() == '/') return {};
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") return {};
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

bool IsSymlink(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::symlink;
}

// Creates the directories of `parts` below `target` and returns the path;
// throws when a component is a symbolic link or not a directory.
fs::path MakeDirectories(const fs::path& target,
                         const std::vector<std::string>& parts, size_t count) {
  fs::path path = target;
  for (size_t i = 0; i < count; ++i) {
    path /= parts[i];
    if (IsSymlink(path))
      throw std::runtime_error("leads through the symbolic link " +
                               path.string());
    std::error_code error;
    if (!fs::is_directory(path, error) && !fs::create_directory(path, error))
      throw std::runtime_error("cannot create directory " + path.string() +
                               ": " + error.message());
  }
  return path;
}

void CheckMethod(const zip_stat_t& stat) {
  if ((stat.valid & ZIP_STAT_COMP_METHOD) != 0 &&
      stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE)
    throw std::runtime_error("compression method " +
                             std::to_string(stat.comp_method) +
                             " is not supported (only stored and deflate)");
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
      stat.encryption_method != ZIP_EM_NONE)
    throw std::runtime_error("the entry is encrypted");
}

// Reads the entry in chunks and hands each to `sink`; libzip checks the
// CRC-32 when the last byte has been read.
template <typename Sink>
void ReadEntry(zip_t* archive, zip_uint64_t index, Sink&& sink) {
  Entry entry(zip_fopen_index(archive, index, 0));
  if (!entry) throw std::runtime_error(ArchiveError(archive));
  std::vector<char> buffer(kChunkSize);
  for (;;) {
    const zip_int64_t got = zip_fread(entry.get(), buffer.data(), kChunkSize);
    if (got < 0)
      throw std::runtime_error(
          zip_error_strerror(zip_file_get_error(entry.get())));
    if (got == 0) break;
    sink(buffer.data(), static_cast<size_t>(got));
  }
}

// Reads the whole entry into `bytes`, inflating straight into its buffer
// rather than through a chunk buffer: a big song document is copied once
// less and held once only.
void ReadEntryInto(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat,
                   std::string& bytes) {
  // Refused before a byte is read: an entry larger than the machine's memory
  // could never be held, and trying would end in the system killing us.
  struct sysinfo machine {};
  if ((stat.valid & ZIP_STAT_SIZE) != 0 && ::sysinfo(&machine) == 0) {
    const uint64_t memory =
        (uint64_t{machine.totalram} + machine.totalswap) * machine.mem_unit;
    if (stat.size > memory || stat.size > bytes.max_size())
      throw std::runtime_error(
          "the entry declares " + std::to_string(stat.size) +
          " bytes, more than the " + std::to_string(memory) +
          " bytes of memory this machine has");
  }
  Entry entry(zip_fopen_index(archive, index, 0));
  if (!entry) throw std::runtime_error(ArchiveError(archive));
  // Deflate expands at most 1032 to 1: a larger size is not believed.
  constexpr zip_uint64_t kMostExpansion = 1032;
  constexpr zip_uint64_t kValid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE;
  std::optional<PagesFaultedAhead> faulting;
  if ((stat.valid & kValid) == kValid &&
      stat.size <= stat.comp_size * kMostExpansion + kChunkSize) {
    bytes.reserve(static_cast<size_t>(stat.size));
    PreferHugePages(bytes.data(), bytes.capacity());
    faulting.emplace(bytes.data(), bytes.capacity());
  }
  const auto fail = [&entry]() {
    return std::runtime_error(
        zip_error_strerror(zip_file_get_error(entry.get())));
  };
  size_t got = 0;
  char probe[4096];
  for (;;) {
    // A full buffer is not grown for the read that finds the end (and lets
    // libzip check the CRC); only an entry longer than announced grows it.
    if (got == bytes.capacity()) {
      // Appending may move the buffer from under the faulting thread.
      if (faulting) faulting->Stop();
      const zip_int64_t n = zip_fread(entry.get(), probe, sizeof probe);
      if (n < 0) throw fail();
      if (n == 0) break;
      bytes.append(probe, static_cast<size_t>(n));
      got += static_cast<size_t>(n);
      continue;
    }
    if (got == bytes.size())
      bytes.resize(std::min(bytes.capacity(), got + (size_t{1} << 20)));
    const zip_int64_t n =
        zip_fread(entry.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) throw fail();
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
}

void WriteAll(int fd, const char* data, size_t size, const fs::path& path) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot write " + path.string() + ": " +
                               std::strerror(errno));
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

// Writes the entry to a temporary file beside `destination` and renames it
// into place, so a failed entry never leaves a half file or destroys an
// existing one, and a symbolic link at the destination is replaced, not
// followed.
void ExtractFile(zip_t* archive, zip_uint64_t index,
                 const fs::path& destination, bool isSongDocument) {
  const TemporaryFile created =
      CreateTemporaryFile(destination.parent_path(), destination.string());
  const int fd = created.Fd;
  const std::string& temporary = created.Path;
  try {
    ::fchmod(fd, 0644);
    ReadEntry(archive, index, [&](const char* data, size_t size) {
      WriteAll(fd, data, size, destination);
    });
    if (::close(fd) != 0)
      throw std::runtime_error("cannot write " + destination.string() + ": " +
                               std::strerror(errno));
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    ForgetTemporaryPath(temporary);
    throw;
  }
  // Registered before it appears, so that a signal never leaves it behind.
  if (isSongDocument) {
    try {
      RegisterTemporaryPath(destination.string());
    } catch (...) {
      ::unlink(temporary.c_str());
      ForgetTemporaryPath(temporary);
      throw;
    }
  }
  if (::rename(temporary.c_str(), destination.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    ForgetTemporaryPath(temporary);
    if (isSongDocument) ForgetTemporaryPath(destination.string());
    throw std::runtime_error("cannot replace " + destination.string() + ": " +
                             std::strerror(error));
  }
  ForgetTemporaryPath(temporary);
}

// The names of all entries in archive order; an entry without one is "?".
std::vector<std::string> EntryNames(zip_t* archive) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(std::max<zip_int64_t>(count, 0)));
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    names.emplace_back(name ? name : "?");
  }
  return names;
}

// Writes one entry below `target`; returns the path it wrote. Each directory
// written into is cleared of stale temporary files once.
fs::path ExtractEntry(zip_t* archive, zip_uint64_t index,
                      const fs::path& target, const std::string& archivePath,
                      bool isSongDocument, std::set<fs::path>& cleaned) {
  zip_stat_t stat;
  if (zip_stat_index(archive, index, 0, &stat) != 0)
    throw std::runtime_error(ArchiveError(archive));
  const std::string name = (stat.valid & ZIP_STAT_NAME) ? stat.name : "";
  const std::vector<std::string> parts = SafeComponents(name);
  if (parts.empty())
    throw std::runtime_error("the path leads outside the target directory");
  const bool isDirectory = name.back() == '/' || name.back() == '\\';
  if (isDirectory) return MakeDirectories(target, parts, parts.size());
  CheckMethod(stat);
  const fs::path destination =
      MakeDirectories(target, parts, parts.size() - 1) / parts.back();
  CheckReplaceableTarget(destination.string(), archivePath);
  if (cleaned.insert(destination.parent_path()).second)
    RemoveStaleTemporaryFiles(destination.parent_path());
  ExtractFile(archive, index, destination, isSongDocument);
  return destination;
}

}  // namespace

std::optional<size_t> ChooseSongDocument(
    const std::vector<std::string>& entryNames) {
  std::optional<size_t> chosen;
  for (size_t i = 0; i < entryNames.size(); ++i) {
    if (entryNames[i] == kRenoiseSongDocumentName) return i;
    if (!chosen && EqualsIgnoreCase(entryNames[i], kSongDocumentName))
      chosen = i;
  }
  return chosen;
}

Extraction ExtractEntries(const std::string& archivePath,
                          const fs::path& target) {
  Extraction result;
  std::string error;
  const Archive archive = OpenArchive(archivePath, error);
  if (!archive) {
    result.Problems.push_back(archivePath + ": " + error);
    return result;
  }
  const std::vector<std::string> names = EntryNames(archive.get());
  const std::optional<size_t> document = ChooseSongDocument(names);
  std::set<fs::path> cleaned;
  // A bad entry is skipped and reported; the others are still written.
  for (size_t i = 0; i < names.size(); ++i) {
    try {
      const fs::path written = ExtractEntry(
          archive.get(), i, target, archivePath, document == i, cleaned);
      if (document == i) result.SongDocument = written;
    } catch (const std::exception& failure) {
      result.Problems.push_back(names[i] + ": " + failure.what());
    }
  }
  return result;
}

std::optional<fs::path> ExtractSongArchive(const std::string& archivePath,
                                           const std::string& targetDirectory,
                                           RunObserver& observer) {
  Extraction extraction = ExtractEntries(archivePath, targetDirectory);
  for (const std::string& problem : extraction.Problems)
    observer.ReportProblem(problem);
  if (!extraction.Problems.empty()) observer.ShowMessage(kUnzipFailedMessage);
  return std::move(extraction.SongDocument);
}

std::string ReadSongDocument(const std::string& archivePath) {
  std::string error;
  const Archive archive = OpenArchive(archivePath, error);
  if (!archive)
    throw std::runtime_error(archivePath + ": not a readable song archive (" +
                             error + ")");
  const std::optional<size_t> found =
      ChooseSongDocument(EntryNames(archive.get()));
  if (!found)
    throw std::runtime_error(archivePath +
                             ": the archive holds no song document (Song.xml)");
  const auto index = static_cast<zip_uint64_t>(*found);
  zip_stat_t stat;
  if (zip_stat_index(archive.get(), index, 0, &stat) != 0)
    throw std::runtime_error(archivePath + ": " + ArchiveError(archive.get()));
  std::string document;
  try {
    CheckMethod(stat);
    ReadEntryInto(archive.get(), index, stat, document);
  } catch (const std::exception& failure) {
    throw std::runtime_error(archivePath + ": Song.xml: " + failure.what());
  }
  return document;
}

}  // namespace morvel
