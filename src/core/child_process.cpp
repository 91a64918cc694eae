#include "core/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>
#include <thread>

#include "core/temporary_files.h"

extern char** environ;

namespace morvel {
namespace {

using Clock = std::chrono::steady_clock;

// Keeps the last `limit` bytes of a stream, trimming in large steps so that
// a flood costs one copy per `limit` bytes, not one per read.
void KeepTail(std::string& kept, bool& cut, const char* data, size_t size,
              size_t limit) {
  kept.append(data, size);
  if (kept.size() <= 2 * limit) return;
  kept.erase(0, kept.size() - limit);
  cut = true;
}

// The tail starts at a whole line once earlier output was dropped.
void StartAtLine(std::string& kept, bool cut) {
  if (!cut) return;
  const size_t newline = kept.find('\n');
  if (newline != std::string::npos) kept.erase(0, newline + 1);
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  return static_cast<int>(std::max<int64_t>(left.count(), 0));
}

// Our environment with `added` in place of our variables of the same names.
std::vector<char*> ChildEnvironment(const std::vector<std::string>& added) {
  std::vector<char*> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view name(*variable, std::strcspn(*variable, "="));
    const bool replaced =
        std::any_of(added.begin(), added.end(), [name](const std::string& a) {
          return a.size() > name.size() &&
                 a.compare(0, name.size(), name) == 0 && a[name.size()] == '=';
        });
    if (!replaced) variables.push_back(*variable);
  }
  for (const std::string& variable : added)
    variables.push_back(const_cast<char*>(variable.c_str()));
  variables.push_back(nullptr);
  return variables;
}

// What a started program needs, made before the fork: after it, in a copy
// of a process with other threads, only async-signal-safe calls are allowed.
struct StartPlan {
  std::vector<char*> Arguments;
  std::vector<char*> Environment;
  const char* WorkingDirectory = nullptr;  // or none
  int ErrorFd = -1;
  pid_t Owner = 0;  // our pid
  // Shared with the forks: why the program did not start, 0 while it did.
  std::atomic<int>* StartError = nullptr;
};

extern "C" void KillOwnGroup(int) { ::kill(0, SIGKILL); }

void SetDisposition(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

// Our standard input and output on /dev/null, our error output on the pipe,
// nothing else open: a program another thread starts must not hold that
// thread's pipe, nor any file of ours. Fails with errno.
bool ArrangeFiles(int errorFd) {
  if (errorFd != STDERR_FILENO && ::dup2(errorFd, STDERR_FILENO) < 0)
    return false;
  if (::fcntl(STDERR_FILENO, F_SETFD, 0) != 0) return false;
  if (::syscall(SYS_close_range, 3u, ~0u, 0u) != 0) {
    struct rlimit files {};
    ::getrlimit(RLIMIT_NOFILE, &files);
    for (rlim_t fd = 3; fd < files.rlim_cur && fd < 65536; ++fd)
      ::close(static_cast<int>(fd));
  }
  ::close(STDIN_FILENO);
  ::close(STDOUT_FILENO);
  // The lowest free numbers, 0 and 1, are taken in turn.
  return ::open("/dev/null", O_RDONLY) == STDIN_FILENO &&
         ::open("/dev/null", O_WRONLY) == STDOUT_FILENO;
}

[[noreturn]] void FailStart(const StartPlan& plan) {
  plan.StartError->store(errno != 0 ? errno : EINVAL);
  ::_exit(127);
}

[[noreturn]] void RunTheProgram(const StartPlan& plan, pid_t guard) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != guard) ::_exit(127);
  SetDisposition(SIGTERM, SIG_DFL);
  if (plan.WorkingDirectory != nullptr && ::chdir(plan.WorkingDirectory) != 0)
    FailStart(plan);
  ::execve(plan.Arguments[0], plan.Arguments.data(), plan.Environment.data());
  FailStart(plan);
}

// The process between us and the program, leader of the program's group.
// The kernel tells it when we end, even by SIGKILL, and it then kills the
// whole group: the program and what the program started (LilyPond runs
// Ghostscript), which a death signal of the program's own would not reach.
// It ends as the program ended, so that we read the program's status.
[[noreturn]] void RunGuard(const StartPlan& plan) {
  ::setpgid(0, 0);
  // Signals as a fresh program has them, not as this one holds them now.
  for (int signal = 1; signal < NSIG; ++signal)
    if (signal != SIGKILL && signal != SIGSTOP) SetDisposition(signal, SIG_DFL);
  SetDisposition(SIGTERM, KillOwnGroup);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // We may have ended before the line above: then no signal comes.
  if (::getppid() != plan.Owner) KillOwnGroup(0);
  if (!ArrangeFiles(plan.ErrorFd)) FailStart(plan);
  const pid_t guard = ::getpid();
  const pid_t program = ::fork();
  if (program == 0) RunTheProgram(plan, guard);
  if (program < 0) FailStart(plan);
  ::close(STDERR_FILENO);
  int status = 0;
  while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
  const int signal = WTERMSIG(status);
  // The program's core, if any, was written; ours would be noise.
  const struct rlimit noCore {};
  ::setrlimit(RLIMIT_CORE, &noCore);
  SetDisposition(signal, SIG_DFL);
  ::kill(guard, signal);
  ::_exit(128 + signal);
}

pid_t Spawn(StartPlan& plan) {
  const pid_t guard = ::fork();
  if (guard == 0) RunGuard(plan);
  if (guard < 0) {
    plan.StartError->store(errno);
    return -1;
  }
  // Also here, so that the group exists before we may have to kill it.
  ::setpgid(guard, guard);
  return guard;
}

// Reads the program's error output until it closes or the deadline passes;
// false when the deadline passed.
bool ReadErrors(int fd, Clock::time_point deadline, bool limited,
                const ProgramLimits& limits, ProgramOutcome& outcome) {
  char buffer[65536];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int waited =
        ::poll(&ready, 1, limited ? MillisecondsLeft(deadline) : -1);
    if (waited < 0 && errno == EINTR) continue;
    if (waited == 0) return false;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    KeepTail(outcome.Errors, outcome.ErrorsCut, buffer,
             static_cast<size_t>(got), limits.KeptErrorBytes);
  }
}

// Waits for the program to end; false when the deadline passed first. A
// program may close its error output and still run on.
bool Reap(pid_t child, Clock::time_point deadline, bool limited, int& status) {
  for (;;) {
    const pid_t ended = ::waitpid(child, &status, limited ? WNOHANG : 0);
    if (ended == child) return true;
    if (ended < 0 && errno != EINTR) return true;
    if (limited && Clock::now() >= deadline) return false;
    if (limited) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

ProgramOutcome RunProgram(const std::vector<std::string>& arguments,
                          const ProgramLimits& limits) {
  ProgramOutcome outcome;
  int pipeEnds[2];
  // Close-on-exec, so that a program another thread starts meanwhile does
  // not hold the write end open and keep this read from ending.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    outcome.StartError =
        std::string("cannot make a pipe: ") + std::strerror(errno);
    return outcome;
  }
  // Shared with the forks, which tell through it that the program did not
  // start; an anonymous mapping needs no descriptor.
  void* shared =
      ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
             MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    outcome.StartError =
        std::string("cannot run ") + arguments[0] + ": " + std::strerror(errno);
    return outcome;
  }
  StartPlan plan;
  plan.StartError = new (shared) std::atomic<int>(0);
  for (const std::string& argument : arguments)
    plan.Arguments.push_back(const_cast<char*>(argument.c_str()));
  plan.Arguments.push_back(nullptr);
  plan.Environment = ChildEnvironment(limits.Environment);
  if (!limits.WorkingDirectory.empty())
    plan.WorkingDirectory = limits.WorkingDirectory.c_str();
  plan.ErrorFd = pipeEnds[1];
  plan.Owner = ::getpid();
  pid_t spawned = -1;
  const pid_t child = StartChildProcess([&] { return spawned = Spawn(plan); });
  ::close(pipeEnds[1]);
  if (child <= 0) {
    // Killed at once when no place was left to remember it; not left a
    // zombie.
    if (spawned > 0)
      while (::waitpid(spawned, nullptr, 0) < 0 && errno == EINTR) {
      }
    ::close(pipeEnds[0]);
    const int error = plan.StartError->load();
    ::munmap(shared, sizeof(std::atomic<int>));
    outcome.StartError =
        "cannot run " + arguments[0] + ": " +
        (error != 0 ? std::strerror(error) : "this program is ending");
    return outcome;
  }
  outcome.Started = true;
  const bool limited = limits.TimeLimit.count() > 0;
  const Clock::time_point deadline = Clock::now() + limits.TimeLimit;
  int status = 0;
  const bool inTime =
      ReadErrors(pipeEnds[0], deadline, limited, limits, outcome) &&
      Reap(child, deadline, limited, status);
  ::close(pipeEnds[0]);
  if (!inTime) {
    outcome.TimedOut = true;
    ::kill(-child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ForgetChildProcess(child);
  const int startError = plan.StartError->load();
  ::munmap(shared, sizeof(std::atomic<int>));
  if (startError != 0 && !outcome.TimedOut) {
    outcome = ProgramOutcome{};
    outcome.StartError =
        "cannot run " + arguments[0] + ": " + std::strerror(startError);
    return outcome;
  }
  StartAtLine(outcome.Errors, outcome.ErrorsCut);
  if (WIFEXITED(status) && !outcome.TimedOut)
    outcome.ExitStatus = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    outcome.Signal = WTERMSIG(status);
  return outcome;
}

std::string ProgramFailure(const std::string& program,
                           const ProgramOutcome& outcome,
                           const ProgramLimits& limits) {
  if (!outcome.Started) return outcome.StartError;
  if (outcome.TimedOut)
    return program + " was stopped after " +
           std::to_string((limits.TimeLimit.count() + 999) / 1000) +
           " s, its time limit (--timeout SECONDS sets another)";
  if (outcome.Signal != 0)
    return program + " was killed by signal " + std::to_string(outcome.Signal) +
           " (" + ::strsignal(outcome.Signal) + ")";
  if (outcome.ExitStatus != 0)
    return program + " ended with status " + std::to_string(outcome.ExitStatus);
  return {};
}

std::chrono::milliseconds DefaultTimeLimit(uintmax_t scoreBytes) {
  // The biggest LilyPond scores of our corpus (65 KB) engrave in about 40 s
  // on a quiet machine: two minutes and a second a kilobyte leave a busy
  // machine three times that, and grow with the score.
  constexpr uintmax_t kBaseSeconds = 120;
  constexpr uintmax_t kBytesPerSecond = 1024;
  return std::chrono::seconds(kBaseSeconds + scoreBytes / kBytesPerSecond);
}

}  // namespace morvel
