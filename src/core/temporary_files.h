// The temporary files of this process: created under a name that carries the
// owner's process id, removed by a SIGINT or SIGTERM handler before the
// process ends, and, when a process was killed without a chance to clean up,
// removed by a later run once their owner is gone.
#pragma once

#include <filesystem>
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

/// Registers a file this run made (besides its temporary files) for removal
/// on SIGINT and SIGTERM; ForgetTemporaryPath undoes it.
void RegisterTemporaryPath(const std::string& path);

/// Called once the file was renamed into place or removed.
void ForgetTemporaryPath(const std::string& path);

/// Makes SIGINT and SIGTERM remove the registered files and then end the
/// process as they would have; ignores SIGXFSZ, so that writing past the
/// file size limit fails with an error the program reports.
void InstallTemporaryFileCleanup();

/// Removes the temporary files in `directory` whose owner process no longer
/// exists.
void RemoveStaleTemporaryFiles(const std::filesystem::path& directory);

}  // namespace morvel
