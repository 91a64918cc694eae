// The temporary files of this process: created under a name that carries the
// owner's process id, removed by a SIGINT or SIGTERM handler before the
// process ends, and, when a process was killed without a chance to clean up,
// removed by a later run once their owner is gone. The same handler first
// kills the programs this process started, so that none of them writes on
// after we are gone.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

namespace morvel {

struct TemporaryFile {
  int Fd = -1;
  std::string Path;
};

/// Creates an empty private file ".morvel-<pid>-XXXXXX" in `directory` and
/// registers it for removal on SIGINT and SIGTERM. Throws naming `target`
/// (what the file is written for) and the system's error.
TemporaryFile CreateTemporaryFile(const std::filesystem::path& directory,
                                  const std::string& target);

/// Creates a private directory "<prefix>XXXXXX" in `parent` and registers
/// it, with everything put into it, for removal on SIGINT and SIGTERM.
/// Throws naming `parent` and the system's error.
std::string CreateTemporaryDirectory(const std::filesystem::path& parent,
                                     const std::string& prefix);

/// Removes a directory made by CreateTemporaryDirectory with all it holds.
void RemoveTemporaryDirectory(const std::string& path);

/// A directory of CreateTemporaryDirectory under the system's temporary
/// folder, removed with all it holds at the end of the scope.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& prefix);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Registers a file this run made (besides its temporary files) for removal
/// on SIGINT and SIGTERM; ForgetTemporaryPath undoes it. Throws when every
/// place for one is taken, so that no file is ever left unregistered.
void RegisterTemporaryPath(const std::string& path);

/// Registers every file in the folder of `path` whose name begins with the
/// last part of `path` (what a program writes under a base name we gave it)
/// for removal on SIGINT and SIGTERM.
void RegisterTemporaryPrefix(const std::string& path);

/// Called once the file was renamed into place or removed; undoes every
/// registration of `path`.
void ForgetTemporaryPath(const std::string& path);

/// Runs `start`, which starts a program in a process group of its own and
/// returns the group's id (or -1), with SIGINT and SIGTERM held back, and
/// makes those signals kill that group. The program must reset its signal
/// mask: it inherits the held-back signals.
pid_t StartChildProcess(const std::function<pid_t()>& start);

/// Called once the program started by StartChildProcess has ended.
void ForgetChildProcess(pid_t group);

/// Makes SIGINT and SIGTERM remove the registered files and then end the
/// process as they would have; ignores SIGXFSZ, so that writing past the
/// file size limit fails with an error the program reports.
void InstallTemporaryFileCleanup();

/// Removes the temporary files in `directory` whose owner process no longer
/// exists.
void RemoveStaleTemporaryFiles(const std::filesystem::path& directory);

}  // namespace morvel
