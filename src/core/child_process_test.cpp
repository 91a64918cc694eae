// Programs we start: how they ended is told right, a hanging or flooding
// one is stopped within its limits with everything it started, they end
// with us however we end, and runs on several threads see only their own
// pipes.
#include "core/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "support/song_builder.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

ProgramOutcome Shell(const std::string& script, milliseconds limit = {},
                     size_t kept = 256 * 1024) {
  ProgramLimits limits;
  limits.TimeLimit = limit;
  limits.KeptErrorBytes = kept;
  return RunProgram({"/bin/sh", "-c", script}, limits);
}

TEST(RunProgram, TellsHowTheProgramEnded) {
  struct Case {
    const char* name;
    const char* script;
    int status;
    int signal;
    const char* failure;  // what ProgramFailure says, from its start
  };
  const Case cases[] = {
      {"success", "echo note >&2; exit 0", 0, 0, ""},
      {"status", "exit 3", 3, 0, "sh ended with status 3"},
      {"crash", "kill -SEGV $$", -1, 11,
       "sh was killed by signal 11 (Segmentation fault)"},
      {"floating-point exception", "kill -FPE $$", -1, 8,
       "sh was killed by signal 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramOutcome outcome = Shell(c.script, milliseconds(20000));
    EXPECT_TRUE(outcome.Started);
    EXPECT_FALSE(outcome.TimedOut);
    EXPECT_EQ(c.status, outcome.ExitStatus);
    EXPECT_EQ(c.signal, outcome.Signal);
    EXPECT_EQ(0u, ProgramFailure("sh", outcome, {}).rfind(c.failure, 0))
        << ProgramFailure("sh", outcome, {});
  }
  const ProgramOutcome missing =
      RunProgram({"/nonexistent/lilypond"}, ProgramLimits{});
  EXPECT_FALSE(missing.Started);
  EXPECT_EQ("cannot run /nonexistent/lilypond: No such file or directory",
            ProgramFailure("lilypond", missing, {}));
}

TEST(RunProgram, SetsTheGivenVariablesAndKeepsTheRestOfOurs) {
  ASSERT_NE(nullptr, std::getenv("PATH"));
  ProgramLimits limits;
  limits.Environment = {"MORVEL_PROBE=a b", "HOME=/elsewhere"};
  const ProgramOutcome outcome = RunProgram(
      {"/bin/sh", "-c",
       "echo \"$MORVEL_PROBE|$HOME|$(env | grep -c '^HOME=')|$PATH\" >&2"},
      limits);
  EXPECT_EQ(std::string("a b|/elsewhere|1|") + std::getenv("PATH") + "\n",
            outcome.Errors);
}

TEST(RunProgram, StopsAHangingProgramWithAllItStarted) {
  const test::TempDir dir;
  const fs::path late = dir.Path() / "written-late";
  struct Case {
    const char* name;
    std::string script;
  };
  const Case cases[] = {
      {"hangs, its child writes later",
       "(sleep 2; touch '" + late.string() + "') & sleep 60"},
      {"closes its error output and runs on", "exec 2>&-; sleep 60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramLimits limits;
    limits.TimeLimit = milliseconds(300);
    const ProgramOutcome outcome =
        RunProgram({"/bin/sh", "-c", c.script}, limits);
    EXPECT_TRUE(outcome.TimedOut);
    EXPECT_EQ(-1, outcome.ExitStatus);
    EXPECT_EQ(
        "sh was stopped after 1 s, its time limit (--timeout SECONDS "
        "sets another)",
        ProgramFailure("sh", outcome, limits));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_FALSE(fs::exists(late)) << "the program's child outlived it";
}

// Whether process `pid` has ended: none has its id, or it is a zombie that
// nobody reaps (an orphan's parent in a container may not).
bool Ended(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  const std::string stat =
      test::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t name = stat.rfind(')');
  return name == std::string::npos || stat.compare(name, 3, ") Z") == 0;
}

bool WaitUntil(const std::function<bool()>& ready) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A SIGKILL gives no handler a chance: the program and what it started
// still end with the process that ran it.
TEST(RunProgram, TheProgramAndItsChildrenEndWithUsEvenBySigkill) {
  const test::TempDir dir;
  const fs::path pids = dir.Path() / "pids";
  const pid_t runner = fork();
  ASSERT_GE(runner, 0);
  if (runner == 0) {
    RunProgram({"/bin/sh", "-c",
                "sleep 120 & echo $$ $! >'" + pids.string() + ".new'; mv '" +
                    pids.string() + ".new' '" + pids.string() + "'; sleep 120"},
               ProgramLimits{});
    ::_exit(0);
  }
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(pids); }));
  ::kill(runner, SIGKILL);
  ::waitpid(runner, nullptr, 0);
  std::istringstream started(test::ReadFile(pids));
  pid_t program = 0, child = 0;
  started >> program >> child;
  ASSERT_GT(program, 0);
  ASSERT_GT(child, 0);
  EXPECT_TRUE(WaitUntil([&] { return Ended(program); })) << "the program";
  EXPECT_TRUE(WaitUntil([&] { return Ended(child); })) << "its child";
}

TEST(RunProgram, KeepsOnlyTheEndOfAFlood) {
  // 20 MB of error lines, then the one that says what went wrong.
  const ProgramOutcome outcome =
      Shell("yes 'noise line' | head -c 20000000 >&2; echo 'the reason' >&2",
            {}, 4096);
  EXPECT_EQ(0, outcome.ExitStatus);
  EXPECT_TRUE(outcome.ErrorsCut);
  EXPECT_LE(outcome.Errors.size(), 2u * 4096);
  EXPECT_EQ(0u, outcome.Errors.rfind("noise line\n", 0)) << "not at a line";
  EXPECT_EQ("the reason\n", outcome.Errors.substr(outcome.Errors.size() - 11));
}

TEST(DefaultTimeLimit, GrowsWithTheScore) {
  EXPECT_EQ(std::chrono::seconds(120), DefaultTimeLimit(0));
  EXPECT_EQ(std::chrono::seconds(184), DefaultTimeLimit(64 * 1024));
}

// What the open files of a program this process starts are, one a line.
std::string OpenFilesOfAProgram() {
  return Shell(
             "for f in /proc/$$/fd/*; do echo ${f##*/} "
             "$(readlink $f); done >&2")
      .Errors;
}

TEST(RunProgram, AProgramStartedMeanwhileHoldsNoOtherRunsPipe) {
  const test::TempDir dir;
  const fs::path started = dir.Path() / "started";
  const fs::path release = dir.Path() / "release";
  const std::string alone = OpenFilesOfAProgram();
  // The first program says it runs, then waits to be released.
  std::thread first([&] {
    Shell("touch '" + started.string() + "'; while [ ! -e '" +
          release.string() + "' ]; do sleep 0.01; done");
  });
  while (!fs::exists(started)) std::this_thread::yield();
  const std::string meanwhile = OpenFilesOfAProgram();
  test::WriteFile(release, "");
  first.join();
  // Pipes are numbered anew each run; their places are what counts.
  const auto places = [](std::string listing) {
    for (size_t at = listing.find("pipe:["); at != std::string::npos;
         at = listing.find("pipe:[", at))
      listing.erase(at + 5, listing.find(']', at) - at - 4);
    return listing;
  };
  EXPECT_EQ(places(alone), places(meanwhile));
}

}  // namespace
}  // namespace morvel
