#pragma once

#include <cstdint>

// The eleven precomputed LFO shape tables, one cycle of 2,048 values each, read without
// interpolation. They are filled once when the module loads, before any LFO runs, and only read
// afterwards, so generators on any thread share them without a lock.
struct LFOShapeTables {
    static constexpr int32_t kSize = 2048;

    enum Table : int32_t {
        kSine,              // sin(2 pi x)
        kUnipolarSine,      // (sine + 1) / 2
        kRampUpFast,        // 2 k(x) - 1, k(t) = 11 t / (10 t + 1): steep at the start
        kRampUpSlow,        // 1 - 2 k(1 - x): steep at the end
        kRampDownSlow,      // 2 k(1 - x) - 1
        kRampDownFast,      // 1 - 2 k(x)
        kSquareRounded,     // a steep triangle, clipped and bent round
        kPeak,              // narrow Gaussian bump, 0..1
        kPeakBipolar,       // the same, -1..1
        kPeakSoft,          // wide Gaussian bump, 0..1
        kPeakSoftBipolar,   // the same, -1..1
        kNumTables
    };

    float table[kNumTables][kSize];

    const float* operator[](int32_t t) const { return table[t]; }
};

// Fills all eleven tables.
void buildLFOShapeTables(LFOShapeTables& tables);

// The tables built at load.
const LFOShapeTables& lfoShapeTables();
