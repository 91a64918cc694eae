/*
 * Writes the score line by line and turns a stream failure into an exception as soon as the stream
 * reports it.
 */
#include "notation/score_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace morvel {

void ScoreFile::WriteLine(std::string_view text) {
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  out_.put('\n');
  Check();
}

void ScoreFile::Flush() {
  out_.flush();
  Check();
}

void ScoreFile::Check() {
  if (out_.good()) return;
  // A stream can fail without setting errno, hence the plain text for 0.
  const int error = errno;
  throw std::runtime_error(
      "cannot write the score file " + name_ + ": " +
      (error != 0 ? std::strerror(error) : "write failed"));
}

}  // namespace morvel
