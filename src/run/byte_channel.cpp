/*
 * Carries bytes from a writing thread to a reading one through a bounded queue of chunks. The
 * writer fills its chunk through an ostream without locking; Hand queues it, waiting while the
 * queue is full, and Read takes chunks off the other end, waiting while it is empty. Used-up
 * chunks return to the writer through Spare. The queue, Spare and the flags are shared under one
 * mutex, and one condition variable wakes both sides.
 */
#include "run/byte_channel.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <streambuf>
#include <vector>

namespace morvel {
namespace {

constexpr size_t kChunkSize = size_t{1} << 16;
// Limits what waits to 4 chunks of 65536 bytes, 256 KiB, however slow the reader is.
constexpr size_t kChunksWaiting = 4;

}  // namespace

struct ByteChannel::State : std::streambuf {
  explicit State(std::string name) : Name(std::move(name)), Out(this) {
    // A failed hand-over throws its own text through the stream.
    Out.exceptions(std::ios::badbit);
    Restart();
  }

  // Hands over what the writer's chunk holds.
  void Hand() {
    const auto used = static_cast<size_t>(pptr() - pbase());
    if (used == 0) return;
    // A flush may come early: after 100 bytes the chunk is cut to 100, and Restart brings it back
    // to full size.
    Writing.resize(used);
    {
      std::unique_lock lock(Mutex);
      Changed.wait(lock,
                   [this] { return Full.size() < kChunksWaiting || Stopped; });
      if (Stopped)
        throw std::runtime_error("cannot write " + Name + ": " + Reason);
      Full.push_back(std::move(Writing));
      Writing.clear();
      if (!Spare.empty()) {
        Writing = std::move(Spare.back());
        Spare.pop_back();
      }
    }
    Changed.notify_all();
    // The put area still points into the string just moved away and must be set on the new one
    // before the next byte.
    Restart();
  }

  void Restart() {
    Writing.resize(kChunkSize);
    setp(Writing.data(), Writing.data() + Writing.size());
  }

  int_type overflow(int_type c) override {
    Hand();
    if (traits_type::eq_int_type(c, traits_type::eof()))
      return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }

  int sync() override {
    Hand();
    return 0;
  }

  std::string Name;
  std::ostream Out;
  std::string Writing;  // the writer's chunk, its put area

  std::mutex Mutex;
  std::condition_variable Changed;
  std::deque<std::string> Full;    // handed over, not yet read
  std::vector<std::string> Spare;  // read, for the writer to fill again
  bool Ended = false;              // nothing more comes
  bool Abandoned = false;          // the bytes will never be whole
  bool Stopped = false;            // the reader stopped
  std::string Reason;              // why, once Stopped

  std::string Reading;  // the reader's chunk
  size_t At = 0;        // read of it
};

ByteChannel::ByteChannel(std::string name)
    : state_(std::make_unique<State>(std::move(name))) {}

ByteChannel::~ByteChannel() = default;

std::ostream& ByteChannel::Stream() { return state_->Out; }

void ByteChannel::EndWriting() {
  // The last chunk is queued before Ended is set, or the reader could find the queue empty and
  // report the end too soon.
  state_->Hand();
  {
    const std::lock_guard lock(state_->Mutex);
    state_->Ended = true;
  }
  state_->Changed.notify_all();
}

void ByteChannel::Abandon() {
  {
    const std::lock_guard lock(state_->Mutex);
    state_->Abandoned = true;
  }
  state_->Changed.notify_all();
}

std::optional<size_t> ByteChannel::Read(char* data, size_t length) {
  State& s = *state_;
  if (s.At == s.Reading.size()) {
    std::unique_lock lock(s.Mutex);
    if (s.Reading.capacity() > 0) s.Spare.push_back(std::move(s.Reading));
    s.Reading.clear();
    s.At = 0;
    s.Changed.wait(lock,
                   [&s] { return !s.Full.empty() || s.Ended || s.Abandoned; });
    // Tested before the queue, so chunks still waiting are not delivered.
    if (s.Abandoned) return std::nullopt;
    if (s.Full.empty()) return 0;  // ended
    s.Reading = std::move(s.Full.front());
    s.Full.pop_front();
    lock.unlock();
    s.Changed.notify_all();
  }
  // Reading and At belong to the reader, so the copy needs no lock. With 10 bytes left in the
  // chunk, a request for 100 returns 10.
  const size_t count = std::min(length, s.Reading.size() - s.At);
  std::memcpy(data, s.Reading.data() + s.At, count);
  s.At += count;
  return count;
}

// The writer learns of this at its next hand-over, which throws with `reason`; one waiting for
// room is woken for it.
void ByteChannel::StopReading(const std::string& reason) {
  {
    const std::lock_guard lock(state_->Mutex);
    state_->Stopped = true;
    state_->Reason = reason;
  }
  state_->Changed.notify_all();
}

}  // namespace morvel
