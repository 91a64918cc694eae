/*
 * Exercises AtomicFile and WriteFileAtomically on real files in temporary directories. The tests
 * compare the target's content, mode and file type before and after a commit, and list the
 * directory to show that no helper file stays behind, whether the write succeeds, is dropped or
 * fails.
 */
#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/song_builder.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Iteration order is unspecified, so comparing the result with a fixed string works here because
// one entry is expected. Each name is followed by a space, also the last.
std::string Listing(const fs::path& directory) {
  std::string names;
  for (const auto& item : fs::directory_iterator(directory))
    names += item.path().filename().string() + " ";
  return names;
}

TEST(AtomicFile, ReplacesTheTargetOnlyWhenCommitted) {
  TempDir dir;
  const fs::path target = dir.Path() / "score.ly";
  WriteFile(target, "earlier");
  {
    AtomicFile file(target.string());
    file.Stream() << "half a score";
    EXPECT_EQ("earlier", ReadFile(target));
  }  // dropped without a commit, as when a conversion throws
  EXPECT_EQ("earlier", ReadFile(target));
  EXPECT_EQ("score.ly ", Listing(dir.Path()));

  WriteFileAtomically(target.string(), "new");
  EXPECT_EQ("new", ReadFile(target));
  EXPECT_EQ("score.ly ", Listing(dir.Path()));
}

TEST(AtomicFile, GivesTheModeOfANewFileUnderTheUmask) {
  TempDir dir;
  // A new file should get 0666 without the mask's bits: 022 gives 0644, 027 gives 0640 and 077
  // gives 0600.
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
    // The umask belongs to the whole process, so the old one is put back before the checks.
    const mode_t saved = ::umask(mask);
    const fs::path target = dir.Path() / ("score" + std::to_string(mask));
    WriteFileAtomically(target.string(), "score");
    ::umask(saved);
    EXPECT_EQ(fs::perms(0666 & ~mask),
              fs::status(target).permissions() & fs::perms::all)
        << "umask " << std::oct << mask;
  }
}

TEST(AtomicFile, KeepsTheModeOfTheFileItReplaces) {
  TempDir dir;
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
    const fs::path target = dir.Path() / ("score" + std::to_string(mode));
    WriteFile(target, "earlier");
    // Set explicitly because the umask applies when a file is created: under 022, 0664 could not
    // come from creation alone.
    fs::permissions(target, fs::perms(mode));
    WriteFileAtomically(target.string(), "score");
    EXPECT_EQ(fs::perms(mode),
              fs::status(target).permissions() & fs::perms::all)
        << std::oct << mode;
  }
}

TEST(AtomicFile, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
  TempDir dir;
  const fs::path victim = dir.Path() / "victim.txt";
  WriteFile(victim, "keep me");
  fs::create_symlink(victim, dir.Path() / "score.ly");
  // The link itself must be replaced, leaving the file it points to untouched.
  WriteFileAtomically((dir.Path() / "score.ly").string(), "score");
  EXPECT_EQ("keep me", ReadFile(victim));
  EXPECT_FALSE(fs::is_symlink(dir.Path() / "score.ly"));
  EXPECT_EQ("score", ReadFile(dir.Path() / "score.ly"));
}

TEST(AtomicFile, FailuresNameTheTargetAndLeaveNothing) {
  TempDir dir;
  // A directory in the target's place cannot be replaced by a file.
  fs::create_directory(dir.Path() / "score.ly");
  try {
    WriteFileAtomically((dir.Path() / "score.ly").string(), "x");
    ADD_FAILURE() << "replaced a directory";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string::npos, std::string(error.what())
                                     .find("cannot replace " +
                                           (dir.Path() / "score.ly").string()));
  }
  EXPECT_EQ("score.ly ", Listing(dir.Path()));
  // The parent directory does not exist, so there is nowhere to create the file.
  const fs::path missing = dir.Path() / "gone" / "score.ly";
  EXPECT_THROW(WriteFileAtomically(missing.string(), "x"), std::runtime_error);
}

}  // namespace
}  // namespace morvel
