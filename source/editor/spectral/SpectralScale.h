#pragma once

// The scales the spectral filter views share: gains to height fractions of a display h pixels
// high (a square-root scale up to 0 dB, then +6 dB linear in dB over the top 30·h/(h+30) pixels)
// and back, and the cubic map of pixel columns onto harmonics 1..513.

#include <cmath>
#include <cstdint>

namespace Merra::spectral {

inline constexpr int32_t kFilterSize = 2048;
// The free view edits harmonics 0..512; everything above is cut on every write.
inline constexpr int32_t kFreeBins = 513;
// Within this many pixels of the 0 dB line a drawn height lands on it.
inline constexpr double kZeroDbSnap = 2.0;

// Height fraction 0..1 (above 1 for gains beyond +6 dB) of a gain.
inline double heightOfGain(double gain, double h)
{
    const double t = 30.0 / h;
    if (gain > 1.0)
        return (20.0 * std::log10(gain) / 6.0 * t + 1.0) / (t + 1.0);
    if (gain > 1e-7)
        return std::sqrt(gain) / (t + 1.0);
    return 0.0;
}

// The gain of a height fraction.
inline double gainOfHeight(double v, double h)
{
    const double t = 30.0 / h;
    const double w = v * (1.0 + t);
    if (w > 1.0)
        return std::pow(10.0, 0.3 * (w - 1.0) / t);
    if (w < 1e-9)
        return 0.0;
    return w * w;
}

// Pixels from the display's top down to the 0 dB line.
inline double zeroDbFromTop(double h) { return h * (1.0 - 1.0 / (1.0 + 30.0 / h)); }

// Pixels from the display's bottom up to the 0 dB line.
inline double zeroDbFromBottom(double h) { return h / (1.0 + 30.0 / h); }

// The harmonic pixel column c of a display w wide shows: column 0 harmonic 1, column w 513.
inline int32_t harmonicOfColumn(double c, double w)
{
    const double x = w > 0.0 ? c / w : 0.0;
    return int32_t(std::floor(512.0 * x * x * x + 1.0));
}

// A y inside a display (top, height h) to a height fraction, landing on 0 dB within the snap.
inline double snappedHeight(double y, double top, double h, bool snap)
{
    double local = y - top;
    if (snap && std::fabs(local - zeroDbFromTop(h)) <= kZeroDbSnap)
        local = zeroDbFromTop(h);
    const double v = 1.0 - local / h;
    return v;
}

}  // namespace Merra::spectral
