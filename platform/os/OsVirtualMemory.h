#pragma once

#include <cstddef>

namespace os {

// A block of zero pages reserved from the system: address space only, until a page is first
// written, so a large cache costs memory only as it fills and filling it never calls the
// allocator. Null when the system refuses. Release with releaseZeroPages and the same size.
void* reserveZeroPages(size_t bytes);
void releaseZeroPages(void* block, size_t bytes);

}  // namespace os
