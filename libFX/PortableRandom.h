#pragma once

#include <cstdint>

namespace libFX {

// The portable pseudo-random generator given as an example in the C standard:
// state = state x 1103515245 + 12345 (32-bit, wrapping), value = (state / 65536) mod 32768.
// The C library's own rand() differs between platforms in range and sequence; this one draws
// the same values everywhere.
constexpr int32_t kPortableRandomMax = 32767;
constexpr uint32_t kPortableRandomSeed = 1;

// One step from an explicit state; returns 0..kPortableRandomMax.
constexpr int32_t portableRandomStep(uint32_t& state)
{
    state = state * 1103515245u + 12345u;
    return int32_t((state / 65536u) % 32768u);
}

// The next value of the program-wide generator, which starts from kPortableRandomSeed as the
// C library's does. Safe to call from several threads; each call gets its own value.
int32_t portableRandom();

}  // namespace libFX
