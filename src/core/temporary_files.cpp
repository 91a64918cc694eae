#include "core/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace morvel {
namespace {

constexpr std::string_view kPrefix = ".morvel-";

// The one piece of process-wide mutable state: a signal handler gets no
// arguments, so the paths it must remove have to be where it can find them.
// Fixed-size slots and atomic states keep it async-signal-safe: the handler
// neither allocates nor locks, and reads a path only once its slot is Ready.
enum SlotState : int { kFree, kBusy, kReady };
struct Slot {
  std::atomic<int> State{kFree};
  char Path[PATH_MAX] = {};
};
constexpr size_t kSlots = 32;
std::array<Slot, kSlots> gSlots;

extern "C" void RemoveAndReraise(int signal) {
  const int savedErrno = errno;
  for (Slot& slot : gSlots)
    if (slot.State.load() == kReady) ::unlink(slot.Path);
  errno = savedErrno;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// The owner's pid from a name ".morvel-<pid>-XXXXXX"; 0 when it has another
// shape.
pid_t OwnerOf(std::string_view name) {
  if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
  name.remove_prefix(kPrefix.size());
  const size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 ||
      name.size() != dash + 7)
    return 0;
  pid_t pid = 0;
  for (const char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

}  // namespace

TemporaryFile CreateTemporaryFile(const std::filesystem::path& directory,
                                  const std::string& target) {
  // A short name that does not grow with the target's, so that every legal
  // target name leaves room for it.
  std::string pattern = (directory / (std::string(kPrefix) +
                                      std::to_string(::getpid()) + "-XXXXXX"))
                            .string();
  // No signal may come between creating the file and registering it.
  sigset_t signals, previous;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &signals, &previous);
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  const int error = errno;
  if (fd >= 0) RegisterTemporaryPath(pattern);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (fd < 0)
    throw std::runtime_error("cannot create a temporary file for " + target +
                             " in " + directory.string() + ": " +
                             std::strerror(error));
  return {fd, pattern};
}

void RegisterTemporaryPath(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  for (Slot& slot : gSlots) {
    int expected = kFree;
    if (!slot.State.compare_exchange_strong(expected, kBusy)) continue;
    std::memcpy(slot.Path, path.c_str(), path.size() + 1);
    slot.State.store(kReady);
    return;
  }
  // All slots taken: the file is still removed when the run ends normally.
}

void ForgetTemporaryPath(const std::string& path) {
  // Other slots stay Ready throughout, so a signal meanwhile still finds them.
  for (Slot& slot : gSlots) {
    if (slot.State.load() != kReady || path != slot.Path) continue;
    int expected = kReady;
    if (slot.State.compare_exchange_strong(expected, kFree)) return;
  }
}

void InstallTemporaryFileCleanup() {
  std::signal(SIGXFSZ, SIG_IGN);
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction action {};
    action.sa_handler = RemoveAndReraise;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    ::sigaction(signal, &action, nullptr);
  }
}

void RemoveStaleTemporaryFiles(const std::filesystem::path& directory) {
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return;
  const int dirFd = ::dirfd(listing);
  while (const dirent* item = ::readdir(listing)) {
    const pid_t owner = OwnerOf(item->d_name);
    // kill(pid, 0) failing with ESRCH says no process with that id exists in
    // this pid namespace, so no live run can still write the file. A reused
    // id only makes a stale file look alive and stay: the rule can keep too
    // much, never remove a file a live run of ours owns.
    if (owner <= 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    if (::fstatat(dirFd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode))
      ::unlinkat(dirFd, item->d_name, 0);
  }
  ::closedir(listing);
}

}  // namespace morvel
