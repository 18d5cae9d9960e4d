#pragma once

#include <cstdint>

namespace libFX {

// The unnormalised audio-EQ-cookbook coefficients of one section, before the division by a0.
struct CookbookBiquadTerms {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a0 = 1.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// Types 0..8: low-pass, high-pass, band-pass (peak gain Q), band-pass (0 dB peak), notch,
// all-pass, peaking, low shelf, high shelf. sn and cs are sin and cos of the design frequency
// in radians per sample; A = 10^(gain / 40); shelfBeta = sqrt(A) sn / Q. False for any other
// type, leaving `terms` untouched.
inline bool cookbookBiquadTerms(int32_t type, double sn, double cs, double alpha, double A, double shelfBeta,
                                CookbookBiquadTerms& terms)
{
    CookbookBiquadTerms t;
    if (type >= 0 && type <= 5) {
        t.a0 = 1.0 + alpha;
        t.a1 = -2.0 * cs;
        t.a2 = 1.0 - alpha;
    }
    switch (type) {
    case 0:
        t.b0 = (1.0 - cs) / 2.0;
        t.b1 = 1.0 - cs;
        t.b2 = (1.0 - cs) / 2.0;
        break;
    case 1:
        t.b0 = (1.0 + cs) / 2.0;
        t.b1 = -(1.0 + cs);
        t.b2 = (1.0 + cs) / 2.0;
        break;
    case 2:
        t.b0 = sn / 2.0;
        t.b1 = 0.0;
        t.b2 = -sn / 2.0;
        break;
    case 3:
        t.b0 = alpha;
        t.b1 = 0.0;
        t.b2 = -alpha;
        break;
    case 4:
        t.b0 = 1.0;
        t.b1 = -2.0 * cs;
        t.b2 = 1.0;
        break;
    case 5:
        t.b0 = 1.0 - alpha;
        t.b1 = -2.0 * cs;
        t.b2 = 1.0 + alpha;
        break;
    case 6:
        t.b0 = 1.0 + alpha * A;
        t.b1 = -2.0 * cs;
        t.b2 = 1.0 - alpha * A;
        t.a0 = 1.0 + alpha / A;
        t.a1 = -2.0 * cs;
        t.a2 = 1.0 - alpha / A;
        break;
    case 7:
        t.b0 = A * ((A + 1.0) - (A - 1.0) * cs + shelfBeta);
        t.b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cs);
        t.b2 = A * ((A + 1.0) - (A - 1.0) * cs - shelfBeta);
        t.a0 = (A + 1.0) + (A - 1.0) * cs + shelfBeta;
        t.a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cs);
        t.a2 = (A + 1.0) + (A - 1.0) * cs - shelfBeta;
        break;
    case 8:
        t.b0 = A * ((A + 1.0) + (A - 1.0) * cs + shelfBeta);
        t.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cs);
        t.b2 = A * ((A + 1.0) + (A - 1.0) * cs - shelfBeta);
        t.a0 = (A + 1.0) - (A - 1.0) * cs + shelfBeta;
        t.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cs);
        t.a2 = (A + 1.0) - (A - 1.0) * cs - shelfBeta;
        break;
    default:
        return false;
    }
    terms = t;
    return true;
}

}  // namespace libFX
