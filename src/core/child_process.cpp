#include "core/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

pid_t Spawn(const std::vector<std::string>& arguments,
            const ProgramLimits& limits, int errorFd, int& spawnError) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                   O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
  if (!limits.WorkingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions,
                                         limits.WorkingDirectory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own, so that a time limit or our own end stops the
  // programs it starts as well (LilyPond runs Ghostscript); signals as a
  // fresh program has them, not as this one holds them now.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (const int signal : {SIGINT, SIGTERM, SIGPIPE, SIGXFSZ})
    sigaddset(&defaults, signal);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP |
                                            POSIX_SPAWN_SETSIGMASK |
                                            POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const std::vector<char*> environment = ChildEnvironment(limits.Environment);
  pid_t child = -1;
  spawnError = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(),
                           environment.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return spawnError == 0 ? child : -1;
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
  int spawnError = 0;
  const pid_t child = StartChildProcess(
      [&] { return Spawn(arguments, limits, pipeEnds[1], spawnError); });
  ::close(pipeEnds[1]);
  if (child <= 0) {
    ::close(pipeEnds[0]);
    outcome.StartError = "cannot run " + arguments[0] + ": " +
                         (spawnError != 0 ? std::strerror(spawnError)
                                          : "this program is ending");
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
