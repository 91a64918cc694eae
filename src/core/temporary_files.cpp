#include "core/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
// What the handler removes for a slot: the file, the directory with its
// files, or the files of a folder whose names begin with a base name.
enum SlotKind : int { kFileSlot, kDirectorySlot, kPrefixSlot };
// Enough for the few files (a score, a verify directory, an engraving's
// base name) of each of the most songs converted at once. States apart from
// paths: a scan touches few pages, and untouched paths cost no memory.
constexpr size_t kSlots = 1024;
std::array<std::atomic<int>, kSlots> gStates{};
std::array<int, kSlots> gKinds{};
char gPaths[kSlots][PATH_MAX] = {};
// Process groups of the programs we started; 0 marks a free place.
constexpr size_t kChildSlots = 256;
std::array<std::atomic<pid_t>, kChildSlots> gChildren{};
// Threads register and forget one at a time, so that none reads a path
// another is writing; the handler never takes the lock, and signals are
// blocked while a thread holds it.
std::mutex gSlotsLock;
// Files being created and not yet registered, and whether a handler has
// begun removing: a thread that creates a file as another thread's handler
// runs would otherwise leave it behind.
std::atomic<int> gCreating{0};
std::atomic<bool> gEnding{false};

// Linux's directory entry as getdents64 gives it.
struct DirectoryEntry {
  ino64_t Inode;
  off64_t Offset;
  unsigned short Length;
  unsigned char Type;
  char Name[1];  // as long as the entry's Length says
};

// Removes the files of the open folder `dirFd` whose names begin with
// `prefix` (all of them when it is empty). Async-signal-safe: getdents64
// and unlinkat on a buffer of the stack. Reading on while removing may skip
// entries, so it reads again until a pass removes nothing.
void RemoveEntries(int dirFd, const char* prefix) {
  const size_t prefixLength = std::strlen(prefix);
  alignas(DirectoryEntry) char buffer[4096];
  for (int pass = 0; pass < 8; ++pass) {
    bool removed = false;
    ::lseek(dirFd, 0, SEEK_SET);
    for (;;) {
      const long got = ::syscall(SYS_getdents64, dirFd, buffer, sizeof buffer);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const auto* entry =
            reinterpret_cast<const DirectoryEntry*>(buffer + at);
        at += entry->Length;
        const char* name = entry->Name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
          continue;
        if (std::strncmp(name, prefix, prefixLength) != 0) continue;
        if (::unlinkat(dirFd, name, 0) == 0) removed = true;
      }
    }
    if (!removed) return;
  }
}

// Removes what slot `i` stands for; async-signal-safe.
void RemoveSlot(size_t i) {
  const char* path = gPaths[i];
  if (gKinds[i] == kFileSlot) {
    ::unlink(path);
    return;
  }
  if (gKinds[i] == kDirectorySlot) {
    const int dirFd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    RemoveEntries(dirFd, "");
    ::close(dirFd);
    ::rmdir(path);
    return;
  }
  // The folder part and the base name of a prefix, cut without allocating.
  const char* slash = std::strrchr(path, '/');
  char folder[PATH_MAX] = ".";
  const char* base = path;
  if (slash != nullptr) {
    const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    base = slash + 1;
  }
  const int dirFd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  RemoveEntries(dirFd, base);
  ::close(dirFd);
}

extern "C" void RemoveAndReraise(int signal) {
  const int savedErrno = errno;
  gEnding.store(true);
  // The threads counted here have the signals blocked, so this handler runs
  // on another thread, and they finish without waiting for it.
  while (gCreating.load() != 0) {
  }
  // Our programs die first, so that none writes a file after its removal.
  for (std::atomic<pid_t>& child : gChildren) {
    const pid_t group = child.exchange(0);
    if (group > 0) ::kill(-group, SIGKILL);
  }
  for (size_t i = 0; i < kSlots; ++i) {
    int expected = kReady;
    if (gStates[i].compare_exchange_strong(expected, kBusy)) RemoveSlot(i);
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

// Claims a free slot for `path`; false when the path is too long or every
// slot is taken.
bool Register(const std::string& path, SlotKind kind) {
  if (path.size() >= PATH_MAX) return false;
  const SignalsBlocked blocked;
  const std::lock_guard lock(gSlotsLock);
  for (size_t i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!gStates[i].compare_exchange_strong(expected, kBusy)) continue;
    std::memcpy(gPaths[i], path.c_str(), path.size() + 1);
    gKinds[i] = kind;
    gStates[i].store(kReady);
    return true;
  }
  return false;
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
      if (fd >= 0 && !Register(pattern, kFileSlot)) {
        ::close(fd);
        ::unlink(pattern.c_str());
        fd = -1;
        error = EMFILE;
      }
    }
    gCreating.fetch_sub(1);
  }
  if (fd < 0)
    throw std::runtime_error("cannot create a temporary file for " + target +
                             " in " + directory.string() + ": " +
                             std::strerror(error));
  return {fd, pattern};
}

std::string CreateTemporaryDirectory(const std::filesystem::path& parent,
                                     const std::string& prefix) {
  // An absolute name: a relative TMPDIR must not make it start with '-'
  // where it is handed to another program.
  std::string pattern =
      (std::filesystem::absolute(parent) / (prefix + "XXXXXX")).string();
  bool made = false;
  int error = EINTR;
  {
    const SignalsBlocked blocked;
    gCreating.fetch_add(1);
    if (!gEnding.load()) {
      made = ::mkdtemp(pattern.data()) != nullptr;
      error = errno;
      if (made && !Register(pattern, kDirectorySlot)) {
        ::rmdir(pattern.c_str());
        made = false;
        error = EMFILE;
      }
    }
    gCreating.fetch_sub(1);
  }
  if (!made)
    throw std::runtime_error("cannot create a temporary directory in " +
                             parent.string() + ": " + std::strerror(error));
  return pattern;
}

void RemoveTemporaryDirectory(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
  ForgetTemporaryPath(path);
}

ScratchDirectory::ScratchDirectory(const std::string& prefix)
    : path_(CreateTemporaryDirectory(std::filesystem::temp_directory_path(),
                                     prefix)) {}

ScratchDirectory::~ScratchDirectory() {
  RemoveTemporaryDirectory(path_.string());
}

void RegisterTemporaryPath(const std::string& path) {
  if (!Register(path, kFileSlot))
    throw std::runtime_error("too many temporary files at once to register " +
                             path);
}

void RegisterTemporaryPrefix(const std::string& path) {
  if (!Register(path, kPrefixSlot))
    throw std::runtime_error("too many temporary files at once to register " +
                             path);
}

void ForgetTemporaryPath(const std::string& path) {
  const SignalsBlocked blocked;
  const std::lock_guard lock(gSlotsLock);
  // Other slots stay Ready throughout, so a signal meanwhile still finds them.
  for (size_t i = 0; i < kSlots; ++i) {
    if (gStates[i].load() != kReady || path != gPaths[i]) continue;
    int expected = kReady;
    gStates[i].compare_exchange_strong(expected, kFree);
  }
}

pid_t StartChildProcess(const std::function<pid_t()>& start) {
  const SignalsBlocked blocked;
  if (gEnding.load()) return -1;
  const pid_t group = start();
  if (group <= 0) return group;
  for (std::atomic<pid_t>& child : gChildren) {
    pid_t expected = 0;
    if (child.compare_exchange_strong(expected, group)) return group;
  }
  // No place left to remember it: a program we could not stop on a signal
  // must not run at all.
  ::kill(-group, SIGKILL);
  return -1;
}

void ForgetChildProcess(pid_t group) {
  for (std::atomic<pid_t>& child : gChildren) {
    pid_t expected = group;
    if (child.compare_exchange_strong(expected, 0)) return;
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
