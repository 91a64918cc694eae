// A file that appears complete or not at all: written to a temporary file in
// the target's directory and renamed over the target only when committed. An
// earlier file at the target stays as it was until then, and a symbolic link
// there is replaced, never written through.
#pragma once

#include <fstream>
#include <string>

namespace morvel {

class AtomicFile {
 public:
  /// Creates the temporary file; throws naming `target` and the system's
  /// error when it cannot.
  explicit AtomicFile(std::string target);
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

/// Writes `bytes` to `target` through an AtomicFile.
void WriteFileAtomically(const std::string& target, const std::string& bytes);

}  // namespace morvel
