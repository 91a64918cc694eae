/*
 * Holds an exclusive flock on an open directory for as long as the DirectoryLock object lives. The
 * constructor tries once without a word, then tells the observer and polls until it gets the lock,
 * meets a real error or runs out of time. The destructor closes the descriptor, which ends the
 * lock.
 */
#include "run/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace morvel {

DirectoryLock::DirectoryLock(const std::string& directory,
                             RunObserver& observer,
                             std::chrono::milliseconds wait)
    : fd_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0)
    throw std::runtime_error("cannot open the directory " + directory + ": " +
                             std::strerror(errno));
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
  // Another run is busy there: wait for it, saying so, but not for ever: a
  // program that holds the lock and hangs must not hang us too.
  observer.SetStatusText("Warte auf anderen Lauf in " + directory + "...");
  observer.Repaint();
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    // Saved at once, since close() may change errno before the message is built.
    const int error = errno;
    // A lock held elsewhere and a signal during the call both mean trying again.
    if (error != EWOULDBLOCK && error != EINTR) {
      ::close(fd_);
      throw std::runtime_error("cannot lock the directory " + directory + ": " +
                               std::strerror(error));
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::close(fd_);
  // Whole seconds, rounded up: 300 ms gives (300 + 999) / 1000 = 1 s. The descriptor is closed by
  // hand because a constructor that throws never runs its destructor.
  throw std::runtime_error("another program has held the directory " +
                           directory + " for " +
                           std::to_string((wait.count() + 999) / 1000) +
                           " s; try again once it is done");
}

DirectoryLock::~DirectoryLock() { ::close(fd_); }

}  // namespace morvel
