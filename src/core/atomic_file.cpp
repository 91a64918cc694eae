#include "core/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace morvel {
namespace {

namespace fs = std::filesystem;

constexpr size_t kBufferSize = size_t{1} << 20;

std::runtime_error FileError(const std::string& what, const std::string& path,
                             int error) {
  return std::runtime_error("cannot " + what + " " + path + ": " +
                            std::strerror(error));
}

}  // namespace

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
  const fs::path path(target_);
  const fs::path directory =
      path.has_parent_path() ? path.parent_path() : fs::path(".");
  // A short fixed name, so that no legal target name makes it too long.
  std::string pattern = (directory / ".morvel-XXXXXX").string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw FileError("create a temporary file for", target_, errno);
  temporary_ = pattern;
  // mkstemp makes the file private; the result is as readable as a new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const bool modeSet = ::fchmod(fd, 0666 & ~mask) == 0;
  const int modeError = errno;
  ::close(fd);
  if (!modeSet) {
    ::unlink(temporary_.c_str());
    throw FileError("set the mode of", target_, modeError);
  }
  buffer_.resize(kBufferSize);
  out_.rdbuf()->pubsetbuf(buffer_.data(),
                          static_cast<std::streamsize>(buffer_.size()));
  out_.open(temporary_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    const int error = errno;
    ::unlink(temporary_.c_str());
    throw FileError("write", target_, error);
  }
}

AtomicFile::~AtomicFile() {
  if (temporary_.empty()) return;
  out_.close();
  ::unlink(temporary_.c_str());
}

void AtomicFile::Commit() {
  out_.flush();
  if (!out_) throw FileError("write", target_, errno);
  out_.close();
  if (!out_) throw FileError("write", target_, errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0)
    throw FileError("replace", target_, errno);
  temporary_.clear();
}

void WriteFileAtomically(const std::string& target, const std::string& bytes) {
  AtomicFile file(target);
  file.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.Commit();
}

}  // namespace morvel
