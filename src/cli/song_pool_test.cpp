// Songs processed at once and reported in order: a later song that finishes
// first waits for the earlier ones; one job keeps the serial order exactly.
#include "cli/song_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace morvel::cli {
namespace {

SongReport ReportOf(size_t index) {
  SongReport report;
  report.Song = "song" + std::to_string(index);
  return report;
}

// A flag one thread raises and another waits for; the wait gives up after
// a minute so that a pool that never runs songs at once fails instead of
// hanging.
class Signal {
 public:
  void Raise() {
    const std::lock_guard lock(lock_);
    raised_ = true;
    changed_.notify_all();
  }
  bool Wait() {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, std::chrono::minutes(1),
                             [&] { return raised_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool raised_ = false;
};

TEST(ProcessSongsInOrder, DeliversInOrderWhenLaterSongsFinishFirst) {
  constexpr size_t kCount = 6;
  Signal laterSongsDone;
  std::mutex lock;  // guards the records below
  std::set<std::thread::id> threads;
  std::vector<std::string> delivered;
  std::vector<std::pair<size_t, size_t>> progress;
  ProcessSongsInOrder(
      kCount, 3,
      [&](size_t i) {
        {
          const std::lock_guard guard(lock);
          threads.insert(std::this_thread::get_id());
        }
        // Song 0 ends only once the delivering thread, still waiting for
        // it, has seen two later songs done.
        if (i == 0) {
          EXPECT_TRUE(laterSongsDone.Wait());
        }
        return ReportOf(i);
      },
      [&](size_t i, SongReport report) {
        EXPECT_EQ("song" + std::to_string(i), report.Song);
        delivered.push_back(report.Song);
      },
      [&](size_t first, size_t finished) {
        progress.emplace_back(first, finished);
        if (first == 0 && finished >= 2) laterSongsDone.Raise();
      });
  EXPECT_EQ((std::vector<std::string>{"song0", "song1", "song2", "song3",
                                      "song4", "song5"}),
            delivered);
  EXPECT_EQ(0u, threads.count(std::this_thread::get_id()));
  EXPECT_LE(threads.size(), 3u);
  for (const auto& [first, finished] : progress) {
    EXPECT_LT(first, kCount);
    EXPECT_GE(finished, first);  // songs before the first are all done
  }
}

TEST(ProcessSongsInOrder, OneJobProcessesEachSongThenDeliversIt) {
  for (const size_t jobs : {1u, 4u}) {
    const size_t count = jobs == 1 ? 3 : 1;  // one job, or one song
    std::vector<std::string> steps;
    ProcessSongsInOrder(
        count, static_cast<unsigned>(jobs),
        [&](size_t i) {
          steps.push_back("process " + std::to_string(i));
          return ReportOf(i);
        },
        [&](size_t i, SongReport) {
          steps.push_back("deliver " + std::to_string(i));
        },
        [&](size_t first, size_t finished) {
          steps.push_back("progress " + std::to_string(first) + " " +
                          std::to_string(finished));
        });
    std::vector<std::string> expected;
    for (size_t i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      expected.insert(expected.end(), {"progress " + n + " " + n,
                                       "process " + n, "deliver " + n});
    }
    EXPECT_EQ(expected, steps) << jobs << " jobs";
  }
}

TEST(ProcessSongsInOrder, AnExceptionReachesTheCallerAtItsSongsTurn) {
  for (const unsigned jobs : {1u, 2u}) {
    std::vector<size_t> delivered;
    try {
      ProcessSongsInOrder(
          5, jobs,
          [&](size_t i) {
            if (i == 2) throw std::runtime_error("song 2 failed");
            return ReportOf(i);
          },
          [&](size_t i, SongReport) { delivered.push_back(i); },
          [](size_t, size_t) {});
      ADD_FAILURE() << jobs << " jobs: no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ("song 2 failed", error.what()) << jobs << " jobs";
    }
    EXPECT_EQ((std::vector<size_t>{0, 1}), delivered) << jobs << " jobs";
  }
}

}  // namespace
}  // namespace morvel::cli
