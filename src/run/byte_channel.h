// Bytes passed from the thread that writes them to a thread that reads
// them, in chunks with only a few waiting: each side keeps going while the
// other works, and memory stays small however many bytes pass.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace morvel {

class ByteChannel {
 public:
  /// `name` names what the bytes are written for, in error texts.
  explicit ByteChannel(std::string name);
  ~ByteChannel();
  ByteChannel(const ByteChannel&) = delete;
  ByteChannel& operator=(const ByteChannel&) = delete;

  // The writer's end.

  /// Where the bytes go. Once the reader has stopped, a write throws
  /// std::runtime_error naming the target and the reader's reason.
  std::ostream& Stream();
  /// Hands over what is still buffered; the reader then meets the end.
  /// Throws as Stream does.
  void EndWriting();
  /// The bytes will never be whole: the reader's next Read fails.
  void Abandon();

  // The reader's end.

  /// Copies up to `length` bytes to `data`, waiting until there are some:
  /// their count, 0 at the end, nothing once the writer abandoned them.
  std::optional<size_t> Read(char* data, size_t length);
  /// The reader stops for `reason`; the writer's next hand-over throws it.
  void StopReading(const std::string& reason);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace morvel
