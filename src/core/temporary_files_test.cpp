#include "core/temporary_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/song_builder.h"

namespace fs = std::filesystem;

namespace morvel {
namespace {

std::string NameOf(pid_t owner) {
  return ".morvel-" + std::to_string(owner) + "-abcdef";
}

TEST(RemoveStaleTemporaryFiles, RemovesOnlyFilesWhoseOwnerIsGone) {
  const test::TempDir dir;
  // A child that ended and was reaped: no process has its id any more.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::vector<std::string> kept = {
      NameOf(getpid()), NameOf(getppid()),  // live owners
      ".morvel-abcdef",                     // no owner named
      NameOf(gone) + "x",                   // another shape
  };
  for (const std::string& name : kept) test::WriteFile(dir.Path() / name, "");
  test::WriteFile(dir.Path() / NameOf(gone), "stale");
  fs::create_directory(dir.Path() /
                       (".morvel-" + std::to_string(gone) + "-folder"));

  RemoveStaleTemporaryFiles(dir.Path());

  EXPECT_FALSE(fs::exists(dir.Path() / NameOf(gone)));
  for (const std::string& name : kept)
    EXPECT_TRUE(fs::exists(dir.Path() / name)) << name;
  EXPECT_TRUE(fs::is_directory(
      dir.Path() / (".morvel-" + std::to_string(gone) + "-folder")));
}

TEST(CreateTemporaryFile, NamesItsOwnerAndStaysShort) {
  const test::TempDir dir;
  const TemporaryFile file =
      CreateTemporaryFile(dir.Path(), std::string(250, 's') + ".ly");
  ::close(file.Fd);
  const std::string name = fs::path(file.Path).filename().string();
  EXPECT_EQ(name.rfind(".morvel-" + std::to_string(getpid()) + "-", 0), 0u);
  EXPECT_LT(name.size(), 32u);
  ::unlink(file.Path.c_str());
  ForgetTemporaryPath(file.Path);
}

// Many songs at once once left a file behind on SIGTERM: registration fell
// silently through when every place was taken. Now it says so instead, and
// the file is never made.
TEST(RegisterTemporaryPath, RefusesRatherThanForgetsWhenFull) {
  const test::TempDir dir;
  std::vector<std::string> registered;
  bool refused = false;
  for (int i = 0; i < 5000 && !refused; ++i) {
    const std::string path = (dir.Path() / std::to_string(i)).string();
    try {
      RegisterTemporaryPath(path);
      registered.push_back(path);
    } catch (const std::runtime_error& error) {
      refused = true;
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos);
    }
  }
  EXPECT_TRUE(refused);
  EXPECT_THROW(CreateTemporaryFile(dir.Path(), "score.ly"), std::runtime_error);
  EXPECT_TRUE(fs::is_empty(dir.Path())) << "a file was made unregistered";
  for (const std::string& path : registered) ForgetTemporaryPath(path);
  const TemporaryFile file = CreateTemporaryFile(dir.Path(), "score.ly");
  ::close(file.Fd);
  ::unlink(file.Path.c_str());
  ForgetTemporaryPath(file.Path);
}

}  // namespace
}  // namespace morvel
