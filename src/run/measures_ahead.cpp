#include "run/measures_ahead.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace morvel {
namespace {

// Measures pass in batches, so the two threads meet once per batch and not
// once per measure. A meeting often puts one of them to sleep, and waking
// it is slow on a virtual machine: 128 measures a batch took 16 ms off a
// 50 MB song's readable MusicXML against 32, for half a megabyte more.
constexpr size_t kBatchMeasures = 128;
constexpr size_t kBatchesWaiting = 4;

// Unwinds the building once the writer has gone.
struct WriterGone {};

}  // namespace

struct MeasuresAhead::State {
  std::mutex Mutex;
  std::condition_variable Changed;
  std::deque<std::vector<music::Measure>> Batches;
  // Batches the writer is done with. The builder frees them, so that memory
  // goes back to the thread that took it: freed on the writer's thread, it
  // made the two wait on the allocator's lock for each other thousands of
  // times a score.
  std::vector<std::vector<music::Measure>> Spent;
  std::exception_ptr Failure;
  bool Built = false;  // the builder has handed over all it will
  bool Gone = false;   // the writer wants no more
  size_t NextPart = 0;
  std::thread Builder;

  void Hand(std::vector<music::Measure>& batch) {
    std::unique_lock lock(Mutex);
    Changed.wait(lock,
                 [this] { return Batches.size() < kBatchesWaiting || Gone; });
    if (Gone) throw WriterGone{};
    Batches.push_back(std::move(batch));
    std::vector<std::vector<music::Measure>> spent;
    spent.swap(Spent);
    lock.unlock();
    Changed.notify_all();
    if (!spent.empty()) {
      batch = std::move(spent.back());
      batch.clear();
    }
    spent.clear();
    batch.reserve(kBatchMeasures);
  }

  void Build(const music::PartMeasures& build, size_t parts) {
    std::vector<music::Measure> batch;
    batch.reserve(kBatchMeasures);
    try {
      for (size_t part = 0; part < parts; ++part)
        build(part, [&](music::Measure&& measure) {
          const bool last = measure.Last;
          batch.push_back(std::move(measure));
          if (batch.size() == kBatchMeasures || last) Hand(batch);
        });
      if (!batch.empty()) Hand(batch);
    } catch (const WriterGone&) {
    } catch (...) {
      // The writer gets the measures built before the failure, as it would
      // have from a builder of its own.
      // Whatever stops that hand-over, the failure itself is what counts.
      const std::exception_ptr failure = std::current_exception();
      try {
        if (!batch.empty()) Hand(batch);
      } catch (...) {
      }
      const std::lock_guard lock(Mutex);
      Failure = failure;
    }
    {
      const std::lock_guard lock(Mutex);
      Built = true;
    }
    Changed.notify_all();
  }

  // The next batch; empty when the building ended early. Rethrows what the
  // building threw once the measures before it are taken.
  std::vector<music::Measure> Take() {
    std::unique_lock lock(Mutex);
    Changed.wait(lock, [this] { return !Batches.empty() || Built; });
    if (Batches.empty()) {
      if (Failure) std::rethrow_exception(Failure);
      return {};
    }
    std::vector<music::Measure> batch = std::move(Batches.front());
    Batches.pop_front();
    lock.unlock();
    Changed.notify_all();
    return batch;
  }

  void GiveBack(std::vector<music::Measure>&& batch) {
    const std::lock_guard lock(Mutex);
    Spent.push_back(std::move(batch));
  }

  void Stop() {
    {
      const std::lock_guard lock(Mutex);
      Gone = true;
    }
    Changed.notify_all();
    if (Builder.joinable()) Builder.join();
  }
};

MeasuresAhead::MeasuresAhead(music::PartMeasures build, size_t parts)
    : state_(std::make_unique<State>()) {
  State& state = *state_;
  state.Builder = std::thread(
      [&state, build = std::move(build), parts] { state.Build(build, parts); });
}

MeasuresAhead::~MeasuresAhead() { state_->Stop(); }

music::PartMeasures MeasuresAhead::Measures() {
  return [&state = *state_](size_t part, const music::MeasureSink& sink) {
    if (part != state.NextPart)
      throw std::logic_error("measures of part " + std::to_string(part + 1) +
                             " asked for before those of part " +
                             std::to_string(state.NextPart + 1));
    ++state.NextPart;
    for (;;) {
      std::vector<music::Measure> batch = state.Take();
      if (batch.empty())
        throw std::logic_error("the building of part " +
                               std::to_string(part + 1) +
                               " ended before its last measure");
      const bool last = batch.back().Last;
      for (music::Measure& measure : batch) sink(std::move(measure));
      state.GiveBack(std::move(batch));
      if (last) return;
    }
  };
}

void MeasuresAhead::Finish() {
  std::unique_lock lock(state_->Mutex);
  state_->Changed.wait(lock, [this] { return state_->Built; });
  const std::exception_ptr failure = state_->Failure;
  lock.unlock();
  if (state_->Builder.joinable()) state_->Builder.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace morvel
