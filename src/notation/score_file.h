// The score's output: lines written to a stream, each checked at once.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace morvel {

class ScoreFile {
 public:
  /// `name` names the target in error texts (a path, or "memory").
  ScoreFile(std::ostream& out, std::string name)
      : out_(out), name_(std::move(name)) {}

  /// Writes `text` and a line ending (LF); throws std::runtime_error naming
  /// the file and the system's error when the stream fails.
  void WriteLine(std::string_view text);
  /// Flushes, then checks as WriteLine does.
  void Flush();

 private:
  void Check();
  std::ostream& out_;
  std::string name_;
};

}  // namespace morvel
