#include "source/engine/wavetable/BandLimitedWaveCache.h"

#include <cstring>

#include "source/engine/wavetable/SpectralShaping.h"

BandLimitedWaveCache::BandLimitedWaveCache() = default;

BandLimitedWaveCache::Lease BandLimitedWaveCache::lease(const float* spectrum, double ratio, bool dropDC,
                                                        CRealFFT& fft, float* scratch, uint64_t identity)
{
    if (claimed_.exchange(true, std::memory_order_acquire)) {
        Spectral::bandLimitedWave(spectrum, ratio, dropDC, fft, scratch);
        builds_.fetch_add(1, std::memory_order_relaxed);
        return Lease(scratch, nullptr);
    }
    const int32_t slot = readClaimed(spectrum, ratio, dropDC, fft, identity);
    return Lease(waves_[size_t(slot)].samples, this, slot);
}

void BandLimitedWaveCache::read(const float* spectrum, double ratio, bool dropDC, CRealFFT& fft, float* out)
{
    const Lease held = lease(spectrum, ratio, dropDC, fft, out);
    if (held.wave() != out)
        std::memcpy(out, held.wave(), sizeof(WaveStore::samples));
}

bool BandLimitedWaveCache::sameBins(int32_t record, const float* spectrum, int32_t first, int32_t end) const
{
    const float* stored = spectra_[size_t(record)].bins;
    return std::memcmp(stored + first, spectrum + first, size_t(end - first) * sizeof(float)) == 0;
}

bool BandLimitedWaveCache::recordMatches(RecordMatches& matches, int32_t record, const Asked& asked)
{
    int8_t& match = matches[size_t(record)];
    if (match != kNotCompared)
        return match != 0;
    SpectrumKey& key = spectrumKeys_[record];
    if (asked.identity != 0 && key.identity == asked.identity && key.identityFirst <= asked.first &&
        asked.end <= key.identityEnd) {
        match = 1;
        return true;
    }
    match = sameBins(record, asked.spectrum, asked.first, asked.end) ? 1 : 0;
    if (match && asked.identity != 0) {
        key.identity = asked.identity;
        key.identityFirst = asked.first;
        key.identityEnd = asked.end;
    }
    return match != 0;
}

bool BandLimitedWaveCache::held(int32_t slot) const
{
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(holders_[slot])).load(std::memory_order_acquire) > 0;
}

int32_t BandLimitedWaveCache::emptyWavesAhead(int32_t count, VoicePageRange* out)
{
    if (count <= 0 || claimed_.exchange(true, std::memory_order_acquire))
        return 0;
    // waveSlotToFill takes the first empty wave.
    int32_t n = 0;
    for (int32_t w = 0; w < kWaves && n < count; ++w)
        if (waveKeys_[w].spectrum < 0 && !held(w))
            out[n++] = {&waves_[w], uint32_t(sizeof(WaveStore)), true};
    claimed_.store(false, std::memory_order_release);
    return n;
}

int32_t* BandLimitedWaveCache::holderCountOf(int32_t slot)
{
    if (held(slot))
        return &holders_[slot];
    int32_t heldWaves = 0;
    for (int32_t w = 0; w < kWaves; ++w)
        heldWaves += held(w) ? 1 : 0;
    return heldWaves < kMaxHeldWaves ? &holders_[slot] : nullptr;
}

int32_t BandLimitedWaveCache::readClaimed(const float* spectrum, double ratio, bool dropDC, CRealFFT& fft,
                                          uint64_t identity)
{
    const int32_t kept = Spectral::bandLimitBinCount(ratio);
    // The wave depends on these floats only: bin 0 is cleared when DC is dropped.
    const int32_t first = dropDC ? 2 : 0;
    const int32_t end = 2 * kept;
    const Asked asked{spectrum, identity, first, end};
    const uint8_t dc = dropDC ? 1 : 0;
    ++clock_;
    // Many waves share a spectrum record: each record's bins are compared once per read.
    RecordMatches matches;
    for (WaveKey& key : waveKeys_) {
        if (key.spectrum < 0 || key.kept != kept || key.dropDC != dc ||
            !recordMatches(matches, key.spectrum, asked))
            continue;
        key.stamp = clock_;
        spectrumKeys_[key.spectrum].stamp = clock_;
        hits_.fetch_add(1, std::memory_order_relaxed);
        return int32_t(&key - waveKeys_);
    }
    const int32_t record = spectrumFor(matches, asked);
    const int32_t slot = waveSlotToFill();
    Spectral::bandLimitedWave(spectrum, ratio, dropDC, fft, waves_[size_t(slot)].samples);
    builds_.fetch_add(1, std::memory_order_relaxed);
    waveKeys_[slot] = WaveKey{record, kept, dc, clock_};
    return slot;
}

// A record that holds these bins, or the least recently used one, refilled with the whole
// spectrum; the waves made from what it held before go with it.
int32_t BandLimitedWaveCache::spectrumFor(RecordMatches& matches, const Asked& asked)
{
    int32_t oldest = 0;
    for (int32_t r = 0; r < kSpectra; ++r) {
        SpectrumKey& key = spectrumKeys_[r];
        if (key.used && recordMatches(matches, r, asked)) {
            key.stamp = clock_;
            return r;
        }
        const SpectrumKey& best = spectrumKeys_[oldest];
        if (!key.used ? best.used : (best.used && key.stamp < best.stamp))
            oldest = r;
    }
    for (WaveKey& key : waveKeys_)
        if (key.spectrum == oldest)
            key.spectrum = -1;
    std::memcpy(spectra_[size_t(oldest)].bins, asked.spectrum, sizeof(SpectrumStore::bins));
    spectrumKeys_[oldest] = SpectrumKey{1, clock_, asked.identity, 0, kKeyFloats};
    return oldest;
}

// An empty slot, else the least recently used one; held slots are never refilled, and at most
// half of them are held.
int32_t BandLimitedWaveCache::waveSlotToFill() const
{
    int32_t oldest = -1;
    for (int32_t w = 0; w < kWaves; ++w) {
        if (held(w))
            continue;
        if (waveKeys_[w].spectrum < 0)
            return w;
        if (oldest < 0 || waveKeys_[w].stamp < waveKeys_[oldest].stamp)
            oldest = w;
    }
    return oldest;
}
