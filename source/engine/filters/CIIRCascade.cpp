/*
 * Holds the coefficients and states of a chain of second-order sections, one array per quantity,
 * in double and in float. The constructor carves these arrays out of one block per precision, and
 * a derived class takes its extra arrays from the same blocks. The double coefficients are the
 * master set from which copying and the allpass conversion refresh the float ones. active_ limits
 * those operations and the response to the first sections, while resets and the identity setup
 * work on whole arrays.
 */
#include "source/engine/filters/CIIRCascade.h"

#include <cmath>
#include <complex>

namespace {

// 20 / ln(10): decibels straight from the natural logarithm.
constexpr double kDecibelsPerNeper = 8.685889638065037;
// Also catches a zero magnitude, whose logarithm is minus infinity.
constexpr double kDecibelFloor = -200.0;

}  // namespace

CIIRCascade::CIIRCascade(int capacity) : CIIRCascade(capacity, 0, 0) {}

// The take functions check no bounds, so these sizes must count every array, including the extra
// ones a derived constructor takes after this one returns. A capacity of zero or less falls back
// to the default, and all sections start active.
CIIRCascade::CIIRCascade(int capacity, int extraDoubleArrays, int extraFloatArrays)
    : capacity_(capacity > 0 ? capacity : kDefaultCapacity),
      active_(capacity_)
{
    const size_t doubles = size_t(capacity_) * size_t(kNumOwnArrays + extraDoubleArrays);
    const size_t floats = size_t(capacity_) * size_t(kNumOwnArrays + extraFloatArrays);
    if (doubles <= kInlineArrays) {
        doubles_ = inlineDoubles_;
    } else {
        doubleStorage_.assign(doubles, 0.0);
        doubles_ = doubleStorage_.data();
    }
    if (floats <= kInlineArrays) {
        floats_ = inlineFloats_;
    } else {
        floatStorage_.assign(floats, 0.0f);
        floats_ = floatStorage_.data();
    }
    // The order of the list fixes the layout: with capacity 4, a1 starts at element 0, a2 at 4 and
    // b0 at 8.
    for (double** array : {&a1, &a2, &b0, &b1, &b2, &x1, &x2, &y1, &y2})
        *array = takeDoubleArray();
    for (float** array : {&a1f, &a2f, &b0f, &b1f, &b2f, &x1f, &x2f, &y1f, &y2f})
        *array = takeFloatArray();
    for (int k = 0; k < kNumWorkArrays; ++k) {
        work[k] = takeDoubleArray();
        workf[k] = takeFloatArray();
    }
    // Has to come after the takes, because it writes through b0 and b0f.
    setIdentity();
}

double* CIIRCascade::takeDoubleArray()
{
    double* array = doubles_ + doubleTaken_;
    doubleTaken_ += size_t(capacity_);
    return array;
}

float* CIIRCascade::takeFloatArray()
{
    float* array = floats_ + floatTaken_;
    floatTaken_ += size_t(capacity_);
    return array;
}

// Sets b0 alone, so a section passes its input unchanged only while its other coefficients are
// zero. It covers the full capacity, so that sections activated later start neutral too.
void CIIRCascade::setIdentity()
{
    for (int i = 0; i < capacity_; ++i) {
        b0[i] = 1.0;
        b0f[i] = 1.0f;
    }
}

// Each section covers two orders, and an odd order rounds up: 5 needs 3 sections. A count above
// the capacity is ignored and the old one stays. Order -1 gives 0 sections like order 0, whereas
// -2 gives -1 and is ignored.
void CIIRCascade::setOrder(int order)
{
    // Integer division toward zero: a negative order can only give 0 or a negative count.
    const int sections = order >= 0 ? (order + 1) / 2 : order / 2;
    if (sections >= 0 && sections <= capacity_)
        active_ = sections;
}

// Copies coefficients but no states, so the filter's own history carries on. When the source has
// more active sections than fit here, active_ stays and only that many leading sections are taken.
void CIIRCascade::copyCoefficientsFrom(const CIIRCascade& source)
{
    if (source.active_ >= 0 && source.active_ <= capacity_)
        active_ = source.active_;
    // The source holds at least active_ sections: either active_ is its count, or its count
    // exceeds our capacity and thereby our count.
    for (int i = 0; i < active_; ++i) {
        a1[i] = source.a1[i];
        a2[i] = source.a2[i];
        b0[i] = source.b0[i];
        b1[i] = source.b1[i];
        b2[i] = source.b2[i];
        // Narrowed from the doubles just copied, so the source's float arrays need not be current.
        a1f[i] = float(a1[i]);
        a2f[i] = float(a2[i]);
        b0f[i] = float(b0[i]);
        b1f[i] = float(b1[i]);
        b2f[i] = float(b2[i]);
    }
}

// Reverses each denominator into the numerator, which gives unit gain at every frequency and
// leaves only a phase shift. The sum 1 + a1 + a2 must not be zero, since the scale divides by its
// equal.
void CIIRCascade::makeAllpass()
{
    for (int i = 0; i < active_; ++i) {
        if (a2[i] != 0.0) {
            b0[i] = a2[i];
            b1[i] = a1[i];
            b2[i] = 1.0;
        } else {
            // A first-order section is mirrored over two terms; the form above would add one more
            // sample of delay. With a1 = -0.5 the numerator is -0.5, 1, 0, and both sums are 0.5.
            b0[i] = a1[i];
            b1[i] = 1.0;
            b2[i] = 0.0;
        }
        // The mirrored numerator already has the denominator's DC gain; the factor only
        // removes rounding.
        const double denominatorSum = 1.0 + a1[i] + a2[i];
        const double numeratorSum = b0[i] + b1[i] + b2[i];
        const double scale = std::sqrt((denominatorSum * denominatorSum) / (numeratorSum * numeratorSum));
        b0[i] *= scale;
        b1[i] *= scale;
        b2[i] *= scale;
        b0f[i] = float(b0[i]);
        b1f[i] = float(b1[i]);
        b2f[i] = float(b2[i]);
    }
}

// Clears history and work arrays over the whole capacity, not just the active sections, so raising
// the order later brings back no old samples.
void CIIRCascade::reset()
{
    double* const doubleState[] = {x1, x2, y1, y2};
    float* const floatState[] = {x1f, x2f, y1f, y2f};
    clearArrays(doubleState, 4);
    clearArrays(floatState, 4);
    clearArrays(work, kNumWorkArrays);
    clearArrays(workf, kNumWorkArrays);
    cleared = true;
}

// Multiplies the sections' responses at each frequency; with no active section the result is 1, or
// 0 dB. When accumulating, out must already hold values in the same unit, because decibels are
// added and plain magnitudes multiplied. A magnitude of 0.5 adds 8.686 * ln 0.5, about -6.02 dB.
void CIIRCascade::getMagnitudeResponse(const double* frequencies, double sampleRate, double* out, int count,
                                       bool inDecibels, bool accumulate) const
{
    for (int k = 0; k < count; ++k) {
        const double omega = 2.0 * M_PI * frequencies[k] / sampleRate;
        const std::complex<double> z = std::polar(1.0, omega);
        const std::complex<double> zInv = std::conj(z) / std::norm(z);
        const std::complex<double> zInv2 = zInv * zInv;
        std::complex<double> h = 1.0;
        for (int i = 0; i < active_; ++i)
            h *= (b0[i] + b1[i] * zInv + b2[i] * zInv2) / (1.0 + a1[i] * zInv + a2[i] * zInv2);
        const double magnitude = std::hypot(h.real(), h.imag());
        const double value = inDecibels ? kDecibelsPerNeper * std::log(magnitude) : magnitude;
        if (!accumulate)
            out[k] = value;
        else if (inDecibels)
            out[k] += value;
        else
            out[k] *= value;
        // Applied after accumulation, so the running sum is limited too and stays finite for the
        // next filter added.
        if (inDecibels && out[k] < kDecibelFloor)
            out[k] = kDecibelFloor;
    }
}

// The two 4s reserve room for exactly the four state arrays per precision taken here.
CIIRCascadeEx::CIIRCascadeEx(int capacity) : CIIRCascade(capacity, 4, 4)
{
    for (double** array : {&x1R, &x2R, &y1R, &y2R})
        *array = takeDoubleArray();
    for (float** array : {&x1fR, &x2fR, &y1fR, &y2fR})
        *array = takeFloatArray();
}

// The base call clears only its own states, so the second set has to be cleared here.
void CIIRCascadeEx::reset()
{
    CIIRCascade::reset();
    double* const doubleState[] = {x1R, x2R, y1R, y2R};
    float* const floatState[] = {x1fR, x2fR, y1fR, y2fR};
    clearArrays(doubleState, 4);
    clearArrays(floatState, 4);
}
