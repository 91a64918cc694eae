// An in-memory stream target that takes a limited number of bytes and then
// fails like a full disk, so a song that asks for gigabytes of score ends in
// the score file's write error instead of exhausting the fuzzer's memory.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

namespace morvel::fuzz {

class BoundedSink : public std::streambuf {
 public:
  /// Keeps what it takes in `kept` unless that is null.
  explicit BoundedSink(size_t limit, std::string* kept = nullptr)
      : limit_(limit), kept_(kept) {}
  size_t Written() const { return written_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return 0;
    if (written_ >= limit_) return traits_type::eof();
    ++written_;
    if (kept_ != nullptr) kept_->push_back(traits_type::to_char_type(c));
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    const size_t wanted = static_cast<size_t>(count);
    const size_t taken =
        wanted <= limit_ - written_ ? wanted : limit_ - written_;
    written_ += taken;
    if (kept_ != nullptr) kept_->append(text, taken);
    return static_cast<std::streamsize>(taken);
  }

 private:
  size_t limit_;
  std::string* kept_;
  size_t written_ = 0;
};

}  // namespace morvel::fuzz
