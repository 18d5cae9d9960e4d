#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// A filter fed one input value whose states two steps bring back to where they were (to the
// bit) gives the same pair of outputs over and over: an idle engine's constant tiny offset
// settles there, rounding often leaving a last bit that flips every step. The rest of the block
// is then a copy of its first two frames, exactly what running the filter would give.

inline bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

template <int32_t N>
bool sameBits(const float (&a)[N], const float (&b)[N])
{
    // An or of the differing bits: a reduction the compiler vectorises, unlike a chain of ands.
    uint32_t differing = 0;
    for (int32_t i = 0; i < N; ++i)
        differing |= std::bit_cast<uint32_t>(a[i]) ^ std::bit_cast<uint32_t>(b[i]);
    return differing == 0;
}

// Whether buffer[0..frames) all hold value, to the bit.
inline bool holdsOnly(const float* buffer, int32_t frames, float value)
{
    // An or of the differing bits: a reduction the compiler vectorises, unlike a chain of ands.
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    uint32_t differing = 0;
    for (int32_t i = 0; i < frames; ++i)
        differing |= std::bit_cast<uint32_t>(buffer[i]) ^ bits;
    return differing == 0;
}

// A buffer of more than two frames holding one value throughout.
inline bool isSteadyChannel(const float* buffer, int32_t frames)
{
    return frames > 2 && sameBits(buffer[1], buffer[0]) && holdsOnly(buffer, frames, buffer[0]);
}

// Separate left and right buffers of more than two frames, each holding one value throughout.
inline bool isSteadyInput(const float* left, const float* right, int32_t frames)
{
    return frames > 2 && left != right && sameBits(left[1], left[0]) && holdsOnly(left, frames, left[0]) &&
           holdsOnly(right, frames, right[0]);
}

// Frames 2 onwards repeat frames 0 and 1.
inline void repeatFirstPair(float* buffer, int32_t frames)
{
    // Four frames of the pattern stored at once: plain stores, no per-frame choice.
    using Lanes = float __attribute__((vector_size(16)));
    const float even = buffer[0];
    const float odd = buffer[1];
    const Lanes pattern = {even, odd, even, odd};
    int32_t i = 2;
    for (; i + 4 <= frames; i += 4)
        std::memcpy(buffer + i, &pattern, sizeof(pattern));
    for (; i < frames; ++i)
        buffer[i] = (i & 1) != 0 ? odd : even;
}

// The whole fours of frames after the first repeat frames 0 to 3; a last one to three frames
// are left as they are.
inline void repeatFirstFour(float* buffer, int32_t frames)
{
    float pattern[4];
    std::memcpy(pattern, buffer, sizeof(pattern));
    for (int32_t i = 4; i + 4 <= frames; i += 4)
        std::memcpy(buffer + i, pattern, sizeof(pattern));
}
