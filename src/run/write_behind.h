// A score's text handed to its file by a thread of its own. Taking tens of
// megabytes into a file keeps the system busy about a third as long as
// writing the text takes, and the writer need not wait for it.
#pragma once

#include <memory>
#include <ostream>
#include <string>

namespace morvel {

class WriteBehind {
 public:
  /// Starts the thread that writes to `out`, which is not to be touched
  /// until Finish returns or this is gone. `name` names the target in
  /// error texts.
  WriteBehind(std::ostream& out, std::string name);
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
