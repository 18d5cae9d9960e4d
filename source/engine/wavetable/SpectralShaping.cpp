/*
 * Builds per-bin gain curves and applies a pitch's band limit to a spectrum before it is
 * transformed back to samples. Filter slopes multiply into a curve the caller supplies, and the
 * variation curve comes from a seeded generator read against a moving sine. composeGains joins
 * these with the editable gains in a fixed order and writes each gain twice, once for each float
 * of a bin's pair. bandLimitedWave works apart from the curves: it copies the low bins, zeroes the
 * rest and runs the inverse transform. Nothing is kept between calls, so the same inputs give the
 * same curves.
 */
#include "source/engine/wavetable/SpectralShaping.h"

#include <algorithm>
#include <cmath>

#include "source/engine/wavetable/CRealFFT.h"

namespace Spectral {

// Harmonics 2 to 8 and the harmonics 2^n and 3 x 2^n each form a band; those between are grouped.
const VariationBand kVariationBands[kVariationBandCount] = {
    {2, 2},     {3, 3},     {4, 4},    {5, 5},    {6, 6},    {7, 7},     {8, 8},     {9, 11},
    {12, 12},   {13, 15},   {16, 16},  {17, 23},  {24, 24},  {25, 31},   {32, 32},   {33, 47},
    {48, 48},   {49, 63},   {64, 64},  {65, 95},  {96, 96},  {97, 127},  {128, 128}, {129, 1023},
};

const uint32_t kVariationMultipliers[64] = {
    0x9E3779B1, 0xFFE6CC59, 0x2109F6DD, 0x43977AB5, 0xBA5703F5, 0xB495A877, 0xE1626741, 0x79695E6B,
    0xBC98C09F, 0xD5BEE2B3, 0x287488F9, 0x3AF18231, 0x9677CD4D, 0xBE3A6929, 0xADC6A877, 0xDCF0674B,
    0xBE4D6FE9, 0x5F15E201, 0x99AFC3FD, 0xF3F16801, 0xE222CFFF, 0x24BA5FDB, 0x0620452D, 0x79F149E3,
    0xC8B93F49, 0x972702CD, 0xB07DD827, 0x6C97D5ED, 0x085A3D61, 0x46EB5EA7, 0x3D9910ED, 0x2E687B5B,
    0x29609227, 0x6EB081F1, 0x0954C4E1, 0x9D114DB9, 0x542ACFA9, 0xB3E6BD7B, 0x0742D917, 0xE9F3FFA7,
    0x54581EDB, 0xF2480F45, 0x0BB9288F, 0xEF1AFFC7, 0x85FA0CA7, 0x3CCC14DB, 0xE6BAF34B, 0x343377F7,
    0x5CA19031, 0xE6D9293B, 0xF0A9F391, 0x5D2E980B, 0xFC411073, 0xC3749363, 0xB892D829, 0x3549366B,
    0x629750AD, 0xB98294E5, 0x892D9483, 0xC235BAF3, 0x3D2402A3, 0x6BDEF3C9, 0xBEC333CD, 0x40C9520F,
};

namespace {

// One curve step: 44,100 / 512 Hz.
constexpr double kStepHz = 86.1328125;
constexpr double kNyquistHz = 22050.0;
// Full attenuation is 10^-4.8, -96 dB.
constexpr double kFloorExponent = -4.8;
// Last bin a slope clears; bins above the Nyquist bin are never read.
constexpr int kLastClearedBin = 1025;

// The depth is linear in decibels: 0 gives a factor of 1, 0.5 gives -48 dB and 1 gives the full
// -96 dB.
double attenuation(double depth) { return std::pow(10.0, kFloorExponent * depth); }

// Slopes may run past either end of the curve; indices outside it are ignored here, so the callers
// need no range checks.
void scaleEntry(float* curve, int64_t index, double factor)
{
    if (index >= 0 && index < kBins)
        curve[index] = static_cast<float>(curve[index] * factor);
}

void clearEntries(float* curve, int64_t from, int64_t to)
{
    for (int64_t i = std::max<int64_t>(from, 0); i <= to && i < kBins; ++i)
        curve[i] = 0.0f;
}

// The cube gives low settings finer control: 0.5 gives 22050 / 8 = 2756.25 Hz, which is curve step
// 32.
double cutoff(float amount) { return std::clamp(kNyquistHz * double(amount) * amount * amount, 0.0, kNyquistHz); }

// The two tests are shared by applyFilterSlope and filterSlopeIsNeutral, so that a curve reported
// as neutral is one that neither pass touches.
bool lowPassCuts(double fL) { return fL < kNyquistHz; }
bool highPassCuts(double fH) { return fH > 0.0; }

// The slope starts at the cutoff, step a, and ends at step b, s times higher. What lies beyond it
// is set to 0.
void applyLowPass(float* curve, double fL, double s)
{
    const double a = fL / kStepHz;
    const double b = fL * s / kStepHz;
    const double w = b - a;
    const int64_t i0 = static_cast<int64_t>(a);
    const double r = a - i0;
    // A slope of one step or less has room for a single attenuated entry. With lpf 0.5 and slope
    // 0, a is exactly 32, so r is 0, nothing is scaled, and entries from 33 up are cleared.
    if (w <= 1.0) {
        if (r > 0.0)
            scaleEntry(curve, i0 + 1, attenuation(std::pow(1.0 - r, 1.5)));
        const int64_t h = static_cast<int64_t>(std::ceil(a));
        if (h < kLastClearedBin)
            clearEntries(curve, h + 1, kLastClearedBin);
        return;
    }
    const double u = 1.0 - r;
    auto G = [w](double x) { return x <= 0.0 ? 1.0 : (x > w ? 0.0 : std::pow(1.0 - x / w, 1.0 / 6.0)); };
    const int64_t span = static_cast<int64_t>(std::ceil(w));
    // Entry i0 + j + 1 lies j + u steps above a, so its depth is interpolated between those at j
    // and j + 1. This lets the slope glide with a fractional cutoff instead of jumping from bin to
    // bin.
    for (int64_t j = 0; j < span; ++j)
        scaleEntry(curve, i0 + j + 1, attenuation((1.0 - G(double(j))) * (1.0 - u) + (1.0 - G(double(j + 1))) * u));
    const int64_t h = static_cast<int64_t>(std::ceil(b));
    if (h < kLastClearedBin)
        clearEntries(curve, h, kLastClearedBin - 1);
}

// The slope lies below the cutoff here: it rises from lo, which is the cutoff divided by s, to
// full gain at hi.
void applyHighPass(float* curve, double fH, double s)
{
    const double lo = fH / s / kStepHz;
    const double hi = fH / kStepHz;
    const double w = hi - lo;
    if (w <= 1.0) {
        const int64_t i0 = static_cast<int64_t>(lo);
        const double r = lo - i0;
        if (r > 0.0)
            scaleEntry(curve, i0 + 1, attenuation(1.0 - std::sqrt(1.0 - r)));
    } else {
        auto g = [w](double x) { return x <= 0.0 ? 0.0 : (x > w ? 1.0 : std::pow(x / w, 1.0 / 6.0)); };
        const int64_t span = static_cast<int64_t>(std::ceil(w));
        for (int64_t j = 0; j < span; ++j) {
            const double p = lo + double(j);
            const int64_t i = static_cast<int64_t>(p);
            const double r = p - i;
            const double gj = g(double(j));
            const double gn = g(double(j + 1));
            // Entry i + 1 lies j + 1 - r steps above lo, so the depth is 1 - (gj * r + gn * (1 -
            // r)), the same interpolation as in the low-pass.
            scaleEntry(curve, i + 1, attenuation((1.0 - gn) - (gj - gn) * r));
        }
    }
    // Clears entries 0 to floor(lo). With hpf 0.5 and slope 0 that is 0 to 32, exactly the entries
    // a low-pass at 0.5 keeps. Below one step nothing is cleared, so DC stays.
    if (lo >= 1.0)
        clearEntries(curve, 0, static_cast<int64_t>(1.0 + lo) - 1);
}

void flipGains(float* g, float flip)
{
    const float phi = flip * 1.5707964f;
    const float c = std::cos(phi);
    const float s = std::sin(phi);
    for (int i = 0; i < kBins; ++i)
        g[i] = c * g[i] + s * (g[i] < 1.0f ? 1.0f - g[i] : 0.0f);
}

// Reads the gains at i * h, so h must lie in 0..1 to stay inside g. With h = 0.5, bin 100 takes
// the gain of bin 50; with h = 0 all bins take that of bin 0.
void stretchGains(const float* g, double h, float* out)
{
    for (int i = 0; i < kBins; ++i) {
        const double x = i * h;
        const int j = static_cast<int>(x);
        const double r = x - j;
        double value = (1.0 - r) * g[j];
        if (j + 1 < kBins)
            value += r * g[j + 1];
        out[i] = static_cast<float>(value);
    }
}

// Moves each gain down to bin i / h, splits it between the two nearest bins and averages what
// lands there, so that no source bin is skipped. With h = 2, bin 50 averages source bins 99, 100
// and 101 with weights 0.5, 1 and 0.5.
void compressGains(const float* g, double h, float* out)
{
    double sums[kBins] = {};
    double weights[kBins] = {};
    const float inverse = static_cast<float>(h);
    for (int i = 0; i < kBins; ++i) {
        const float x = static_cast<float>(i) / inverse;
        const int j = static_cast<int>(x);
        const double r = double(x) - j;
        sums[j] += (1.0 - r) * g[i];
        weights[j] += 1.0 - r;
        if (j < kBins - 1) {
            sums[j + 1] += r * g[i];
            weights[j + 1] += r;
        }
    }
    for (int k = 0; k < kBins; ++k) {
        if (weights[k] > 1.0)
            out[k] = static_cast<float>(sums[k] / weights[k]);
        else if (weights[k] == 1.0)
            out[k] = static_cast<float>(sums[k]);
        else
            out[k] = k == 0 ? g[0] : g[kBins - 1];
    }
}

// A linear congruential generator that picks a swing rate for each draw. The state advances on
// every call, so the number and order of draws decide which bin gets which rate; skipping one
// would shift all that follow.
struct VariationDraw {
    uint32_t state;
    uint32_t multiplier;
    double time;
    float strength;
    const float* unipolarSine;

    float next()
    {
        const uint32_t r16 = state >> 16;
        state = state * multiplier + 1u;
        const float scaled = static_cast<float>(r16) * (1.0f / 65535.0f);
        // Rates run from 0.015 to 1.515 and never reach 0, so every gain keeps moving as time
        // does.
        const float rate = static_cast<float>((double(scaled) + 0.01) * 1.5);
        const double phi = rate * time;
        // Only the fraction of the phase counts; the mask keeps the index inside the 32,768
        // entries even when the time is negative.
        const int index = static_cast<int>((phi - static_cast<double>(static_cast<int64_t>(phi))) * 32767.0) & 0x7FFF;
        return 1.0f - unipolarSine[index] * strength;
    }
};

}  // namespace

// Packs the settings in steps of 1/1024: the low-pass in bits 0 to 15, the high-pass from bit 16
// and the slope from bit 32. An open low-pass with the other two at 0 gives 1024. Settings that
// differ by less than a step can share a key.
uint64_t filterKey(float lpf, float hpf, float slope)
{
    const double k1 = lpf > 0.0f ? std::cbrt(double(lpf)) : 0.0;
    const double k2 = hpf > 0.0f ? std::cbrt(double(hpf)) : 0.0;
    const uint64_t slopeField = static_cast<uint64_t>(static_cast<int32_t>(slope * 1024.0f)) & 0xFFFFu;
    const uint64_t highField = static_cast<uint64_t>(static_cast<int32_t>(k2 * 1024.0));
    const uint64_t lowField = static_cast<uint64_t>(static_cast<int32_t>(k1 * 1024.0)) & 0xFFFFu;
    return slopeField << 32 | highField << 16 | lowField;
}

void applyFilterSlope(float* curve, float lpf, float hpf, float slope, int pass)
{
    // The slope spans a frequency ratio of 1 to 7.
    const double s = 6.0 * double(slope) + 1.0;
    if (pass == 0) {
        const double fL = cutoff(lpf);
        if (lowPassCuts(fL))
            applyLowPass(curve, fL, s);
    } else {
        const double fH = cutoff(hpf);
        if (highPassCuts(fH))
            applyHighPass(curve, fH, s);
    }
}

bool filterSlopeIsNeutral(float lpf, float hpf) { return !lowPassCuts(cutoff(lpf)) && !highPassCuts(cutoff(hpf)); }

bool variationIsNeutral(float strength) { return strength < 0.001f; }

void composeGains(const GainInputs& inputs, float* gainPairs)
{
    float g[kBins];
    for (int i = 0; i < kBins; ++i)
        g[i] = inputs.spectrumGainPairs[2 * i];
    if (inputs.flip > 0.0f)
        flipGains(g, inputs.flip);
    // The filter curve goes in before the sweep so that it is moved along with the gains. The
    // variation is multiplied in after the sweep, so its bands stay at their bins.
    if (inputs.filterSweep) {
        for (int i = 0; i < kBins; ++i)
            g[i] *= inputs.filterCurve[i];
    }
    float out[kBins];
    const double h = 2.0 - double(inputs.sweep);
    if (h == 1.0)
        std::copy(g, g + kBins, out);
    else if (h < 1.0)
        stretchGains(g, std::max(h, 0.0), out);
    else
        compressGains(g, h, out);
    for (int i = 0; i < kBins; ++i) {
        const float value = out[i] * inputs.variationCurve[i];
        gainPairs[2 * i] = value;
        gainPairs[2 * i + 1] = value;
    }
}

void buildVariationCurve(float* curve, uint64_t seed, float strength, double time, int32_t spectralMode,
                         const float* unipolarSine)
{
    // Only the low 32 bits of the seed count. They pick one multiplier to scramble the state, and
    // the scrambled state picks the one the draws use, so a seed repeats its rates on every call
    // and only the time moves the curve.
    const uint32_t s = static_cast<uint32_t>(seed);
    const uint32_t state = s * kVariationMultipliers[s & 63];
    const uint32_t multiplier = kVariationMultipliers[state & 63];
    curve[0] = curve[1] = 1.0f;
    if (variationIsNeutral(strength)) {
        std::fill(curve, curve + kBins, 1.0f);
        return;
    }
    VariationDraw draw{state, multiplier, 20.0 * time, strength, unipolarSine};
    if (spectralMode == 1) {
        for (const VariationBand& band : kVariationBands) {
            const float value = draw.next();
            std::fill(curve + band.first, curve + band.last + 1, value);
        }
    } else {
        for (int bin = 2; bin < 1024; ++bin)
            curve[bin] = draw.next();
    }
}

int bandLimitBinCount(double ratio)
{
    // A ratio of 4 keeps 256 bins and a ratio of 3 keeps 341. NaN compares false and counts as 1,
    // which keeps 1024.
    const double r = std::max(1.0, ratio);
    return std::max(2, static_cast<int>(1024.0 / r));
}

void bandLimitedWave(const float* spectrum, double ratio, bool dropDC, CRealFFT& fft, float* out)
{
    // The inverse transform gets this copy, so the caller's spectrum stays intact for further
    // cuts.
    float work[2 * kBins + 2];
    const int kept = bandLimitBinCount(ratio);
    std::copy(spectrum, spectrum + 2 * kept, work);
    std::fill(work + 2 * kept, work + 2 * kBins + 2, 0.0f);
    if (dropDC)
        work[0] = work[1] = 0.0f;
    fft.inverse(work, out);
    out[kBins] = out[0];
}

}  // namespace Spectral
