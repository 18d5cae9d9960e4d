#pragma once

// Impulse files for the tests of the impulse engine and the impulse effect.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fxtest {

using Bytes = std::vector<uint8_t>;

inline void appendLittleEndian(Bytes& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A 32-bit float WAV file of two channels.
inline Bytes floatWav(uint32_t rate, const std::vector<float>& left, const std::vector<float>& right)
{
    Bytes data;
    for (size_t i = 0; i < left.size(); ++i) {
        uint32_t bits[2];
        std::memcpy(&bits[0], &left[i], 4);
        std::memcpy(&bits[1], &right[i], 4);
        appendLittleEndian(data, bits[0], 4);
        appendLittleEndian(data, bits[1], 4);
    }
    Bytes out = {'R', 'I', 'F', 'F'};
    appendLittleEndian(out, uint32_t(4 + 8 + 16 + 8 + data.size()), 4);
    for (char c : std::string("WAVEfmt "))
        out.push_back(uint8_t(c));
    appendLittleEndian(out, 16, 4);
    appendLittleEndian(out, 3, 2);
    appendLittleEndian(out, 2, 2);
    appendLittleEndian(out, rate, 4);
    appendLittleEndian(out, rate * 8, 4);
    appendLittleEndian(out, 8, 2);
    appendLittleEndian(out, 32, 2);
    for (char c : std::string("data"))
        out.push_back(uint8_t(c));
    appendLittleEndian(out, uint32_t(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

}  // namespace fxtest
