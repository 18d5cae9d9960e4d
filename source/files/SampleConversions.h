#pragma once

#include <cstdint>

namespace Core {

// A float sample as a stored 16-bit sample: x * 32767 in double precision, limited to
// -32767..32767 and truncated toward zero (-32768 never occurs). NaN stores as 0.
inline int16_t floatToSample16(float x)
{
    const double product = double(x) * 32767.0;
    if (product < -32767.0)
        return -32767;
    if (product > 32767.0)
        return 32767;
    if (product != product)
        return 0;
    return int16_t(product);
}

// The reverse of floatToSample16: 32767 reads as exactly 1.0.
inline float sample16ToFloat(int16_t sample) { return float(sample) / 32767.0f; }

}  // namespace Core
