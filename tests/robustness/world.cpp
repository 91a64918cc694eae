/*
 * Sets up a directory tree with a file that must survive, and detects what a run did to it. A test
 * takes one snapshot before the run and one after, then compares them: an empty string from the
 * comparison means no recorded path was created, removed or changed.
 */
#include "robustness/world.h"

#include <unistd.h>

#include <system_error>

namespace fs = std::filesystem;

namespace morvel::test {

World::World() {
  fs::create_directory(Target());
  fs::create_directory(Outside());
  WriteFile(Outside() / "victim.txt", "must stay as it is");
}

Snapshot TakeSnapshot(const fs::path& root, const fs::path& skip) {
  Snapshot snapshot;
  std::error_code error;
  for (auto item = fs::recursive_directory_iterator(root, error);
       item != fs::recursive_directory_iterator(); item.increment(error)) {
    const fs::path& path = item->path();
    // The skipped directory itself is left out too, and recursion is turned off so that its
    // children never come up.
    if (path == skip) {
      item.disable_recursion_pending();
      continue;
    }
    // The link's own status, not its target's: a link is recorded by where it points, so swapping
    // a file for a link shows as a change.
    const fs::file_status status = item->symlink_status(error);
    std::string& entry = snapshot[path.string()];
    if (fs::is_symlink(status))
      entry = "link to " + fs::read_symlink(path, error).string();
    else if (fs::is_directory(status))
      entry = "directory";
    else if (fs::is_regular_file(status) && ::access(path.c_str(), R_OK) == 0)
      entry = "file: " + ReadFile(path);
    else  // a FIFO, a device, or a file a case made unreadable
      entry = "other, mode " +
              std::to_string(static_cast<int>(status.permissions()));
  }
  return snapshot;
}

std::string SnapshotChanges(const Snapshot& before, const Snapshot& after) {
  std::string changes;
  for (const auto& [path, entry] : before) {
    const auto found = after.find(path);
    if (found == after.end())
      changes += "removed " + path + "\n";
    else if (found->second != entry)
      changes += "changed " + path + "\n";
  }
  for (const auto& [path, entry] : after)
    if (!before.count(path)) changes += "created " + path + "\n";
  return changes;
}

}  // namespace morvel::test
