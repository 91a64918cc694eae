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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace morvel {
namespace {

constexpr std::string_view kPrefix = ".morvel-";

// The one piece of process-wide mutable state: a signal handler gets no
// arguments, so the paths it must remove have to be where it can find them.
// Fixed-size slots and atomic states keep it async-signal-safe: the handler
// neither allocates nor locks, and reads a path only once it has claimed its
// Ready slot, so that no thread can reuse the slot while it reads.
enum SlotState : int { kFree, kBusy, kReady };
// What the handler removes for a slot: the file, or the directory with its
// files.
enum SlotKind : int { kFileSlot, kDirectorySlot };
// Enough for the few files (a score, a verify directory, an engraving's
// directory) of each of the most songs converted at once. States apart from
// paths: a scan touches few pages, and untouched paths cost no memory.
constexpr size_t kSlots = 1024;
std::array<std::atomic<int>, kSlots> gStates{};
std::array<int, kSlots> gKinds{};
// A directory slot's open folder, so that removing it needs no descriptor
// of its own: it must work when a run has used up all it may open.
std::array<int, kSlots> gFolderFds{};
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

// Removes the files of the open folder `dirFd`, and its folders `depth`
// levels down with theirs. Async-signal-safe: getdents64 and unlinkat on a
// buffer of the stack; only a folder below takes a descriptor. Reading on
// while removing may skip entries, so it reads again until a pass removes
// nothing.
void RemoveEntries(int dirFd, int depth) {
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
        if (::unlinkat(dirFd, name, 0) == 0) {
          removed = true;
          continue;
        }
        if (errno != EISDIR || depth == 0) continue;
        const int below = ::openat(
            dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (below < 0) continue;
        RemoveEntries(below, depth - 1);
        ::close(below);
        if (::unlinkat(dirFd, name, AT_REMOVEDIR) == 0) removed = true;
      }
    }
    if (!removed) return;
  }
}

// Removes the files of the folder at `path`; takes a descriptor for the
// listing. Async-signal-safe.
void EmptyFolder(const char* path) {
  const int dirFd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  RemoveEntries(dirFd, 0);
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
  bool claimed[kSlots] = {};
  for (size_t i = 0; i < kSlots; ++i) {
    int expected = kReady;
    claimed[i] = gStates[i].compare_exchange_strong(expected, kBusy);
    if (claimed[i] && gKinds[i] == kFileSlot) ::unlink(gPaths[i]);
  }
  // A folder of ours may hold another (an engraving's in a verify folder),
  // whichever slot each has: the inner one empties the outer on a later
  // pass. Each is emptied through the descriptor it holds, or one opened
  // for it.
  for (int pass = 0; pass < 4; ++pass)
    for (size_t i = 0; i < kSlots; ++i)
      if (claimed[i] && gKinds[i] == kDirectorySlot) {
        if (gFolderFds[i] >= 0)
          RemoveEntries(gFolderFds[i], 0);
        else
          EmptyFolder(gPaths[i]);
        if (::rmdir(gPaths[i]) == 0) claimed[i] = false;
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

// A process as our names name it: its id and the time it started, in clock
// ticks since boot. Ids are reused, often at once in a container where each
// run is the same low number; with the start time a name stands for one
// process only.
struct Owner {
  pid_t Pid = 0;
  unsigned long long Start = 0;  // 0 when /proc could not tell
};

// What /proc tells of a process: the time it started, 0 when it could not
// tell, and whether it has ended and waits only to be reaped (a zombie,
// which holds no file any more).
struct ProcessState {
  unsigned long long Start = 0;
  bool Ended = false;
};

ProcessState StateOf(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char text[1024];
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return {};
  text[got] = '\0';
  // The program's name, in parentheses, may hold blanks and parentheses:
  // the fields are counted from the last ')'. The state is field 3, the
  // start time field 22.
  const char* at = std::strrchr(text, ')');
  if (at == nullptr || at[1] != ' ') return {};
  ProcessState state;
  state.Ended = at[2] == 'Z' || at[2] == 'X';
  for (int field = 2; at != nullptr && field < 22; ++field)
    at = std::strchr(at + 1, ' ');
  if (at != nullptr) state.Start = std::strtoull(at + 1, nullptr, 10);
  return state;
}

// "<pid>-<start>" of this process, read once: under a shortage of
// descriptors /proc might not answer later.
std::string OwnTag() {
  static const pid_t first = ::getpid();
  static const unsigned long long firstStart = StateOf(first).Start;
  const pid_t pid = ::getpid();
  return std::to_string(pid) + "-" +
         std::to_string(pid == first ? firstStart : StateOf(pid).Start);
}

// A decimal number at the start of `text` (at most 19 digits, which fit),
// up to a '-' that is consumed.
bool TakeNumber(std::string_view& text, unsigned long long& value) {
  const size_t dash = text.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 19) return false;
  value = 0;
  for (const char c : text.substr(0, dash)) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  text.remove_prefix(dash + 1);
  return true;
}

// The owner named by "<pid>-<start>-XXXXXX" at the start of `text`, with
// anything after it when `anyEnding`; nothing when it has another shape.
std::optional<Owner> OwnerOf(std::string_view text, bool anyEnding) {
  unsigned long long pid = 0;
  Owner owner;
  if (!TakeNumber(text, pid) || !TakeNumber(text, owner.Start) || pid == 0 ||
      pid > static_cast<unsigned long long>(INT_MAX) || text.size() < 6 ||
      (!anyEnding && text.size() != 6))
    return std::nullopt;
  owner.Pid = static_cast<pid_t>(pid);
  return owner;
}

// The owner of a scratch directory "morvel-<word>-<pid>-<start>-XXXXXX".
std::optional<Owner> ScratchOwnerOf(std::string_view name) {
  constexpr std::string_view kScratch = "morvel-";
  if (name.substr(0, kScratch.size()) != kScratch) return std::nullopt;
  name.remove_prefix(kScratch.size());
  const size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos) return std::nullopt;
  for (const char c : name.substr(0, dash))
    if (c < 'a' || c > 'z') return std::nullopt;
  return OwnerOf(name.substr(dash + 1), false);
}

// Whether `owner` has ended. kill(pid, 0) failing with ESRCH says no
// process has that id in this pid namespace; one that has it and started at
// another time is another process. A process we may not look at counts as
// alive: the rule may keep too much, but never removes a file a live run of
// ours still needs.
bool HasEnded(const Owner& owner) {
  if (::kill(owner.Pid, 0) != 0 && errno == ESRCH) return true;
  const ProcessState state = StateOf(owner.Pid);
  if (state.Start == 0) return false;
  return state.Ended || (owner.Start != 0 && state.Start != owner.Start);
}

// Removes the directory `name` in `parentFd` with its files: never
// through a link, and only when it is our user's, for anyone may make a name
// of our shape in a shared folder.
void RemoveStaleDirectory(int parentFd, const char* name) {
  const int dirFd =
      ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return;
  struct stat info {};
  const bool ours = ::fstat(dirFd, &info) == 0 && info.st_uid == ::geteuid();
  // Ours hold one level more: an engraving's folder in a verify folder.
  if (ours) RemoveEntries(dirFd, 2);
  ::close(dirFd);
  if (ours) ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

// Claims a free slot for `path`; false when the path is too long or every
// slot is taken.
bool Register(const std::string& path, SlotKind kind, int folderFd = -1) {
  if (path.size() >= PATH_MAX) return false;
  const SignalsBlocked blocked;
  const std::lock_guard lock(gSlotsLock);
  for (size_t i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!gStates[i].compare_exchange_strong(expected, kBusy)) continue;
    std::memcpy(gPaths[i], path.c_str(), path.size() + 1);
    gKinds[i] = kind;
    gFolderFds[i] = folderFd;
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
  std::string pattern =
      (directory / (std::string(kPrefix) + OwnTag() + "-XXXXXX")).string();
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

TemporaryDirectory CreateTemporaryDirectory(const std::filesystem::path& parent,
                                            const std::string& prefix,
                                            bool keepOpen) {
  // An absolute name: a relative TMPDIR must not make it start with '-'
  // where it is handed to another program.
  std::string pattern =
      (std::filesystem::absolute(parent) / (prefix + OwnTag() + "-XXXXXX"))
          .string();
  bool made = false;
  int fd = -1;
  int error = EINTR;
  {
    const SignalsBlocked blocked;
    gCreating.fetch_add(1);
    if (!gEnding.load() && ::mkdtemp(pattern.data()) != nullptr) {
      made = true;
      if (keepOpen) {
        fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        made = fd >= 0;
      }
      error = errno;
      if (made && !Register(pattern, kDirectorySlot, fd)) {
        made = false;
        error = EMFILE;
      }
      if (!made) {
        if (fd >= 0) ::close(fd);
        ::rmdir(pattern.c_str());
      }
    } else {
      error = errno;
    }
    gCreating.fetch_sub(1);
  }
  if (!made)
    throw std::runtime_error("cannot create a temporary directory in " +
                             parent.string() + ": " + std::strerror(error));
  return {fd, pattern};
}

void RemoveTemporaryDirectory(const TemporaryDirectory& directory) {
  if (directory.Fd >= 0) {
    RemoveEntries(directory.Fd, 0);
    ::rmdir(directory.Path.c_str());
  } else if (::rmdir(directory.Path.c_str()) != 0) {
    EmptyFolder(directory.Path.c_str());
    ::rmdir(directory.Path.c_str());
  }
  ForgetTemporaryPath(directory.Path);
  // A handler that claimed the slot first may still read the folder; its
  // number must not name another folder meanwhile. It is ending us anyway.
  if (directory.Fd >= 0 && !gEnding.load()) ::close(directory.Fd);
}

namespace {

// The system's temporary folder, rid of what ended runs left there first.
std::filesystem::path ScratchParent() {
  const std::filesystem::path parent = std::filesystem::temp_directory_path();
  RemoveStaleTemporaryDirectories(parent);
  return parent;
}

}  // namespace

ScratchDirectory::ScratchDirectory(const std::string& prefix)
    : directory_(CreateTemporaryDirectory(ScratchParent(), prefix, true)),
      path_(directory_.Path) {}

ScratchDirectory::~ScratchDirectory() { RemoveTemporaryDirectory(directory_); }

void RegisterTemporaryPath(const std::string& path) {
  if (!Register(path, kFileSlot))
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
    const std::string_view name = item->d_name;
    if (name.substr(0, kPrefix.size()) != kPrefix) continue;
    // A file of ours, a folder of ours where LilyPond wrote, or a file under
    // a base name of ours.
    const std::string_view tag = name.substr(kPrefix.size());
    const auto owner = OwnerOf(tag, true);
    if (!owner || !HasEnded(*owner)) continue;
    struct stat info {};
    if (::fstatat(dirFd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    if (!S_ISDIR(info.st_mode))
      ::unlinkat(dirFd, item->d_name, 0);
    else if (OwnerOf(tag, false))
      RemoveStaleDirectory(dirFd, item->d_name);
  }
  ::closedir(listing);
}

void RemoveStaleTemporaryDirectories(const std::filesystem::path& parent) {
  DIR* listing = ::opendir(parent.c_str());
  if (listing == nullptr) return;
  const int parentFd = ::dirfd(listing);
  while (const dirent* item = ::readdir(listing)) {
    const auto owner = ScratchOwnerOf(item->d_name);
    if (owner && HasEnded(*owner)) RemoveStaleDirectory(parentFd, item->d_name);
  }
  ::closedir(listing);
}

}  // namespace morvel
