#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/os/OsVirtualMemory.h"
#include "source/engine/voices/VoicePageRange.h"

class CRealFFT;

// Band-limited waves already made, keyed by the bins they keep and by those bins' exact values:
// the rows of voices that play the same table, and one voice's unison and chord slots, get the
// wave by copy instead of an inverse transform each. A changed table or band simply misses; the
// least recently used waves and spectra make room.
//
// One thread at a time: a caller that finds the cache claimed by another thread makes its wave
// directly, so nobody waits. Storage is reserved at construction (zero pages, touched as waves are
// made), so a read on the audio thread never allocates.
//
// A wave may be held beyond its lease by those who share it (the silent unison slots of many
// voices' chord groups): while its count of holders is above 0 no read replaces it. At most half
// the waves are held, so that reads always find room.
class BandLimitedWaveCache {
public:
    static constexpr int kSpectra = 4;
    static constexpr int kWaves = 64;
    static constexpr int kWaveSamples = 2049;
    // Bins 0..1023: all a band-limited read can keep.
    static constexpr int kKeyFloats = 2048;
    static constexpr int kMaxHeldWaves = kWaves / 2;

    BandLimitedWaveCache();
    BandLimitedWaveCache(const BandLimitedWaveCache&) = delete;
    BandLimitedWaveCache& operator=(const BandLimitedWaveCache&) = delete;

    // A wave to read until the lease ends: the cache's own copy, held for the lease, or scratch
    // (2049 samples) filled for this call while another thread holds the cache.
    class Lease {
    public:
        Lease(const float* wave, BandLimitedWaveCache* holder, int32_t slot = -1)
            : wave_(wave), holder_(holder), slot_(slot)
        {
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease()
        {
            if (holder_)
                holder_->claimed_.store(false, std::memory_order_release);
        }
        const float* wave() const { return wave_; }
        // The count of holders of the leased wave, to be raised by each one that keeps it beyond
        // the lease (during it) and lowered as it lets go; none for a wave in scratch, or when
        // as many waves as may be are held already.
        int32_t* holderCount() const { return holder_ && slot_ >= 0 ? holder_->holderCountOf(slot_) : nullptr; }

    private:
        const float* wave_;
        BandLimitedWaveCache* holder_;
        int32_t slot_;
    };

    // What Spectral::bandLimitedWave writes (2049 samples) for this spectrum and ratio. A
    // spectrum's identity, when not 0, names its values (SharedSpectra::identityOf): a record
    // found to hold them before is not compared again.
    Lease lease(const float* spectrum, double ratio, bool dropDC, CRealFFT& fft, float* scratch,
                uint64_t identity = 0);
    void read(const float* spectrum, double ratio, bool dropDC, CRealFFT& fft, float* out);

    // The stores of the next `count` waves to be made while the cache has room, in the order
    // reads fill them, to be made present by another thread; none while another thread holds
    // the cache.
    int32_t emptyWavesAhead(int32_t count, VoicePageRange* out);

    // Reads served from a wave made before, and inverse transforms run.
    uint64_t hits() const { return hits_.load(std::memory_order_relaxed); }
    uint64_t builds() const { return builds_.load(std::memory_order_relaxed); }

private:
    struct WaveKey {
        int32_t spectrum = -1;  // the spectrum record the wave was made from; -1 empty
        int32_t kept = 0;
        uint8_t dropDC = 0;
        uint64_t stamp = 0;
    };
    struct SpectrumKey {
        uint8_t used = 0;
        uint64_t stamp = 0;
        // The identity of a spectrum whose floats [identityFirst, identityEnd) the record holds.
        uint64_t identity = 0;
        int32_t identityFirst = 0;
        int32_t identityEnd = 0;
    };
    struct SpectrumStore {
        float bins[kKeyFloats];
    };
    struct WaveStore {
        float samples[kWaveSamples];
    };

    // Per read: whether each spectrum record holds the bins asked for, once compared.
    static constexpr int8_t kNotCompared = -1;
    struct RecordMatches : std::array<int8_t, kSpectra> {
        RecordMatches() { fill(kNotCompared); }
    };

    // The spectrum asked for by the read that holds the cache.
    struct Asked {
        const float* spectrum;
        uint64_t identity;
        int32_t first;
        int32_t end;
    };
    // The wave slot that holds the wave for these bins, made first if none does.
    int32_t readClaimed(const float* spectrum, double ratio, bool dropDC, CRealFFT& fft, uint64_t identity);
    int32_t* holderCountOf(int32_t slot);
    bool held(int32_t slot) const;
    bool recordMatches(RecordMatches& matches, int32_t record, const Asked& asked);
    int32_t spectrumFor(RecordMatches& matches, const Asked& asked);
    int32_t waveSlotToFill() const;
    bool sameBins(int32_t record, const float* spectrum, int32_t first, int32_t end) const;

    WaveKey waveKeys_[kWaves];
    SpectrumKey spectrumKeys_[kSpectra];
    uint64_t clock_ = 0;
    std::atomic<bool> claimed_{false};
    std::atomic<uint64_t> hits_{0};
    std::atomic<uint64_t> builds_{0};
    // Raised only while the cache is claimed, lowered by holders on any thread.
    int32_t holders_[kWaves] = {};
    os::ZeroPageArray<SpectrumStore> spectra_{kSpectra};
    os::ZeroPageArray<WaveStore> waves_{kWaves};
};
