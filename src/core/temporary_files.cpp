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
#include <mutex>
#include <stdexcept>

namespace morvel {
namespace {

constexpr std::string_view kPrefix = ".morvel-";

// The one piece of process-wide mutable state: a signal handler gets no
// arguments, so the paths it must remove have to be where it can find them.
// Fixed-size slots and atomic states keep it async-signal-safe: the handler
// neither allocates nor locks, and reads a path only once it has claimed its
// Ready slot, so that no thread can reuse the slot while it reads.
enum SlotState : int { kFree, kBusy, kReady };
// Enough for a few files (a score, a verify copy) of each of many songs
// converted at once. States apart from paths: a scan touches one page.
constexpr size_t kSlots = 256;
std::array<std::atomic<int>, kSlots> gStates{};
char gPaths[kSlots][PATH_MAX] = {};
// Threads register and forget one at a time, so that none reads a path
// another is writing; the handler never takes the lock, and signals are
// blocked while a thread holds it.
std::mutex gSlotsLock;
// Files being created and not yet registered, and whether a handler has
// begun removing: a thread that creates a file as another thread's handler
// runs would otherwise leave it behind.
std::atomic<int> gCreating{0};
std::atomic<bool> gEnding{false};

extern "C" void RemoveAndReraise(int signal) {
  const int savedErrno = errno;
  gEnding.store(true);
  // The threads counted here have the signals blocked, so this handler runs
  // on another thread, and they finish without waiting for it.
  while (gCreating.load() != 0) {
  }
  for (size_t i = 0; i < kSlots; ++i) {
    int expected = kReady;
    if (gStates[i].compare_exchange_strong(expected, kBusy))
      ::unlink(gPaths[i]);
  }
  errno = savedErrno;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Blocks SIGINT and SIGTERM on this thread for its lifetime.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &signals, &previous_);
  }
  ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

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
  // No signal may come between creating the file and registering it, and
  // once a handler is removing files no new one is made.
  int fd = -1;
  int error = EINTR;
  {
    const SignalsBlocked blocked;
    gCreating.fetch_add(1);
    if (!gEnding.load()) {
      fd = ::mkostemp(pattern.data(), O_CLOEXEC);
      error = errno;
      if (fd >= 0) RegisterTemporaryPath(pattern);
    }
    gCreating.fetch_sub(1);
  }
  if (fd < 0)
    throw std::runtime_error("cannot create a temporary file for " + target +
                             " in " + directory.string() + ": " +
                             std::strerror(error));
  return {fd, pattern};
}

void RegisterTemporaryPath(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  const SignalsBlocked blocked;
  const std::lock_guard lock(gSlotsLock);
  for (size_t i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!gStates[i].compare_exchange_strong(expected, kBusy)) continue;
    std::memcpy(gPaths[i], path.c_str(), path.size() + 1);
    gStates[i].store(kReady);
    return;
  }
  // All slots taken: the file is still removed when the run ends normally.
}

void ForgetTemporaryPath(const std::string& path) {
  const SignalsBlocked blocked;
  const std::lock_guard lock(gSlotsLock);
  // Other slots stay Ready throughout, so a signal meanwhile still finds them.
  for (size_t i = 0; i < kSlots; ++i) {
    if (gStates[i].load() != kReady || path != gPaths[i]) continue;
    int expected = kReady;
    if (gStates[i].compare_exchange_strong(expected, kFree)) return;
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
