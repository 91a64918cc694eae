#include "core/memory_hint.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace morvel {
namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

}  // namespace

void PreferHugePages(const void* data, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (begin + size) & ~(kHugePage - 1);
  // Only a hint: a kernel without huge pages refuses it, and that is fine.
  if (last > first)
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

PagesFaultedAhead::PagesFaultedAhead(const void* data, size_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  // Below a few huge pages the thread would cost more than it saves.
  if (size < 4 * kHugePage) return;
  const auto begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = begin & ~(kHugePage - 1);
  const uintptr_t end = begin + size;
  thread_ = std::thread([this, first, begin, end] {
    // A block at a time, so that Stop is heard soon; a kernel that cannot
    // fault in ahead refuses the first block, and the caller faults alone.
    for (uintptr_t block = first; block < end && !stop_; block += kHugePage) {
      const uintptr_t from = std::max(block, begin & ~uintptr_t{4095});
      const uintptr_t to = std::min(block + kHugePage, end);
      if (::madvise(reinterpret_cast<void*>(from), to - from,
                    MADV_POPULATE_WRITE) != 0)
        return;
    }
  });
#else
  (void)data;
  (void)size;
#endif
}

PagesFaultedAhead::~PagesFaultedAhead() { Stop(); }

void PagesFaultedAhead::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

}  // namespace morvel
