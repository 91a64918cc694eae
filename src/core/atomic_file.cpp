/*
 * Replaces a file in one step, so that a reader finds either the old content or the complete new
 * one. An AtomicFile checks its target, makes a temporary file in the same directory and gives it
 * the final mode; the caller writes to its stream, and Commit renames it over the target. Until
 * then the target is untouched, and destroying the object removes the temporary file. A non-empty
 * `temporary_` is what marks a file as not yet committed.
 */
#include "core/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/temporary_files.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;

constexpr size_t kBufferSize = size_t{1} << 20;

// The error number is a parameter because cleanup before the throw can overwrite errno.
std::runtime_error FileError(const std::string& what, const std::string& path,
                             int error) {
  return std::runtime_error("cannot " + what + " " + path + ": " +
                            std::strerror(error));
}

// Compares device and inode, so another spelling of the path or a hard link still matches. stat
// follows links, which is how /proc/self/exe leads to the program; an `other` that cannot be
// examined counts as different.
bool SameFile(const struct stat& file, const char* other) {
  struct stat info {};
  return ::stat(other, &info) == 0 && info.st_dev == file.st_dev &&
         info.st_ino == file.st_ino;
}

// The process's umask. umask() can only be read by setting it, and a thread
// that starts a program meanwhile would hand it the wrong one; Linux shows
// it in /proc instead.
mode_t CurrentUmask() {
  // The value is octal text: "0022" is read as 022, and a new file then gets 0666 & ~022 = 0644.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

void RemoveTemporary(const std::string& path) {
  ::unlink(path.c_str());
  ForgetTemporaryPath(path);
}

}  // namespace

// A null result means a regular file; CheckReplaceableTarget relies on that as its test.
const char* FileKindName(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

void CheckReplaceableTarget(const std::string& target,
                            const std::string& source) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) return;  // a new file
  // A symbolic link is replaced by the rename, never followed.
  if (S_ISLNK(info.st_mode)) return;
  if (const char* kind = FileKindName(info.st_mode))
    throw std::runtime_error("cannot replace " + target + ": it is " + kind +
                             ", not a regular file");
  if (SameFile(info, "/proc/self/exe"))
    throw std::runtime_error("cannot replace " + target +
                             ": it is the running program");
  // An empty `source` means there is no input file to protect.
  if (!source.empty() && SameFile(info, source.c_str()))
    throw std::runtime_error("cannot replace " + target +
                             ": it is the song being read");
}

// Follows links to the path to be written. A link whose target does not exist yields that missing
// path, so the file is created there and the link stays.
std::string LinkedPath(const std::string& target) {
  // As the kernel does: a chain longer than its own limit is a loop.
  constexpr int kMostLinks = 40;
  fs::path path(target);
  // The bound allows 40 links and one more look at what the last one names.
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return path.string();
    std::error_code error;
    const fs::path next = fs::read_symlink(path, error);
    if (error)
      throw std::runtime_error("cannot read the link " + path.string() + ": " +
                               error.message());
    // A relative link counts from the directory that holds it: out/x.ly linking to y.ly gives
    // out/y.ly.
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  throw FileError("write through", target, ELOOP);
}

AtomicFile::AtomicFile(std::string target, const std::string& source,
                       LinkPolicy links)
    : target_(links == LinkPolicy::WriteThrough ? LinkedPath(target)
                                                : std::move(target)) {
  CheckReplaceableTarget(target_, source);
  const fs::path path(target_);
  // The temporary file must share the target's directory because rename cannot cross file systems.
  // A bare name such as "x.ly" has no parent path and uses ".".
  const fs::path directory =
      path.has_parent_path() ? path.parent_path() : fs::path(".");
  RemoveStaleTemporaryFiles(directory);
  const TemporaryFile created = CreateTemporaryFile(directory, target_);
  const int fd = created.Fd;
  temporary_ = created.Path;
  // mkstemp makes the file private; the result keeps the mode of the file
  // it replaces (a private score stays private), or is as readable as a new
  // file.
  struct stat earlier {};
  const mode_t mode =
      ::lstat(target_.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode)
          ? earlier.st_mode & 0777
          : 0666 & ~CurrentUmask();
  // fchmod ignores the umask, which is why a new file's mode is masked by hand above. errno is
  // saved next, before close can change it.
  const bool modeSet = ::fchmod(fd, mode) == 0;
  const int modeError = errno;
  ::close(fd);
  if (!modeSet) {
    // A destructor does not run for an object whose constructor throws, so the failures here must
    // remove the temporary file themselves.
    RemoveTemporary(temporary_);
    throw FileError("set the mode of", target_, modeError);
  }
  // The buffer is set before the open, since libstdc++ ignores it on an open file, and must stay
  // in place until the stream is closed.
  buffer_.resize(kBufferSize);
  out_.rdbuf()->pubsetbuf(buffer_.data(),
                          static_cast<std::streamsize>(buffer_.size()));
  out_.open(temporary_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    const int error = errno;
    RemoveTemporary(temporary_);
    throw FileError("write", target_, error);
  }
}

AtomicFile::~AtomicFile() {
  if (temporary_.empty()) return;
  out_.close();
  RemoveTemporary(temporary_);
}

// Brings write errors to light, such as a full disk, that the buffered stream has held back. A
// second call does nothing, so Commit may follow an explicit Close.
void AtomicFile::Close() {
  if (closed_) return;
  out_.flush();
  if (!out_) throw FileError("write", target_, errno);
  out_.close();
  if (!out_) throw FileError("write", target_, errno);
  closed_ = true;
  // Swapping with an empty string releases the memory, which clear() would not; the closed stream
  // no longer uses it.
  std::string().swap(buffer_);
}

void AtomicFile::Commit() {
  Close();
  // If the rename fails, `temporary_` is still set and the destructor removes the file.
  if (::rename(temporary_.c_str(), target_.c_str()) != 0)
    throw FileError("replace", target_, errno);
  ForgetTemporaryPath(temporary_);
  temporary_.clear();
}

// Closing all files first means a write error in one is thrown before any target is replaced. The
// renames are still separate: if a later one fails, the earlier targets stay replaced.
void CommitTogether(const std::vector<AtomicFile*>& files) {
  for (AtomicFile* file : files) file->Close();
  for (AtomicFile* file : files) file->Commit();
}

void WriteFileAtomically(const std::string& target, const std::string& bytes) {
  AtomicFile file(target);
  // The result of write is not tested here; a failure leaves the stream in a failed state, and the
  // Close inside Commit throws before the rename.
  file.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.Commit();
}

}  // namespace morvel
