#include "run/write_behind.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace morvel {
namespace {

TEST(WriteBehind, PassesEveryByteInOrder) {
  // Nothing, less than a chunk, and many chunks in pieces of odd sizes.
  for (const size_t size : {size_t{0}, size_t{5}, size_t{3000001}}) {
    std::string text(size, ' ');
    for (size_t i = 0; i < size; ++i)
      text[i] = static_cast<char>('a' + i * 7 % 26);
    std::ostringstream out;
    WriteBehind behind(out, "memory");
    for (size_t at = 0; at < size; at += 4099)
      behind.Stream().write(
          text.data() + at,
          static_cast<std::streamsize>(std::min<size_t>(4099, size - at)));
    behind.Finish();
    EXPECT_TRUE(out.str() == text) << size << " bytes came through altered";
  }
}

TEST(WriteBehind, AFailedTargetThrowsItsReasonFromWritingOrTheEnd) {
  // A little fails at the end; much fails while it is written.
  for (const size_t size : {size_t{10}, size_t{50000000}}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    std::ofstream full("/dev/full", std::ios::binary);
    try {
      WriteBehind behind(full, "full.musicxml");
      const std::string piece(1 << 16, 'x');
      for (size_t at = 0; at < size; at += piece.size())
        behind.Stream().write(
            piece.data(),
            static_cast<std::streamsize>(std::min(piece.size(), size - at)));
      behind.Finish();
      FAIL() << "a full disk went unnoticed";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(
          std::string("cannot write full.musicxml: No space left on device"),
          error.what());
    }
  }
}

TEST(WriteBehind, LeftUnfinishedItStopsWithAPrefixWritten) {
  // As when the score's building fails halfway: the thread ends, and what
  // reached the target is the text's start, for the caller to discard.
  const std::string text(1 << 20, 'x');
  std::ostringstream out;
  {
    WriteBehind behind(out, "memory");
    behind.Stream() << text;
  }
  EXPECT_LT(out.str().size(), text.size());
  EXPECT_TRUE(text.starts_with(out.str()));
}

}  // namespace
}  // namespace morvel
