#pragma once

// Helpers of the Core tests: byte buffers of stored forms and exact-length copies for ASan.

#include <cstdint>
#include <cstring>
#include <vector>

namespace coretest {

using Bytes = std::vector<uint8_t>;

// Hands fn a heap copy of the first length bytes, allocated exactly that long, so that ASan
// reports any read past the input.
template <typename Fn>
void withExactCopy(const Bytes& bytes, size_t length, Fn&& fn)
{
    auto* exact = new uint8_t[length ? length : 1];
    std::memcpy(exact, bytes.data(), length);
    fn(exact, length);
    delete[] exact;
}

inline uint32_t wordAt(const uint8_t* p, size_t offset)
{
    uint32_t w;
    std::memcpy(&w, p + offset, 4);
    return w;
}

inline uint32_t wordAt(const Bytes& b, size_t offset) { return wordAt(b.data(), offset); }

inline void putWord(Bytes& b, size_t offset, uint32_t w) { std::memcpy(b.data() + offset, &w, 4); }

}  // namespace coretest
