#include "source/editor/spectral/SpectralRandom.h"

#include <array>
#include <cstddef>

namespace Merra::spectral {

namespace {

// The first four are fixed; the other 60 come once from splitmix64 started at this seed
// ("QVSPECTR"), each made odd so that every one is a full-period multiplier modulo 2^32.
constexpr uint64_t kTableSeed = 0x5156535045435452ull;

constexpr uint64_t splitMix64(uint64_t& x)
{
    x += 0x9E3779B97F4A7C15ull;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::array<uint32_t, SpectralRandom::kMultipliers> makeMultipliers()
{
    std::array<uint32_t, SpectralRandom::kMultipliers> table{0x9E3779B1u, 0xFFE6CC59u, 0x2109F6DDu, 0x43977AB5u};
    uint64_t x = kTableSeed;
    for (std::size_t i = 4; i < table.size(); ++i)
        table[i] = uint32_t(splitMix64(x) >> 32) | 1u;
    return table;
}

constexpr std::array<uint32_t, SpectralRandom::kMultipliers> kMultiplierTable = makeMultipliers();

}  // namespace

const uint32_t* SpectralRandom::multipliers() { return kMultiplierTable.data(); }

SpectralRandom::SpectralRandom(uint32_t seed)
{
    state_ = seed * kMultiplierTable[seed & 63u];
    step_ = kMultiplierTable[state_ & 63u];
}

float SpectralRandom::next()
{
    const float value = float(state_ >> 16) / 65535.0f;
    state_ = state_ * step_ + 1u;
    return value;
}

}  // namespace Merra::spectral
