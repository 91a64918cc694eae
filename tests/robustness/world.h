// A small file-system world for one bad-input case: the song archive, the
// target directory the converter may write into, and files beside it that
// no input may touch.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/song_builder.h"

namespace morvel::test {

class World {
 public:
  World();
  const std::filesystem::path& Root() const { return root_.Path(); }
  std::filesystem::path Song() const { return Root() / "song.xrns"; }
  std::filesystem::path Target() const { return Root() / "target"; }
  /// A directory beside the target holding a file that must survive.
  std::filesystem::path Outside() const { return Root() / "outside"; }

 private:
  TempDir root_;
};

/// Every path below `root` except those under `skip`, each with its kind and
/// (for files) its bytes, so two snapshots compare equal only when nothing
/// was created, removed or changed.
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const std::filesystem::path& root,
                      const std::filesystem::path& skip);

/// Snapshot entries that differ between `before` and `after`, one per line.
std::string SnapshotChanges(const Snapshot& before, const Snapshot& after);

}  // namespace morvel::test
