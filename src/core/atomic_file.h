// A file that appears complete or not at all: written to a temporary file in
// the target's directory and renamed over the target only when committed. An
// earlier file at the target stays as it was until then, and a symbolic link
// there is replaced, never written through. Targets that are no regular file,
// the running program and the file the content is made from are refused.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

namespace morvel {

class AtomicFile {
 public:
  /// Checks the target with CheckReplaceableTarget and creates the temporary
  /// file; throws naming `target` and the reason when it cannot.
  explicit AtomicFile(std::string target, const std::string& source = {});
  /// Removes the temporary file unless it was committed.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  /// Where the content goes; written through a large buffer.
  std::ostream& Stream() { return out_; }
  const std::string& Target() const { return target_; }

  /// Flushes and closes the temporary file and renames it over the target;
  /// throws naming the target and the system's error on any failure.
  void Commit();

 private:
  std::string target_;
  std::string temporary_;
  std::ofstream out_;
  std::string buffer_;
};

/// Throws naming `target` when it exists and is not a regular file or a
/// symbolic link (a directory, FIFO or device), is the running program, or is
/// the file `source` (when given).
void CheckReplaceableTarget(const std::string& target,
                            const std::string& source = {});

/// What a file of `mode` (st_mode) is, for messages: "a directory", "a
/// FIFO", "a device", "a socket"; nullptr for a regular file.
const char* FileKindName(mode_t mode);

/// Writes `bytes` to `target` through an AtomicFile.
void WriteFileAtomically(const std::string& target, const std::string& bytes);

}  // namespace morvel
