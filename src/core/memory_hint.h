// A hint for the big buffers of one run (the song document and its line
// tables): they are filled once from start to end, so backing them with huge
// pages saves hundreds of page faults per megabyte.
#pragma once

#include <cstddef>

namespace morvel {

/// Asks the system to back the whole 2 MB blocks inside [data, data + size)
/// with huge pages where it supports them; does nothing for small buffers
/// or where it cannot. Call it before the buffer is first written.
void PreferHugePages(const void* data, size_t size);

}  // namespace morvel
