/*
 * Runs a program to its end with its standard error captured through a pipe, and uses that to
 * engrave a score. Engrave puts the program before the shared engraving arguments, passes them to
 * RunCapturingErrors, and has EngravingProblems judge the exit status and log together. An empty
 * list of problems is what counts as success.
 */
#include "cli/lilypond_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace morvel::cli {

// The list must not be empty, as its first entry is the program. Captured output is appended to
// `errors`, while a failure to start replaces its content.
int RunCapturingErrors(const std::vector<std::string>& arguments,
                       std::string& errors) {
  int pipeEnds[2];
  // Close-on-exec, so that a program another thread starts meanwhile does
  // not hold the write end open and keep this read from ending.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    errors = std::string("cannot make a pipe: ") + std::strerror(errno);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  // The actions run in this order in the child, so the duplicate must be made before the pipe's
  // ends are closed. The duplicate does not inherit close-on-exec and so stays open in the
  // program.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  // These pointers refer to the caller's strings, which must stay unchanged until the spawn has
  // returned.
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  // The path is used as given, without a search in PATH. Failure comes back as the return value,
  // which is why the message below uses `spawned` and not errno.
  const int spawned =
      posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  // The parent's write end must be closed next, or the read loop would never see the end of the
  // pipe.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    errors = "cannot run " + arguments[0] + ": " + std::strerror(spawned);
    return -1;
  }
  char buffer[4096];
  // Reading comes before waiting: a program that fills the pipe would block on its write and never
  // exit.
  for (;;) {
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    errors.append(buffer, static_cast<size_t>(got));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

EngraveOutcome Engrave(const std::string& lilypond, const std::string& score,
                       const std::string& outputBase, bool midiOnly) {
  std::vector<std::string> arguments = {lilypond};
  for (std::string& argument : EngravingArguments(score, outputBase, midiOnly))
    arguments.push_back(std::move(argument));
  std::string log;
  const int status = RunCapturingErrors(arguments, log);
  EngraveOutcome outcome;
  outcome.Errors = EngravingProblems(status, log);
  outcome.Succeeded = outcome.Errors.empty();
  return outcome;
}

}  // namespace morvel::cli
