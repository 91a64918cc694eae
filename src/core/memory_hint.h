// Hints for the big buffers of one run (the song document and its line
// tables): they are filled once from start to end, so backing them with huge
// pages saves hundreds of page faults per megabyte, and having the system
// clear their pages on another core lets the filling run at the speed of
// its own work.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace morvel {

/// Asks the system to back the whole 2 MB blocks inside [data, data + size)
/// with huge pages where it supports them; does nothing for small buffers
/// or where it cannot. Call it before the buffer is first written.
void PreferHugePages(const void* data, size_t size);

/// Faults in the pages of a buffer on a thread of its own, front to back,
/// while the caller fills it: the system clears each fresh page once, and
/// the caller then meets pages that are ready. Faulting in never changes a
/// byte, so the caller may write anywhere meanwhile; the buffer must stay
/// where it is until the object is destroyed or Stop returns. Does nothing
/// where the system cannot fault in pages ahead.
class PagesFaultedAhead {
 public:
  PagesFaultedAhead(const void* data, size_t size);
  ~PagesFaultedAhead();
  PagesFaultedAhead(const PagesFaultedAhead&) = delete;
  PagesFaultedAhead& operator=(const PagesFaultedAhead&) = delete;

  /// Stops faulting in and waits for the thread.
  void Stop();

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace morvel
