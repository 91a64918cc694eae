#include "cli/song_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace morvel::cli {
namespace {

// What the workers and the delivering thread share.
struct Shared {
  explicit Shared(size_t count) : Reports(count), Failures(count) {}
  std::atomic<size_t> Next{0};  ///< the next song a worker takes
  std::mutex Lock;              ///< guards everything below
  std::condition_variable SongDone;
  std::vector<std::optional<SongReport>> Reports;
  std::vector<std::exception_ptr> Failures;
  size_t Finished = 0;
};

// Ends the taking of songs when the delivering thread leaves, normally or by
// an exception, so that the workers' threads can be joined.
struct StopTaking {
  Shared& State;
  size_t Count;
  ~StopTaking() { State.Next.store(Count); }
};

void Work(Shared& state, size_t count,
          const std::function<SongReport(size_t)>& process) {
  for (size_t i = state.Next.fetch_add(1); i < count;
       i = state.Next.fetch_add(1)) {
    std::optional<SongReport> report;
    std::exception_ptr failure;
    try {
      report = process(i);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const std::lock_guard lock(state.Lock);
      state.Reports[i] = std::move(report);
      state.Failures[i] = failure;
      ++state.Finished;
    }
    state.SongDone.notify_one();
  }
}

}  // namespace

void ProcessSongsInOrder(size_t count, unsigned jobs,
                         const std::function<SongReport(size_t)>& process,
                         const std::function<void(size_t, SongReport)>& deliver,
                         const std::function<void(size_t, size_t)>& progress) {
  if (jobs <= 1 || count <= 1) {
    for (size_t i = 0; i < count; ++i) {
      progress(i, i);
      deliver(i, process(i));
    }
    return;
  }
  Shared state(count);
  std::vector<std::jthread> workers;
  const StopTaking stop{state, count};
  for (size_t w = 0; w < std::min<size_t>(jobs, count); ++w)
    workers.emplace_back([&] { Work(state, count, process); });
  for (size_t i = 0; i < count; ++i) {
    std::unique_lock lock(state.Lock);
    size_t shown = count + 1;  // nothing shown yet
    while (!state.Reports[i] && !state.Failures[i]) {
      if (state.Finished == shown) {
        state.SongDone.wait(lock);
        continue;
      }
      // Workers need the lock to hand in songs while a terminal is slow.
      shown = state.Finished;
      lock.unlock();
      progress(i, shown);
      lock.lock();
    }
    if (state.Failures[i]) std::rethrow_exception(state.Failures[i]);
    SongReport report = std::move(*state.Reports[i]);
    state.Reports[i].reset();
    lock.unlock();
    deliver(i, std::move(report));
  }
}

}  // namespace morvel::cli
