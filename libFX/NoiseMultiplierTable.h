#pragma once

#include <array>
#include <cstdint>

namespace libFX {

// The 64 multipliers from which the noise generators of the vinyl simulator and the bit crusher
// pick their own (state = state x multiplier + 1). Every entry is 1 mod 4, which gives such a
// generator the full period of 2^32.
constexpr int kNumNoiseMultipliers = 64;
extern const std::array<uint32_t, kNumNoiseMultipliers> kNoiseMultiplierTable;

}  // namespace libFX
