// The temporary files of this process: created under a name that carries the
// owner's process id and start time, removed by a SIGINT or SIGTERM handler
// before the process ends, and, when a process was killed without a chance
// to clean up, removed by a later run once their owner is gone. The same
// handler first kills the programs this process started, so that none of
// them writes on after we are gone.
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

/// Creates an empty private file ".morvel-<pid>-<start>-XXXXXX" in
/// `directory` (<start>: our start time in clock ticks since boot) and
/// registers it for removal on SIGINT and SIGTERM. Throws naming `target`
/// (what the file is written for) and the system's error.
TemporaryFile CreateTemporaryFile(const std::filesystem::path& directory,
                                  const std::string& target);

/// A directory of ours, open when removing it must take no new descriptor.
struct TemporaryDirectory {
  int Fd = -1;  ///< or not kept open
  std::string Path;
};

/// Creates a private directory "<prefix><pid>-<start>-XXXXXX" in `parent`
/// (`prefix`: ".morvel-", or "morvel-<word>-" in the temporary folder) and
/// registers it, with everything put into it, for removal on SIGINT and
/// SIGTERM; kept open when `keepOpen`. Throws naming `parent` and the
/// system's error.
TemporaryDirectory CreateTemporaryDirectory(const std::filesystem::path& parent,
                                            const std::string& prefix,
                                            bool keepOpen);

/// Removes a directory made by CreateTemporaryDirectory with the files it
/// holds, and closes it. One not kept open takes a descriptor only when it
/// is not empty.
void RemoveTemporaryDirectory(const TemporaryDirectory& directory);

/// A directory of CreateTemporaryDirectory under the system's temporary
/// folder, removed with all it holds at the end of the scope. Those that
/// ended runs left there are removed first.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& prefix);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  TemporaryDirectory directory_;
  std::filesystem::path path_;
};

/// Registers a file this run made (besides its temporary files) for removal
/// on SIGINT and SIGTERM; ForgetTemporaryPath undoes it. Throws when every
/// place for one is taken, so that no file is ever left unregistered.
void RegisterTemporaryPath(const std::string& path);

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

/// Removes what runs that have ended left in `directory`: files and links
/// named ".morvel-<pid>-<start>-XXXXXX" with any ending, and our user's
/// directories of that name with their files. A run has ended when no
/// process has its id, or the one that has it started at another time.
void RemoveStaleTemporaryFiles(const std::filesystem::path& directory);

/// Removes the directories of CreateTemporaryDirectory in `parent`, with
/// their files, whose owner has ended and that belong to our user.
void RemoveStaleTemporaryDirectories(const std::filesystem::path& parent);

}  // namespace morvel
