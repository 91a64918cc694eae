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

// The start time of this process in clock ticks since boot, as our names
// carry it.
std::string OwnStart() {
  const std::string stat = test::ReadFile("/proc/self/stat");
  std::string rest = stat.substr(stat.rfind(')') + 2);
  for (int field = 3; field < 22; ++field) rest.erase(0, rest.find(' ') + 1);
  return rest.substr(0, rest.find(' '));
}

std::string Owner(pid_t pid, const std::string& start) {
  return std::to_string(pid) + "-" + start + "-abcdef";
}

// A child that ended and was reaped: no process has its id any more.
pid_t GoneProcess() {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  return gone;
}

TEST(RemoveStaleTemporaryFiles, RemovesWhatEndedRunsLeftWithAnyEnding) {
  const test::TempDir dir;
  const pid_t gone = GoneProcess();
  const std::string ours = Owner(getpid(), OwnStart());
  const std::vector<std::string> kept = {
      ".morvel-" + ours,
      ".morvel-" + ours + ".ly",                      // this run's
      ".morvel-" + Owner(getppid(), "0"),             // a live owner
      ".morvel-abcdef",                               // no owner named
      ".morvel-" + std::to_string(gone) + "-abcdef",  // another shape
  };
  for (const std::string& name : kept) test::WriteFile(dir.Path() / name, "");
  // An ended run's base name with what LilyPond wrote under it, and a file
  // of a run whose id this one has now, as in a container every run may.
  const std::vector<std::string> stale = {
      ".morvel-" + Owner(gone, "12"),
      ".morvel-" + Owner(gone, "12") + ".pdf",
      ".morvel-" + Owner(gone, "12") + ".midi",
      ".morvel-" + Owner(getpid(), "1"),
  };
  for (const std::string& name : stale)
    test::WriteFile(dir.Path() / name, "stale");
  const fs::path link = dir.Path() / (".morvel-" + Owner(gone, "12") + ".ly");
  fs::create_symlink("score.ly", link);
  const fs::path folder = dir.Path() / (".morvel-" + Owner(gone, "12") + "d");
  fs::create_directory(folder);
  // An ended run's folder where LilyPond wrote, with what it wrote.
  const fs::path engraving = dir.Path() / (".morvel-" + Owner(gone, "13"));
  fs::create_directory(engraving);
  test::WriteFile(engraving / "score.pdf", "half");
  test::WriteFile(engraving / "lilypond-tmp-1234567.pdf", "");

  RemoveStaleTemporaryFiles(dir.Path());

  for (const std::string& name : stale)
    EXPECT_FALSE(fs::exists(dir.Path() / name)) << name;
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_FALSE(fs::exists(engraving));
  for (const std::string& name : kept)
    EXPECT_TRUE(fs::exists(dir.Path() / name)) << name;
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST(RemoveStaleTemporaryDirectories, RemovesThoseOfEndedRunsOnly) {
  const test::TempDir dir;
  const pid_t gone = GoneProcess();
  const fs::path stale = dir.Path() / ("morvel-verify-" + Owner(gone, "12"));
  fs::create_directory(stale);
  test::WriteFile(stale / "score.ly", "");
  // with an engraving's folder in it
  fs::create_directory(stale / ".morvel-engraving");
  test::WriteFile(stale / ".morvel-engraving" / "score.midi", "");
  fs::create_symlink("score.ly", stale / ".morvel-link.ly");
  const std::vector<fs::path> kept = {
      dir.Path() / ("morvel-verify-" + Owner(getpid(), OwnStart())),
      dir.Path() / ("morvel-out-" + Owner(getppid(), "0")),
      dir.Path() / ("Morvel-verify-" + Owner(gone, "12")),
      dir.Path() / ("morvel-verify-" + Owner(gone, "12") + "x"),
  };
  for (const fs::path& path : kept) fs::create_directory(path);
  // A link of that shape is never followed.
  const fs::path link = dir.Path() / ("morvel-out-" + Owner(gone, "13"));
  fs::create_symlink(kept.front(), link);
  test::WriteFile(kept.front() / "file", "");

  RemoveStaleTemporaryDirectories(dir.Path());

  EXPECT_FALSE(fs::exists(stale));
  for (const fs::path& path : kept) EXPECT_TRUE(fs::is_directory(path)) << path;
  EXPECT_TRUE(fs::exists(kept.front() / "file"));
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST(CreateTemporaryFile, NamesItsOwnerAndStaysShort) {
  const test::TempDir dir;
  const TemporaryFile file =
      CreateTemporaryFile(dir.Path(), std::string(250, 's') + ".ly");
  ::close(file.Fd);
  const std::string name = fs::path(file.Path).filename().string();
  EXPECT_EQ(
      name.rfind(".morvel-" + std::to_string(getpid()) + "-" + OwnStart() + "-",
                 0),
      0u);
  EXPECT_LT(name.size(), 48u);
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
