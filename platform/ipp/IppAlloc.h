#pragma once

// Aligned allocation of the vector layer: our stand-in for the allocation calls of the vector
// library. Every vector it hands out starts on a 64-byte boundary, so the widest SIMD loads
// never split a cache line.

#include <cstdint>

using Ipp8u = uint8_t;
using Ipp16s = int16_t;
using Ipp32s = int32_t;
using Ipp32f = float;
using IppStatus = int;

// Status codes of the vector layer, as callers compare them.
enum : IppStatus {
    ippStsNoErr = 0,
    ippStsSizeErr = -6,
    ippStsNullPtrErr = -8,
};

constexpr int kIppAlignment = 64;

// Null for a count below 1, for a byte size above 0x7FFFFFFF, or when memory runs out.
// The contents are uninitialised. Release with ippsFree only.
Ipp16s* ippsMalloc_16s(int len);
Ipp32f* ippsMalloc_32f(int len);

// Null does nothing.
void ippsFree(void* ptr);
