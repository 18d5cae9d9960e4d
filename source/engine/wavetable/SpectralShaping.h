#pragma once

// The frequency-domain shaping of a table row: the low-pass/high-pass curve, the spectral flip and
// sweep of the editable gains, the spectral variation curve, and the band-limited read that drops
// the harmonics a pitch would alias. Spectra are kBins complex values (2 x kBins floats) in the
// real FFT's packed order; gain curves are kBins floats, or kBins pairs (g, g) so that a plain
// element-wise product of 2 x kBins floats scales bin k by g. Nothing here allocates.

#include <cstdint>

class CRealFFT;

namespace Spectral {

constexpr int kBins = 2048;
constexpr int kVariationBandCount = 24;
// The LP/HP key of no settings at all: the first build always runs.
constexpr uint64_t kNoFilterKey = 0x807B;

struct VariationBand {
    int first;
    int last;
};
extern const VariationBand kVariationBands[kVariationBandCount];
extern const uint32_t kVariationMultipliers[64];

// The quantised LP/HP settings a filter curve was built for.
uint64_t filterKey(float lpf, float hpf, float slope);
// Multiplies curve by the low-pass (pass 0) or the high-pass (pass 1) slope; lpf, hpf and slope
// in 0..1. Curve entry p + 1 is curve position p (entry 0 is DC).
void applyFilterSlope(float* curve, float lpf, float hpf, float slope, int pass);
// Whether neither pass of applyFilterSlope changes a curve (an open low-pass, a closed high-pass).
bool filterSlopeIsNeutral(float lpf, float hpf);

struct GainInputs {
    const float* spectrumGainPairs;  // the editable filter, kBins pairs
    const float* filterCurve;        // kBins
    const float* variationCurve;     // kBins
    bool filterSweep;                // the LP/HP curve moves with the sweep
    float sweep;                     // 0..2, 1 neutral
    float flip;                      // 0..1, 0 neutral
};
// The effective gains, written as kBins pairs.
void composeGains(const GainInputs& inputs, float* gainPairs);

// One draw per band (spectral mode 1) or per bin 2..1023 of a slowly swinging gain between 1 and
// 1 - strength; bins 0 and 1 stay 1, bins from 1024 keep their values. unipolarSine is the
// 32,768-entry unipolar sine table.
void buildVariationCurve(float* curve, uint64_t seed, float strength, double time, int32_t spectralMode,
                         const float* unipolarSine);
// Whether buildVariationCurve makes every bin 1 at this strength.
bool variationIsNeutral(float strength);

// The bins a table step keeps: harmonics below 1024 / max(1, ratio), never fewer than two.
int bandLimitBinCount(double ratio);
// out: 2049 samples (the guard sample repeats the first) of spectrum with only the kept bins,
// bin 0 cleared when dropDC is set.
void bandLimitedWave(const float* spectrum, double ratio, bool dropDC, CRealFFT& fft, float* out);

}  // namespace Spectral
