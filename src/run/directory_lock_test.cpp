// Two runs into one directory take turns; a holder that never lets go is
// waited for only so long, and the run then says who is in the way.
#include "run/directory_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/recording_observer.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

// Another process holding the lock on `directory` until it is killed.
pid_t HoldLock(const std::string& directory) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t holder = ::fork();
  if (holder == 0) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    ::flock(fd, LOCK_EX);
    if (::write(ready[1], "x", 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  const bool held = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  ::close(ready[1]);
  return held ? holder : -1;
}

TEST(DirectoryLock, WaitsVisiblyThenGivesUpNamingTheDirectory) {
  test::TempDir dir;
  const pid_t holder = HoldLock(dir.Path().string());
  ASSERT_GT(holder, 0);
  test::RecordingObserver observer;
  try {
    DirectoryLock lock(dir.Path().string(), observer,
                       std::chrono::milliseconds(300));
    ADD_FAILURE() << "took a lock another process holds";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ("another program has held the directory " + dir.Path().string() +
                  " for 1 s; try again once it is done",
              std::string(error.what()));
  }
  ASSERT_FALSE(observer.Calls.empty());
  EXPECT_EQ(
      "SetStatusText(Warte auf anderen Lauf in " + dir.Path().string() + "...)",
      observer.Calls.front());
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  // Once the holder is gone the lock is ours at once.
  test::RecordingObserver quiet;
  DirectoryLock lock(dir.Path().string(), quiet);
  EXPECT_TRUE(quiet.Calls.empty());
}

}  // namespace
}  // namespace morvel
