#pragma once

#include <cstdint>

class CRealFFT;

// One band-limited version of the sub-oscillator wave.
struct SubOscWaveEntry {
    int32_t useCount;
    float ratio;
    uint64_t key;
    float wave[2050];  // samples 0..2047, then sample 0 again
};

// The oscillator's sub-oscillator wave with band-limited versions kept for reuse. This build
// holds the record and the selected shape; the spectrum, the band-limited versions and the
// FFT object are not built yet.
struct SubOscWaveCache {
    static constexpr int32_t kEntries = 128;

    SubOscWaveEntry entries[kEntries];
    int64_t capacity;
    int64_t count;
    float spectrum[2049 * 2];
    CRealFFT* fft;
    int32_t shapeRow;  // the basic-shape row the wave comes from
};
