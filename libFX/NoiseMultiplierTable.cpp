#include "libFX/NoiseMultiplierTable.h"

#include <bit>

namespace libFX {

namespace {

// The first four multipliers are fixed; the other 60 come from a SplitMix64 sequence started at
// kGeneratorSeed. Each draw keeps its upper 32 bits, forced to 1 mod 4; a draw whose bit count
// lies outside 12..20 (a weak multiplier) or that repeats an earlier entry is skipped.
constexpr uint32_t kFixedMultipliers[] = {0x9E3779B1u, 0xFFE6CC59u, 0x2109F6DDu, 0x43977AB5u};
constexpr uint64_t kGeneratorSeed = 0x4B44522D51564E54ull;  // "KDR-QVNT"

constexpr uint64_t splitMix64(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr bool isAcceptable(uint32_t candidate, const std::array<uint32_t, kNumNoiseMultipliers>& table, int count)
{
    const int bits = std::popcount(candidate);
    if (bits < 12 || bits > 20)
        return false;
    for (int i = 0; i < count; ++i)
        if (table[i] == candidate)
            return false;
    return true;
}

constexpr std::array<uint32_t, kNumNoiseMultipliers> buildTable()
{
    std::array<uint32_t, kNumNoiseMultipliers> table{};
    int count = 0;
    for (uint32_t fixed : kFixedMultipliers)
        table[count++] = fixed;
    uint64_t state = kGeneratorSeed;
    while (count < kNumNoiseMultipliers) {
        const uint32_t candidate = (static_cast<uint32_t>(splitMix64(state) >> 32) & ~3u) | 1u;
        if (isAcceptable(candidate, table, count))
            table[count++] = candidate;
    }
    return table;
}

}  // namespace

constinit const std::array<uint32_t, kNumNoiseMultipliers> kNoiseMultiplierTable = buildTable();

}  // namespace libFX
