#pragma once

#include <cstdint>

namespace libFX {

// What every audio-EQ-cookbook section shares: its type numbers and one channel's
// direct-form-I history.
struct CookbookBiquad {
    enum Type : int32_t {
        kLowPass = 0,
        kHighPass,
        kBandPassSkirt,  // peak gain = Q
        kBandPassPeak,   // 0 dB peak gain
        kNotch,
        kAllPass,
        kPeaking,
        kLowShelf,
        kHighShelf,
        kNumTypes
    };

    // Last two inputs and outputs of one channel.
    struct ChannelState {
        float x1 = 0.0f;
        float x2 = 0.0f;
        float y1 = 0.0f;
        float y2 = 0.0f;
    };
};

// The unnormalised audio-EQ-cookbook coefficients of one section, before the division by a0.
struct CookbookBiquadTerms {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a0 = 1.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// Types as numbered in CookbookBiquad. sn and cs are sin and cos of the design frequency
// in radians per sample; A = 10^(gain / 40); shelfBeta = sqrt(A) sn / Q. False for any other
// type, leaving `terms` untouched.
inline bool cookbookBiquadTerms(int32_t type, double sn, double cs, double alpha, double A, double shelfBeta,
                                CookbookBiquadTerms& terms)
{
    CookbookBiquadTerms t;
    if (type >= CookbookBiquad::kLowPass && type < CookbookBiquad::kPeaking) {
        t.a0 = 1.0 + alpha;
        t.a1 = -2.0 * cs;
        t.a2 = 1.0 - alpha;
    }
    switch (type) {
    case CookbookBiquad::kLowPass:
        t.b0 = (1.0 - cs) / 2.0;
        t.b1 = 1.0 - cs;
        t.b2 = (1.0 - cs) / 2.0;
        break;
    case CookbookBiquad::kHighPass:
        t.b0 = (1.0 + cs) / 2.0;
        t.b1 = -(1.0 + cs);
        t.b2 = (1.0 + cs) / 2.0;
        break;
    case CookbookBiquad::kBandPassSkirt:
        t.b0 = sn / 2.0;
        t.b1 = 0.0;
        t.b2 = -sn / 2.0;
        break;
    case CookbookBiquad::kBandPassPeak:
        t.b0 = alpha;
        t.b1 = 0.0;
        t.b2 = -alpha;
        break;
    case CookbookBiquad::kNotch:
        t.b0 = 1.0;
        t.b1 = -2.0 * cs;
        t.b2 = 1.0;
        break;
    case CookbookBiquad::kAllPass:
        t.b0 = 1.0 - alpha;
        t.b1 = -2.0 * cs;
        t.b2 = 1.0 + alpha;
        break;
    case CookbookBiquad::kPeaking:
        t.b0 = 1.0 + alpha * A;
        t.b1 = -2.0 * cs;
        t.b2 = 1.0 - alpha * A;
        t.a0 = 1.0 + alpha / A;
        t.a1 = -2.0 * cs;
        t.a2 = 1.0 - alpha / A;
        break;
    case CookbookBiquad::kLowShelf:
        t.b0 = A * ((A + 1.0) - (A - 1.0) * cs + shelfBeta);
        t.b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cs);
        t.b2 = A * ((A + 1.0) - (A - 1.0) * cs - shelfBeta);
        t.a0 = (A + 1.0) + (A - 1.0) * cs + shelfBeta;
        t.a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cs);
        t.a2 = (A + 1.0) + (A - 1.0) * cs - shelfBeta;
        break;
    case CookbookBiquad::kHighShelf:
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
