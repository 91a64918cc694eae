// An exclusive lock on a directory for a whole run, so that two runs into
// one directory take turns instead of mixing their files. A lock on the
// directory leaves no file behind, and the system drops it when the process
// ends, however it ends, so it can never be stale.
#pragma once

#include <chrono>
#include <string>

#include "core/run_observer.h"

namespace morvel {

/// How long a run waits for another that holds its directory.
inline constexpr std::chrono::seconds kDirectoryLockWait{300};

class DirectoryLock {
 public:
  /// Takes the lock on `directory`; while another process holds it, says
  /// so through `observer` and waits up to `wait`, then throws naming the
  /// directory. Throws as well when the directory cannot be opened.
  DirectoryLock(const std::string& directory, RunObserver& observer,
                std::chrono::milliseconds wait = kDirectoryLockWait);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd_;
};

}  // namespace morvel
