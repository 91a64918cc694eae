#include "song/arrangement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/atomic_file.h"
#include "song/arrangement_reader.h"

namespace morvel {
namespace {

struct OpenFile {
  int Fd = -1;
  ~OpenFile() {
    if (Fd >= 0) ::close(Fd);
  }
};

[[noreturn]] void Refuse(const std::string& path, const std::string& problem) {
  throw ArrangementError(path, 0, {}, problem);
}

[[noreturn]] void RefuseSystemError(const std::string& path) {
  Refuse(path, std::string("cannot read the arrangement file: ") +
                   std::strerror(errno));
}

// Reads on past the limit, so that a file grown since its size was taken
// is refused too.
std::string ReadBounded(const std::string& path, int fd) {
  std::string bytes;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RefuseSystemError(path);
    if (got == 0) return bytes;
    bytes.append(chunk, static_cast<size_t>(got));
    if (bytes.size() > kMaxArrangementBytes)
      Refuse(path, "more than the " + std::to_string(kMaxArrangementBytes) +
                       " bytes an arrangement file may hold");
  }
}

}  // namespace

std::string ArrangementPathFor(const std::string& songPath) {
  return std::filesystem::path(songPath)
      .replace_extension(".arrangement.toml")
      .string();
}

std::optional<Arrangement> LoadArrangement(const std::string& path) {
  // Looked at before it is opened: opening a device may do something.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // A name too long for the file system names no file either.
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)
      return std::nullopt;
    RefuseSystemError(path);
  }
  if (const char* kind = FileKindName(info.st_mode))
    Refuse(path, std::string("is ") + kind + ", not an arrangement file");
  if (static_cast<uint64_t>(info.st_size) > kMaxArrangementBytes)
    Refuse(path, std::to_string(info.st_size) + " bytes, more than the " +
                     std::to_string(kMaxArrangementBytes) +
                     " an arrangement file may hold");
  // O_NONBLOCK: should the file be swapped for a FIFO meanwhile, no wait.
  OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.Fd < 0) RefuseSystemError(path);
  if (::fstat(file.Fd, &info) != 0) RefuseSystemError(path);
  if (const char* kind = FileKindName(info.st_mode))
    Refuse(path, std::string("is ") + kind + ", not an arrangement file");
  return ReadArrangement(ReadBounded(path, file.Fd), path);
}

}  // namespace morvel
