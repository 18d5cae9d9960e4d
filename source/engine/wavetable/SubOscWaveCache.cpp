#include "source/engine/wavetable/SubOscWaveCache.h"

#include <cmath>
#include <cstring>
#include <new>

#include "source/engine/wavetable/SpectralShaping.h"

SubOscWaveCache::SubOscWaveCache()
    : entries_(static_cast<SubOscWaveEntry*>(std::calloc(kCapacity + 1, sizeof(SubOscWaveEntry))))
{
    if (!entries_)
        throw std::bad_alloc();
    std::memset(spectrum_, 0, sizeof(spectrum_));
}

void SubOscWaveCache::clearUsedEntries()
{
    std::memset(entries_.get(), 0, sizeof(SubOscWaveEntry) * count_);
    count_ = 0;
}

void SubOscWaveCache::prepare()
{
    clearUsedEntries();
    std::memset(spectrum_, 0, sizeof(spectrum_));
    count_ = 0;
    capacity_ = kCapacity;
    if (!fft_)
        fft_ = std::make_unique<CRealFFT>(kWaveLength);
}

void SubOscWaveCache::release() { fft_.reset(); }

void SubOscWaveCache::setShapeWave(const float* wave)
{
    clearUsedEntries();
    if (fft_)
        fft_->forward(wave, spectrum_);
    SubOscWaveEntry& full = entries_[0];
    full.useCount = 0;
    full.ratio = 1.0f;
    full.key = kFullBandKey;
    std::memcpy(full.wave, wave, kWaveLength * sizeof(float));
    full.wave[kWaveLength] = full.wave[0];
    count_ = 1;
}

uint64_t SubOscWaveCache::keyOf(double ratio)
{
    // Negative and NaN steps read the full-band wave, as every step of 1 or less does.
    if (!(ratio > 0.0))
        return 0;
    return static_cast<uint64_t>(std::sqrt(ratio) * 1000.0);
}

// A fresh entry while there is room, else the least used band-limited one (the first on ties).
uint64_t SubOscWaveCache::takeEntry()
{
    if (count_ < capacity_) {
        const uint64_t slot = count_++;
        std::memset(&entries_[slot], 0, sizeof(SubOscWaveEntry));
        entries_[slot].useCount = 1;
        return slot;
    }
    uint64_t leastUsed = 1;
    for (uint64_t i = 2; i < count_; ++i)
        if (entries_[i].useCount < entries_[leastUsed].useCount)
            leastUsed = i;
    return leastUsed;
}

const float* SubOscWaveCache::getWave(double ratio)
{
    const uint64_t key = keyOf(ratio);
    if (key <= kFullBandKey || count_ == 0 || !fft_)
        return entries_[0].wave;
    for (uint64_t i = 1; i < count_; ++i) {
        if (entries_[i].key == key) {
            entries_[i].useCount += 1;
            return entries_[i].wave;
        }
    }
    SubOscWaveEntry& entry = entries_[takeEntry()];
    entry.ratio = static_cast<float>(ratio);
    entry.key = key;
    Spectral::bandLimitedWave(spectrum_, ratio, false, *fft_, entry.wave);
    return entry.wave;
}
