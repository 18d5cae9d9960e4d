#pragma once

// Analogue references of the design-table and PXL filters: Butterworth sections as the
// bilinear transform with prewarped edges maps them, and the cookbook peaking equaliser.

#include <cmath>
#include <complex>

#include "FilterModelTestSupport.h"

namespace pxltest {

using Complex = std::complex<double>;

// The 1st- or 2nd-order Butterworth section designed at designHz, at hz.
inline Complex butterworth(int order, bool highpass, double designHz, double hz)
{
    Complex s = filtermodeltest::prewarpedS(hz, designHz);
    if (highpass)
        s = 1.0 / s;
    return order == 1 ? 1.0 / (1.0 + s) : 1.0 / (s * s + std::sqrt(2.0) * s + 1.0);
}

// The all-pass with the poles of the low-pass section: D(-s) / D(s).
inline Complex butterworthAllpass(int order, double designHz, double hz)
{
    const Complex s = filtermodeltest::prewarpedS(hz, designHz);
    if (order == 1)
        return (1.0 - s) / (1.0 + s);
    return (s * s - std::sqrt(2.0) * s + 1.0) / (s * s + std::sqrt(2.0) * s + 1.0);
}

// The audio-EQ-cookbook peaking section at 44,100 Hz.
inline Complex peaking(double centreHz, double q, double gainDb, double hz)
{
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * M_PI * centreHz / filtermodeltest::kRate;
    const double alpha = std::sin(w0) / (2.0 * q);
    const Complex z1 = std::polar(1.0, -2.0 * M_PI * hz / filtermodeltest::kRate);
    const Complex num = (1.0 + alpha * A) - 2.0 * std::cos(w0) * z1 + (1.0 - alpha * A) * z1 * z1;
    const Complex den = (1.0 + alpha / A) - 2.0 * std::cos(w0) * z1 + (1.0 - alpha / A) * z1 * z1;
    return num / den;
}

}  // namespace pxltest
