#pragma once

#include <cstdint>

// Stand-in for the vector library's memory primitives: aligned allocation, zero and copy.
namespace ipp {

using IppStatus = int;
constexpr IppStatus ippStsNoErr = 0;
constexpr IppStatus ippStsSizeErr = -6;
constexpr IppStatus ippStsNullPtrErr = -8;

// Vectors start on this boundary, so every SIMD width can load them aligned.
constexpr int kVectorAlignment = 64;

// Null for a length below 1, a byte size above 0x7FFFFFFF or a failed allocation.
// Release only with ippsFree.
float* ippsMalloc_32f(int length);
int16_t* ippsMalloc_16s(int length);
void ippsFree(void* vector);

// Nothing is written on an error status.
IppStatus ippsZero_32f(float* destination, int length);
IppStatus ippsZero_16s(int16_t* destination, int length);
IppStatus ippsCopy_32f(const float* source, float* destination, int length);
IppStatus ippsCopy_16s(const int16_t* source, int16_t* destination, int length);
// Like ippsCopy_32f, and documented to allow overlap: delay memories shift inside one buffer.
IppStatus ippsMove_32f(const float* source, float* destination, int length);

}  // namespace ipp
