#pragma once

#include <array>

// Soft-clipping curves of the waveshaper kernels. Single precision in and out, no state;
// safe on any thread.

// The arctangent series up to x^11, continued flat outside -1..1 at its value at 1
// (0.744011521), so that the curve is continuous at both ends.
float atanSeriesClip(float x);

// The arctangent from a cubic per octave: the row of x's biased exponent, evaluated at |x|,
// with the sign of x. Within 6e-4 of atan everywhere; pi/2 from magnitudes of 2^73 up,
// infinity included.
float fastAtan(float x);

// One row per biased exponent (0..255) of a float: c0, c1, c2, c3 of c0 + c1 a + c2 a^2 + c3 a^3
// over the magnitudes a of that octave.
using AtanCubicRow = std::array<float, 4>;
extern const std::array<AtanCubicRow, 256> kAtanCubicTable;
