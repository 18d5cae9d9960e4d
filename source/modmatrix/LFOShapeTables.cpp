/*
 * Fills the LFO waveform tables during static initialisation and hands out a reference to the one
 * shared copy. Each sample is computed from its phase x by a few helper curves, so related shapes
 * are scaled or mirrored forms of the same value.
 */
#include "source/modmatrix/LFOShapeTables.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Rises from 0 to 1 with slope 11 at 0 and 1/11 at 1: the bend of the curved ramps.
float bend(float t) { return 11.0f * t / (10.0f * t + 1.0f); }

// A bump of height 1 centred on x = 0.5, with width as its standard deviation in cycles. At width
// 0.15 the ends do not quite reach zero: x = 0 gives about 0.004.
double gaussian(float x, double width)
{
    const float d = static_cast<float>((0.5 - static_cast<double>(x)) / width);
    return std::exp(-0.5 * static_cast<double>(d * d));
}

double roundedSquare(float x)
{
    const double xd = x;
    // The triangle is 1 at x = 0 and -1 at x = 0.5; the gain of 2.5 clips it flat up to x = 0.15
    // and again from 0.35 to 0.65.
    const double m = std::clamp(2.5 * (2.0 * std::fabs(2.0 * xd - 1.0) - 1.0), -1.0, 1.0);
    // Bending each sign separately keeps the curve odd: m = 0.1 gives 2.1 / 3 = 0.7 and m = -0.1
    // gives -0.7.
    if (m > 0.0)
        return 21.0 * m / (20.0 * m + 1.0);
    return -(21.0 * -m / (20.0 * -m + 1.0));
}

LFOShapeTables gTables;

// Before any generator exists: nothing in the module starts an LFO from a static initialiser.
const bool gTablesBuilt = (buildLFOShapeTables(gTables), true);

}  // namespace

void buildLFOShapeTables(LFOShapeTables& tables)
{
    using T = LFOShapeTables;
    const float scale = 1.0f / static_cast<float>(T::kSize);
    for (int32_t i = 0; i < T::kSize; ++i) {
        const float x = static_cast<float>(i) * scale;
        const float sine = static_cast<float>(std::sin(kTwoPi * static_cast<double>(x)));
        const float up = bend(x);
        const float down = bend(1.0f - x);
        const double peak = gaussian(x, 0.035);
        const double soft = gaussian(x, 0.15);
        tables.table[T::kSine][i] = sine;
        tables.table[T::kUnipolarSine][i] = (sine + 1.0f) * 0.5f;
        tables.table[T::kRampUpFast][i] = 2.0f * up - 1.0f;
        tables.table[T::kRampUpSlow][i] = 1.0f - 2.0f * down;
        tables.table[T::kRampDownSlow][i] = 2.0f * down - 1.0f;
        tables.table[T::kRampDownFast][i] = 1.0f - 2.0f * up;
        tables.table[T::kSquareRounded][i] = static_cast<float>(roundedSquare(x));
        tables.table[T::kPeak][i] = static_cast<float>(peak);
        tables.table[T::kPeakBipolar][i] = static_cast<float>(2.0 * peak - 1.0);
        tables.table[T::kPeakSoft][i] = static_cast<float>(soft);
        tables.table[T::kPeakSoftBipolar][i] = static_cast<float>(2.0 * soft - 1.0);
    }
}

const LFOShapeTables& lfoShapeTables()
{
    (void)gTablesBuilt;
    return gTables;
}
