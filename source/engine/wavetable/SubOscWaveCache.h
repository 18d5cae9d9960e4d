#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "source/engine/wavetable/CRealFFT.h"

struct SubOscWaveEntry {
    int32_t useCount;
    float ratio;
    uint64_t key;
    // Samples 0..2047 and the guard sample 2048 = sample 0.
    float wave[2050];
};

// The sub oscillator's shape with band-limited versions of it kept for reuse: entry 0 holds the
// full-band wave, up to 126 more hold it cut for the table steps that were asked for, keyed by the
// square root of the step so that low pitches get finer keys. Once all are used, a new pitch
// replaces the least used. Not locked: the oscillator lets one thread at a time in (its
// shapeWaveBusy word). Sub-oscillator waves keep their DC.
class SubOscWaveCache {
public:
    static constexpr uint64_t kCapacity = 127;
    static constexpr int kWaveLength = 2048;
    // Key of the full-band wave: ratios whose key does not exceed it read entry 0.
    static constexpr uint64_t kFullBandKey = 1000;

    // Empty, without its FFT object until prepare.
    SubOscWaveCache();

    // Makes the FFT object (off the audio thread) and empties the entries.
    void prepare();
    // Frees the FFT object; the waves stay readable.
    void release();
    // wave: kWaveLength samples of one cycle. Drops every band-limited version.
    void setShapeWave(const float* wave);
    // 2049 valid samples of the shape band-limited for the table step ratio.
    const float* getWave(double ratio);

    uint64_t getCount() const { return count_; }
    uint64_t getCapacity() const { return capacity_; }
    const SubOscWaveEntry& getEntry(uint64_t index) const { return entries_[index]; }

private:
    static uint64_t keyOf(double ratio);
    uint64_t takeEntry();
    void clearUsedEntries();

    struct FreeDeleter {
        void operator()(SubOscWaveEntry* p) const { std::free(p); }
    };
    // kCapacity + 1 entries on zeroed pages; entries from count_ on stay zero, so only the
    // entries a voice asked for become resident.
    std::unique_ptr<SubOscWaveEntry[], FreeDeleter> entries_;
    uint64_t capacity_ = kCapacity;
    uint64_t count_ = 0;
    float spectrum_[2 * (kWaveLength + 1)];
    std::unique_ptr<CRealFFT> fft_;
};
