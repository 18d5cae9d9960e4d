#pragma once

// Fixed XOR tables of the stored forms: generated at compile time from a seed, so writer and
// reader always share the same bytes, and applied cyclically over a byte range.

#include <array>
#include <cstddef>
#include <cstdint>

namespace Core {

// xorshift32 (shifts 13, 17, 5) started at the seed; entry j is the top byte of the state
// after j + 1 steps. The seed must not be 0.
template <size_t N>
constexpr std::array<uint8_t, N> make_xor_table(uint32_t seed)
{
    std::array<uint8_t, N> table{};
    uint32_t state = seed;
    for (size_t j = 0; j < N; ++j) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        table[j] = static_cast<uint8_t>(state >> 24);
    }
    return table;
}

// bytes[j] ^= table[j % tableLength]; the same call undoes itself.
inline void apply_xor_table(uint8_t* bytes, size_t count, const uint8_t* table, size_t tableLength)
{
    size_t t = 0;
    for (size_t j = 0; j < count; ++j) {
        bytes[j] ^= table[t];
        if (++t == tableLength)
            t = 0;
    }
}

}  // namespace Core
