// Runs of morvel-convert --workdir that are stopped by a signal, or that
// share their directory with another run: the score is the earlier one or a
// whole new one, never a part or a mix, and no file of a run outlives it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/messages.h"
#include "support/song_builder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace morvel::test {
namespace {

const std::string kFinished = "Conversion finished!";

// A song document of some megabytes, so that each phase of a run lasts long
// enough to be caught; a note every `step` lines tells two such songs apart,
// down to their statistics.
std::string BigSong(int step) {
  std::vector<FixturePattern> patterns(300);
  std::vector<int> sequence;
  for (int p = 0; p < 300; ++p) {
    patterns[p].Tracks.resize(8);
    for (FixtureTrack& track : patterns[p].Tracks)
      for (int line = 0; line < 64; line += step)
        track.Rows.push_back({line, {"C-4"}});
    sequence.push_back(p);
  }
  return MakeSongDocument(patterns, sequence);
}

// The song with a big sample after its document: a run that did not have the
// directory to itself would still be unpacking the sample when another run's
// document replaced its own.
void WriteBigSong(const fs::path& path, int step) {
  WriteZip(path, {{"Song.xml", BigSong(step)},
                  {"SampleData/big.wav", std::string(32u << 20, 'w'), false}});
}

// Starts morvel-convert with `options` before the song (already quoted);
// --workdir DIR when none are given.
pid_t Start(const fs::path& workDirectory, const fs::path& song,
            const fs::path& output, const std::string& options = "") {
  const std::string command =
      std::string(MORVEL_CONVERT_PATH) +
      (options.empty() ? " --workdir '" + workDirectory.string() + "'"
                       : " " + options) +
      " '" + song.string() + "' >'" + output.string() + "' 2>&1";
  // exec, so that the signal reaches the program itself, not a shell.
  const std::string shell = "exec " + command;
  const char* argv[] = {"/bin/sh", "-c", shell.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr,
                  const_cast<char* const*>(argv), environ) != 0)
    throw std::runtime_error("cannot start " + command);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

bool IsTemporary(const fs::path& path) {
  return path.filename().string().rfind(".morvel-", 0) == 0;
}

// Files a run leaves only while it runs: temporary files and the unpacked
// song document.
std::string RunFilesIn(const fs::path& directory) {
  std::string found;
  for (const auto& item : fs::recursive_directory_iterator(directory))
    if (IsTemporary(item.path()) || item.path().filename() == "Song.xml")
      found += item.path().filename().string() + "\n";
  return found;
}

// Polls until `ready` holds or two minutes pass.
bool WaitUntil(const std::function<bool()>& ready) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return true;
}

bool HasTemporaryFile(const fs::path& directory) {
  std::error_code error;
  for (const auto& item : fs::directory_iterator(directory, error))
    if (IsTemporary(item.path())) return true;
  return false;
}

struct Moment {
  const char* Name;
  std::function<bool(const fs::path& target)> Reached;
};

TEST(InterruptedRun, LeavesTheEarlierScoreOrAWholeNewOneAndNoRunFiles) {
  const TempDir dir;
  const fs::path song = dir.Path() / "big.xrns";
  WriteBigSong(song, 2);
  const fs::path target = dir.Path() / "target";
  const fs::path score = target / std::string(kScoreFileName);
  const fs::path output = dir.Path() / "output.txt";
  ASSERT_EQ(WEXITSTATUS(Wait(Start(target, song, output))), 0)
      << ReadFile(output);
  const std::string newScore = ReadFile(score);
  const std::string earlierScore = "% the earlier score\n";

  // The document is unpacked first, then the sample; a temporary file in the
  // target itself after that is the score's.
  const fs::path sample = target / "SampleData" / "big.wav";
  const std::vector<Moment> moments = {
      {"unpacking",
       [](const fs::path& target) {
         return HasTemporaryFile(target / "SampleData");
       }},
      {"converting", [&](const fs::path&) { return fs::exists(sample); }},
      {"writing_the_score",
       [&](const fs::path& target) {
         return fs::exists(sample) && HasTemporaryFile(target);
       }},
  };
  for (const int signal : {SIGTERM, SIGKILL}) {
    for (const Moment& moment : moments) {
      SCOPED_TRACE(std::string(strsignal(signal)) + " while " + moment.Name);
      WriteFile(score, earlierScore);
      fs::remove(sample);
      const pid_t pid = Start(target, song, output);
      const bool reached = WaitUntil([&] { return moment.Reached(target); });
      kill(pid, signal);
      const int status = Wait(pid);
      if (!reached) ADD_FAILURE() << "the run never got there";
      const std::string after = ReadFile(score);
      EXPECT_TRUE(after == earlierScore || after == newScore)
          << "the score is neither the earlier nor a whole new one";
      if (WIFSIGNALED(status) && signal == SIGTERM) {
        EXPECT_EQ(RunFilesIn(target), "") << "left behind by the signal";
      }
      // The next run cleans up what a killed run could not.
      ASSERT_EQ(WEXITSTATUS(Wait(Start(target, song, output))), 0)
          << ReadFile(output);
      EXPECT_TRUE(ReadFile(score) == newScore);
      EXPECT_EQ(RunFilesIn(target), "") << "left behind by the next run";
    }
  }
}

// The compressed score is written by a second thread: a signal that ends
// the run while both write removes the temporary file all the same.
TEST(InterruptedRun, KeepsTheEarlierCompressedScoreAndNoRunFiles) {
  const TempDir dir;
  const fs::path song = dir.Path() / "big.xrns";
  WriteZip(song, {{"Song.xml", BigSong(2)}});
  const fs::path target = dir.Path() / "target";
  fs::create_directory(target);
  const fs::path score = target / "score.mxl";
  const fs::path output = dir.Path() / "output.txt";
  const std::string options = "-o '" + score.string() + "'";
  const std::string earlierScore = "an earlier score";
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    WriteFile(score, earlierScore);
    const pid_t pid = Start(target, song, output, options);
    const bool reached = WaitUntil([&] { return HasTemporaryFile(target); });
    kill(pid, signal);
    const int status = Wait(pid);
    if (!reached) ADD_FAILURE() << "the run never began its score";
    EXPECT_TRUE(WIFSIGNALED(status)) << "the run ended before the signal";
    EXPECT_EQ(earlierScore, ReadFile(score));
    if (signal == SIGTERM) {
      EXPECT_EQ(RunFilesIn(target), "") << "left behind by the signal";
    }
    ASSERT_EQ(WEXITSTATUS(Wait(Start(target, song, output, options))), 0)
        << ReadFile(output);
    EXPECT_EQ(3u, ReadZip(ReadFile(score)).size()) << "no whole container";
    EXPECT_EQ(RunFilesIn(target), "") << "left behind by the next run";
  }
}

TEST(SharedDirectory, TwoRunsTakeTurnsAndEachWritesItsOwnScore) {
  const TempDir dir;
  const fs::path target = dir.Path() / "target";
  const fs::path score = target / std::string(kScoreFileName);
  std::vector<fs::path> songs;
  std::vector<std::string> outputs, scores;
  // Each song alone first: what its run prints and writes.
  for (const int step : {2, 3}) {
    songs.push_back(dir.Path() / (std::to_string(step) + ".xrns"));
    WriteBigSong(songs.back(), step);
    const fs::path output = dir.Path() / "alone.txt";
    ASSERT_EQ(WEXITSTATUS(Wait(Start(target, songs.back(), output))), 0);
    const std::string printed = ReadFile(output);
    // The statistics, which follow the status lines.
    outputs.push_back(printed.substr(printed.find(kFinished)));
    scores.push_back(ReadFile(score));
  }
  ASSERT_NE(scores[0], scores[1]);

  const fs::path first = dir.Path() / "first.txt";
  const fs::path second = dir.Path() / "second.txt";
  const pid_t a = Start(target, songs[0], first);
  const pid_t b = Start(target, songs[1], second);
  EXPECT_EQ(WEXITSTATUS(Wait(a)), 0) << ReadFile(first);
  EXPECT_EQ(WEXITSTATUS(Wait(b)), 0) << ReadFile(second);
  // Each run converted its own song, whichever waited for the other.
  EXPECT_NE(ReadFile(first).find(outputs[0]), std::string::npos)
      << ReadFile(first);
  EXPECT_NE(ReadFile(second).find(outputs[1]), std::string::npos)
      << ReadFile(second);
  const std::string last = ReadFile(score);
  EXPECT_TRUE(last == scores[0] || last == scores[1]) << "a mixed score";
  EXPECT_EQ(RunFilesIn(target), "");
}

}  // namespace
}  // namespace morvel::test
