#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/os/OsVirtualMemory.h"
#include "source/engine/wavetable/CRealFFT.h"

struct SubOscWaveEntry {
    int32_t useCount;
    float ratio;
    uint64_t key;
    double cutRatio;  // the step ratio the entry's wave is cut for: the one that made the entry
    uint8_t cut;      // the wave holds that cut (entry 0: the shape itself)
    // Samples 0..2047 and the guard sample 2048 = sample 0; set only in a copy from getEntry.
    const float* wave;
};

// What a voice holds of the cache until it plays the wave: the entry, its key and cut ratio at
// the claim, and the shape they belong to.
struct SubOscWaveClaim {
    uint64_t index;
    uint64_t key;
    double cutRatio;
    uint32_t generation;
    int32_t shape;
};

// The sub oscillator's shape with band-limited versions of it kept for reuse: entry 0 holds the
// full-band wave, up to 126 more hold it cut for the table steps that were asked for, keyed by the
// square root of the step so that low pitches get finer keys. Once all are used, a new pitch
// replaces the least used. An entry's wave is cut when it is first read, not when it is claimed,
// so that claims of voices whose sub oscillator stays silent write none of the waves' pages.
// Not locked: the oscillator lets one thread at a time in (its shapeWaveBusy word).
// Sub-oscillator waves keep their DC.
class SubOscWaveCache {
public:
    static constexpr uint64_t kCapacity = 127;
    static constexpr int kWaveLength = 2048;
    static constexpr int kStoredSamples = 2050;
    // Key of the full-band wave: ratios whose key does not exceed it read entry 0.
    static constexpr uint64_t kFullBandKey = 1000;

    // Empty, without its FFT object until prepare.
    SubOscWaveCache();

    // Makes the FFT object (off the audio thread) and empties the entries.
    void prepare();
    // Frees the FFT object; the waves stay readable.
    void release();
    // wave: kWaveLength samples of one cycle of shape (the caller's number for it). Drops every
    // band-limited version.
    void setShapeWave(const float* wave, int32_t shape = 0);
    // Writes kWaveLength samples of one cycle of a shape; no allocation (it may run on the audio
    // thread).
    using ShapeWaveMaker = void (*)(int32_t shape, float* wave);
    // As setShapeWave with the wave make(shape) writes, but the wave and its spectrum are made
    // when a wave is first read: a cache whose sub oscillator never sounds writes neither.
    void setShape(int32_t shape, ShapeWaveMaker make);
    // getWave's bookkeeping (use counts, a new or replaced entry) without cutting a new entry's
    // wave: what waveOf(claim) reads is what getWave would have returned.
    SubOscWaveClaim claim(double ratio);
    // 2049 samples of the claim's wave, cut first if no one has read it yet: the entry's, or,
    // where the entry has since been replaced, cut into scratch (kStoredSamples). A claim from
    // an earlier shape the caller recuts with recut.
    const float* claimedWave(const SubOscWaveClaim& claim, float* scratch);
    bool holdsShapeOf(const SubOscWaveClaim& claim) const { return claim.generation == generation_; }
    // The claim's wave as the cache held it for shape's wave (kWaveLength samples), into out.
    void recut(const SubOscWaveClaim& claim, const float* shapeWave, float* out);
    // 2049 valid samples of the shape band-limited for the table step ratio.
    const float* getWave(double ratio);

    uint64_t getCount() const { return count_; }
    uint64_t getCapacity() const { return capacity_; }
    // Makes a shape set by setShape first, as a read does.
    SubOscWaveEntry getEntry(uint64_t index);

private:
    static uint64_t keyOf(double ratio);
    uint64_t takeEntry();
    void clearUsedEntries();
    const float* waveOf(uint64_t index);
    // The shape's wave into entry 0 and its spectrum, once setShape left them to be made.
    void makePendingShape()
    {
        if (pendingMaker_)
            makeShape();
    }
    void makeShape();
    // Entry 0 for a new shape, its wave made by make when first read (none: the caller stores
    // it now).
    void startShape(int32_t shape, ShapeWaveMaker make);
    // The full-band wave into entry 0 and its spectrum.
    void storeShape(const float* wave);
    float* storedWave(uint64_t index) const { return waves_.get() + index * kStoredSamples; }

    struct FreeDeleter {
        void operator()(void* p) const { std::free(p); }
    };
    // kCapacity + 1 entries and their waves on zeroed pages; only the entries claimed and the
    // waves read become resident.
    std::unique_ptr<SubOscWaveEntry[], FreeDeleter> entries_;
    os::ZeroPageArray<float> waves_;
    uint64_t capacity_ = kCapacity;
    uint64_t count_ = 0;
    uint32_t generation_ = 0;  // counts the shapes set
    int32_t shape_ = 0;
    // Written by the forward transform of each shape before anything reads it (a cut needs a
    // shape set while the transform is there), so never cleared.
    float spectrum_[2 * (kWaveLength + 1)];
    std::unique_ptr<CRealFFT> fft_;
    ShapeWaveMaker pendingMaker_ = nullptr;  // set while setShape's wave is not made yet
};
