/*
 * Aligned allocation, zero fill and copy for float and 16-bit integer vectors. The public
 * functions are thin typed wrappers: both allocators go through allocateAligned, and the fills and
 * copies go through the zero and copy templates. Those templates check pointers before lengths, so
 * a null pointer with a bad length reports ippStsNullPtrErr.
 */
#include "platform/ipp/IppMemory.h"

#include <cstdlib>
#include <cstring>

namespace ipp {

namespace {

void* allocateAligned(int length, size_t elementSize)
{
    if (length < 1)
        return nullptr;
    // Widened to 64 bits before multiplying so that the limit below sees the true size even where
    // size_t has 32 bits.
    const uint64_t bytes = static_cast<uint64_t>(length) * elementSize;
    if (bytes > 0x7FFFFFFFu)
        return nullptr;
    // aligned_alloc wants a multiple of the alignment.
    const size_t rounded = (bytes + kVectorAlignment - 1) / kVectorAlignment * kVectorAlignment;
    // The size is rounded up to whole 64-byte blocks: 20 floats are 80 bytes, and (80 + 63) / 64 *
    // 64 gives 128.
    return std::aligned_alloc(kVectorAlignment, rounded);
}

template <typename T>
IppStatus zero(T* destination, int length)
{
    if (!destination)
        return ippStsNullPtrErr;
    if (length < 1)
        return ippStsSizeErr;
    // All bits clear is 0 for both element types (+0.0 for floats).
    std::memset(destination, 0, static_cast<size_t>(length) * sizeof(T));
    return ippStsNoErr;
}

template <typename T>
IppStatus copy(const T* source, T* destination, int length)
{
    if (!source || !destination)
        return ippStsNullPtrErr;
    if (length < 1)
        return ippStsSizeErr;
    // memmove keeps an overlapping call defined.
    std::memmove(destination, source, static_cast<size_t>(length) * sizeof(T));
    return ippStsNoErr;
}

}  // namespace

float* ippsMalloc_32f(int length) { return static_cast<float*>(allocateAligned(length, sizeof(float))); }

int16_t* ippsMalloc_16s(int length) { return static_cast<int16_t*>(allocateAligned(length, sizeof(int16_t))); }

void ippsFree(void* vector) { std::free(vector); }

IppStatus ippsZero_32f(float* destination, int length) { return zero(destination, length); }

IppStatus ippsZero_16s(int16_t* destination, int length) { return zero(destination, length); }

IppStatus ippsCopy_32f(const float* source, float* destination, int length)
{
    return copy(source, destination, length);
}

IppStatus ippsCopy_16s(const int16_t* source, int16_t* destination, int length)
{
    return copy(source, destination, length);
}

// Shares the memmove path with ippsCopy_32f, so shifting data within one buffer works in either
// direction.
IppStatus ippsMove_32f(const float* source, float* destination, int length)
{
    return copy(source, destination, length);
}

}  // namespace ipp
