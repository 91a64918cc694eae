// A score's text handed to its file by a thread of its own. Taking tens of
// megabytes into a file keeps the system busy about a third as long as
// writing the text takes, and the writer need not wait for it. The thread
// may also make more of the text on its way (a compressed container).
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace morvel {

class ByteChannel;

/// What the thread makes of the text that comes through `channel` on
/// `out`: why it failed, or empty once the text has ended.
using ChannelWork =
    std::function<std::string(std::ostream& out, ByteChannel& channel)>;

class WriteBehind {
 public:
  /// Starts the thread that writes to `out`, which is not to be touched
  /// until Finish returns or this is gone. `name` names the target in
  /// error texts.
  WriteBehind(std::ostream& out, std::string name);
  /// As above, the thread doing `work`; `done` says what a write after
  /// the thread ended finds ("the text is complete").
  WriteBehind(std::ostream& out, std::string name, ChannelWork work,
              std::string_view done);
  /// Waits for the thread; what did not reach `out` by then is lost.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  /// Where the text goes. Once writing to `out` has failed, a write throws
  /// std::runtime_error "cannot write NAME: REASON".
  std::ostream& Stream();

  /// Writes the rest and flushes `out`; throws as Stream does.
  void Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace morvel
