/*
 * Both typed allocators share one helper that checks the count and rounds the size up to whole
 * blocks.
 */
#include "platform/ipp/IppAlloc.h"

#include <cstdlib>

namespace {

void* alignedBytes(int len, int elementSize)
{
    if (len < 1)
        return nullptr;
    // Computed in 64 bits so the product cannot wrap before the limit check; 100 floats are 400
    // bytes, rounded up to 448.
    const int64_t bytes = static_cast<int64_t>(len) * elementSize;
    if (bytes > 0x7FFFFFFF)
        return nullptr;
    // aligned_alloc wants a multiple of the alignment.
    const size_t rounded = static_cast<size_t>((bytes + kIppAlignment - 1) / kIppAlignment * kIppAlignment);
    return std::aligned_alloc(kIppAlignment, rounded);
}

}  // namespace

Ipp16s* ippsMalloc_16s(int len) { return static_cast<Ipp16s*>(alignedBytes(len, sizeof(Ipp16s))); }

Ipp32f* ippsMalloc_32f(int len) { return static_cast<Ipp32f*>(alignedBytes(len, sizeof(Ipp32f))); }

void ippsFree(void* ptr) { std::free(ptr); }
