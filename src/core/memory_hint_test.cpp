#include "core/memory_hint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace morvel {
namespace {

TEST(PagesFaultedAhead, LeavesEveryByteTheCallerWritesMeanwhile) {
  // Bigger than the smallest buffer faulted ahead, and written while the
  // thread runs through it: faulting in must never change what is there.
  constexpr size_t kSize = size_t{24} << 20;
  const std::unique_ptr<uint8_t[]> buffer(new uint8_t[kSize]);
  PreferHugePages(buffer.get(), kSize);
  {
    PagesFaultedAhead faulting(buffer.get(), kSize);
    for (size_t i = 0; i < kSize; ++i)
      buffer[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
  }
  size_t changed = 0;
  for (size_t i = 0; i < kSize; ++i)
    if (buffer[i] != static_cast<uint8_t>(i * 7 + (i >> 12))) ++changed;
  EXPECT_EQ(changed, 0u);
  // Stopping before the end, and a buffer too small to be worth a thread.
  PagesFaultedAhead stopped(buffer.get(), kSize);
  stopped.Stop();
  stopped.Stop();
  PagesFaultedAhead small(buffer.get(), 4096);
}

}  // namespace
}  // namespace morvel
