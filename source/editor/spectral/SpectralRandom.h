#pragma once

#include <cstdint>

namespace Merra::spectral {

// The random levels of the spectral views: a 32-bit linear congruential generator whose seed
// and step multiplier are picked from a table of 64 odd multipliers, so that two presses of the
// random button a few milliseconds apart still give unrelated filters.
class SpectralRandom {
public:
    static constexpr int32_t kMultipliers = 64;

    // seed is usually the millisecond tick count.
    explicit SpectralRandom(uint32_t seed);
    // (s >> 16) / 65535, then s = s·m + 1: 0..1.
    float next();

    static const uint32_t* multipliers();

private:
    uint32_t state_;
    uint32_t step_;
};

}  // namespace Merra::spectral
