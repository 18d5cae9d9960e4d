/*
 * Keeps one oscillator shape and copies of it band-limited for the pitches in use. A read has two
 * steps: claim picks or replaces an entry and notes what it was made for, and waveOf or
 * claimedWave later cuts the samples from the shared spectrum. Setting a shape or calling prepare
 * empties the entries and raises the generation, by which a holder can tell that its claim has
 * gone stale. Without the FFT object reads fall back on waves already stored.
 */
#include "source/engine/wavetable/SubOscWaveCache.h"

#include <cmath>
#include <cstring>
#include <new>

#include "source/engine/wavetable/SpectralShaping.h"

SubOscWaveCache::SubOscWaveCache()
    : entries_(static_cast<SubOscWaveEntry*>(std::calloc(kCapacity + 1, sizeof(SubOscWaveEntry)))),
      waves_((kCapacity + 1) * kStoredSamples)
{
    if (!entries_)
        throw std::bad_alloc();
}

// The waves stay as they are: an entry's wave is cut again before it is read.
void SubOscWaveCache::clearUsedEntries()
{
    // The count must still be the old one here, as it limits the clearing to entries that were
    // used.
    std::memset(static_cast<void*>(entries_.get()), 0, sizeof(SubOscWaveEntry) * count_);
    count_ = 0;
}

void SubOscWaveCache::prepare()
{
    clearUsedEntries();
    count_ = 0;
    capacity_ = kCapacity;
    // Claims made before this no longer match, so holdsShapeOf sends their holders to recut.
    ++generation_;
    if (!fft_)
        fft_ = std::make_unique<CRealFFT>(kWaveLength);
}

// A shape still to be made is made without its spectrum then: no cut reads it before a prepare,
// which starts the entries again.
void SubOscWaveCache::release() { fft_.reset(); }

void SubOscWaveCache::setShapeWave(const float* wave, int32_t shape)
{
    startShape(shape, nullptr);
    storeShape(wave);
}

void SubOscWaveCache::setShape(int32_t shape, ShapeWaveMaker make) { startShape(shape, make); }

void SubOscWaveCache::startShape(int32_t shape, ShapeWaveMaker make)
{
    clearUsedEntries();
    SubOscWaveEntry& full = entries_[0];
    full.useCount = 0;
    full.ratio = 1.0f;
    full.key = kFullBandKey;
    full.cutRatio = 1.0;
    full.cut = 1;
    count_ = 1;
    shape_ = shape;
    ++generation_;
    // Also drops a maker still pending from an earlier shape, which would otherwise overwrite the
    // new wave at the next read.
    pendingMaker_ = make;
}

void SubOscWaveCache::storeShape(const float* wave)
{
    if (fft_)
        fft_->forward(wave, spectrum_);
    float* stored = storedWave(0);
    std::memcpy(stored, wave, kWaveLength * sizeof(float));
    stored[kWaveLength] = stored[0];
}

void SubOscWaveCache::makeShape()
{
    float wave[kWaveLength];
    pendingMaker_(shape_, wave);
    pendingMaker_ = nullptr;
    storeShape(wave);
}

uint64_t SubOscWaveCache::keyOf(double ratio)
{
    // Negative and NaN steps read the full-band wave, as every step of 1 or less does.
    if (!(ratio > 0.0))
        return 0;
    // Ratio 4 gives key 2000, and so does 4.002: close pitches share an entry, cut for the ratio
    // that came first.
    return static_cast<uint64_t>(std::sqrt(ratio) * 1000.0);
}

// A fresh entry while there is room, else the least used band-limited one (the first on ties).
uint64_t SubOscWaveCache::takeEntry()
{
    if (count_ < capacity_) {
        const uint64_t slot = count_++;
        std::memset(static_cast<void*>(&entries_[slot]), 0, sizeof(SubOscWaveEntry));
        entries_[slot].useCount = 1;
        return slot;
    }
    // The search starts at 1 because entry 0 holds the full-band wave and must never be replaced.
    uint64_t leastUsed = 1;
    for (uint64_t i = 2; i < count_; ++i)
        if (entries_[i].useCount < entries_[leastUsed].useCount)
            leastUsed = i;
    return leastUsed;
}

SubOscWaveClaim SubOscWaveCache::claim(double ratio)
{
    const uint64_t key = keyOf(ratio);
    uint64_t index = 0;
    // With no shape set or no FFT object, any ratio falls through to entry 0.
    if (key > kFullBandKey && count_ != 0 && fft_) {
        for (index = 1; index < count_ && entries_[index].key != key; ++index) {
        }
        if (index < count_) {
            entries_[index].useCount += 1;
        } else {
            index = takeEntry();
            SubOscWaveEntry& entry = entries_[index];
            entry.ratio = static_cast<float>(ratio);
            entry.key = key;
            entry.cutRatio = ratio;
            entry.cut = 0;
        }
    }
    const SubOscWaveEntry& entry = entries_[index];
    // The ratio handed back is the entry's own, which may differ slightly from the one asked for.
    return {index, entry.key, entry.cutRatio, generation_, shape_};
}

const float* SubOscWaveCache::waveOf(uint64_t index)
{
    // Must come before the cut, which reads the spectrum this fills.
    makePendingShape();
    SubOscWaveEntry& entry = entries_[index];
    if (index != 0 && !entry.cut && fft_) {
        Spectral::bandLimitedWave(spectrum_, entry.cutRatio, false, *fft_, storedWave(index));
        entry.cut = 1;
    }
    return storedWave(index);
}

const float* SubOscWaveCache::getWave(double ratio) { return waveOf(claim(ratio).index); }

const float* SubOscWaveCache::claimedWave(const SubOscWaveClaim& claim, float* scratch)
{
    const SubOscWaveEntry& entry = entries_[claim.index];
    // The key alone is not enough: an entry can be replaced and later return to the same key with
    // another cut ratio, and its wave would then differ from the one claimed.
    if (claim.index == 0 || (entry.key == claim.key && entry.cutRatio == claim.cutRatio) || !fft_)
        return waveOf(claim.index);
    makePendingShape();
    Spectral::bandLimitedWave(spectrum_, claim.cutRatio, false, *fft_, scratch);
    return scratch;
}

void SubOscWaveCache::recut(const SubOscWaveClaim& claim, const float* shapeWave, float* out)
{
    if (claim.index == 0 || !fft_) {
        std::memcpy(out, shapeWave, kWaveLength * sizeof(float));
        out[kWaveLength] = out[0];
        return;
    }
    // A local spectrum, so that recutting an earlier shape leaves the current shape's spectrum and
    // entries untouched.
    float spectrum[2 * (kWaveLength + 1)];
    fft_->forward(shapeWave, spectrum);
    Spectral::bandLimitedWave(spectrum, claim.cutRatio, false, *fft_, out);
}

// The copy does not trigger a cut; its cut field tells whether the wave already holds one.
SubOscWaveEntry SubOscWaveCache::getEntry(uint64_t index)
{
    makePendingShape();
    SubOscWaveEntry entry = entries_[index];
    entry.wave = storedWave(index);
    return entry;
}
