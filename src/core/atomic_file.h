// A file that appears complete or not at all: written to a temporary file in
// the target's directory and renamed over the target only when committed. An
// earlier file at the target stays as it was until then. A symbolic link
// there is replaced in a folder of the program's own, and written through
// (the file it leads to replaced) at a target the user named. Targets that
// are no regular file, the running program and the file the content is made
// from are refused.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>
#include <vector>

namespace morvel {

/// What becomes of a symbolic link at a target.
enum class LinkPolicy {
  Replace,       ///< the link itself is replaced by the file
  WriteThrough,  ///< the file the link leads to is replaced, in its folder
};

class AtomicFile {
 public:
  /// Checks the target (the file a link there leads to, with
  /// LinkPolicy::WriteThrough) with CheckReplaceableTarget and creates the
  /// temporary file beside it; throws naming `target` and the reason when it
  /// cannot.
  explicit AtomicFile(std::string target, const std::string& source = {},
                      LinkPolicy links = LinkPolicy::Replace);
  /// Removes the temporary file unless it was committed.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  /// Where the content goes; written through a large buffer.
  std::ostream& Stream() { return out_; }
  /// The file that is replaced: the target, or where its link leads.
  const std::string& Target() const { return target_; }

  /// Flushes and closes the temporary file, releasing its buffer; throws
  /// naming the target and the system's error when the content did not all
  /// reach it. Commit afterwards only renames.
  void Close();
  /// Closes (unless Close did) and renames the temporary file over the
  /// target; throws naming the target and the system's error on any failure.
  void Commit();

 private:
  std::string target_;
  std::string temporary_;
  std::ofstream out_;
  std::string buffer_;
  bool closed_ = false;
};

/// Commits `files` as one set: every one is closed first, so that a file
/// that cannot be completed leaves all targets as they were; only then are
/// they renamed into place, in order.
void CommitTogether(const std::vector<AtomicFile*>& files);

/// The path a write to `target` reaches when it follows symbolic links:
/// `target` itself when it is none, else the end of its chain of links
/// (which need not exist yet). Throws naming `target` for a loop of links.
std::string LinkedPath(const std::string& target);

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
