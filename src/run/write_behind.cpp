/*
 * Moves text from the caller's thread to a stream through a channel: the caller writes at one end
 * while a worker empties the other. Each side has to learn when the other stops, so the worker
 * leaves its reason with the channel, and a caller that gives up abandons it.
 */
#include "run/write_behind.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "run/byte_channel.h"

namespace morvel {
namespace {

constexpr size_t kWriteSize = size_t{1} << 16;

// Writes what comes through `channel` to `out`; why it failed, or empty.
std::string Pass(std::ostream& out, ByteChannel& channel) {
  std::vector<char> chunk(kWriteSize);
  for (;;) {
    const std::optional<size_t> count = channel.Read(chunk.data(), kWriteSize);
    if (!count) return "the text was abandoned";
    // Zero bytes mark the end of the text. The flush comes before the test below, so an error held
    // back by buffering still shows.
    if (*count > 0)
      out.write(chunk.data(), static_cast<std::streamsize>(*count));
    else
      out.flush();
    if (!out) {
      const int error = errno;
      return error != 0 ? std::strerror(error) : "the stream failed";
    }
    if (*count == 0) return {};
  }
}

}  // namespace

struct WriteBehind::State {
  State(std::ostream& out, std::string name, ChannelWork work,
        std::string_view done)
      : Name(std::move(name)), Lane(Name) {
    // Started in the body, once the members it uses exist. `done` is a view, so its characters
    // must last until the thread has used them.
    Worker = std::thread([this, &out, work = std::move(work), done] {
      Failure = work(out, Lane);
      Lane.StopReading(Failure.empty() ? std::string(done) : Failure);
    });
  }

  std::string Name;
  ByteChannel Lane;
  std::thread Worker;
  std::string Failure;  // the worker's, read once it is joined
};

WriteBehind::WriteBehind(std::ostream& out, std::string name)
    : WriteBehind(out, std::move(name), &Pass, "the text is complete") {}

WriteBehind::WriteBehind(std::ostream& out, std::string name, ChannelWork work,
                         std::string_view done)
    : state_(std::make_unique<State>(out, std::move(name), std::move(work),
                                     done)) {}

WriteBehind::~WriteBehind() {
  // Not joinable after Finish. Otherwise abandoning comes first, or the worker could wait for more
  // text and the join never return.
  if (!state_->Worker.joinable()) return;
  state_->Lane.Abandon();
  state_->Worker.join();
}

std::ostream& WriteBehind::Stream() { return state_->Lane.Stream(); }

void WriteBehind::Finish() {
  State& state = *state_;
  try {
    state.Lane.EndWriting();
  } catch (...) {
    state.Lane.Abandon();
    state.Worker.join();
    throw;
  }
  state.Worker.join();
  if (!state.Failure.empty())
    throw std::runtime_error("cannot write " + state.Name + ": " +
                             state.Failure);
}

}  // namespace morvel
