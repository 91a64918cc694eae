/*
 * Turns the first problem found with a path into a message: it is examined with stat, then opened
 * as a trial, and an empty result means both steps passed.
 */
#include "core/song_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/atomic_file.h"
#include "core/messages.h"

namespace morvel {

std::string SongFileProblem(const std::string& path) {
  struct stat info {};
  if (path.empty()) return std::string(kSongNotFoundMessage);
  if (::stat(path.c_str(), &info) != 0) {
    // ENOTDIR means a parent in the path is no directory, so nothing can exist there either.
    if (errno == ENOENT || errno == ENOTDIR)
      return std::string(kSongNotFoundMessage);
    return "Cannot read the Renoise file " + path + ": " + std::strerror(errno);
  }
  const char* kind = FileKindName(info.st_mode);
  if (kind != nullptr)
    return "The Renoise file " + path + " is " + kind + ", not a song file";
  // O_NONBLOCK: should the file be swapped for a FIFO meanwhile, no wait.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // stat needs no read permission on the file itself, so only a real open shows whether reading is
  // allowed.
  if (fd < 0)
    return "Cannot read the Renoise file " + path + ": " + std::strerror(errno);
  ::close(fd);
  return {};
}

}  // namespace morvel
