#pragma once

// Byte helpers of the preset-file tests that lay out a file's records by hand.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace presettest {

// The float's four bytes at the offset, in the order the savers write them (the machine's own).
inline void putFloat(std::vector<uint8_t>& bytes, size_t at, float value) { std::memcpy(bytes.data() + at, &value, 4); }

}  // namespace presettest
