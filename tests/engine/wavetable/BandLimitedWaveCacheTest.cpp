#include "source/engine/wavetable/BandLimitedWaveCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "source/engine/wavetable/CBasicWaveForm.h"
#include "source/engine/wavetable/CRealFFT.h"
#include "source/engine/wavetable/CTableManipulator.h"
#include "source/engine/wavetable/SpectralShaping.h"

namespace {

constexpr int kWaveCacheSamples = BandLimitedWaveCache::kWaveSamples;

// A full spectrum (2048 bins) of seeded values in -0.5..0.5.
std::vector<float> waveCacheSpectrum(uint32_t seed)
{
    std::vector<float> spectrum(2 * Spectral::kBins);
    for (float& x : spectrum) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return spectrum;
}

std::vector<float> waveCacheDirect(const std::vector<float>& spectrum, double ratio, bool dropDC)
{
    CRealFFT fft(2048);
    std::vector<float> out(kWaveCacheSamples);
    Spectral::bandLimitedWave(spectrum.data(), ratio, dropDC, fft, out.data());
    return out;
}

struct WaveCacheFixture {
    std::unique_ptr<BandLimitedWaveCache> cache = std::make_unique<BandLimitedWaveCache>();
    CRealFFT fft{2048};

    std::vector<float> read(const std::vector<float>& spectrum, double ratio, bool dropDC)
    {
        std::vector<float> out(kWaveCacheSamples, 7.0f);
        cache->read(spectrum.data(), ratio, dropDC, fft, out.data());
        return out;
    }
};

bool waveCacheSameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// A source whose single cycle is a saw of 60 harmonics.
class WaveCacheSawSource : public CBasicWaveForm {
public:
    WaveCacheSawSource() : samples_(2048, 0.0f)
    {
        for (int k = 1; k <= 60; ++k)
            for (int i = 0; i < 2048; ++i)
                samples_[size_t(i)] += static_cast<float>(std::sin(6.283185307179586 * k * i / 2048.0) / k);
        ownsBuffer = false;
        setBuffer(samples_.data(), 2048);
    }

private:
    std::vector<float> samples_;
};

}  // namespace

TEST(BandLimitedWaveCache, AReadGivesTheTransformsWaveBitForBitAndARepeatIsServedWithoutOne)
{
    struct Case {
        double ratio;
        bool dropDC;
        bool newWave;
    };
    // A ratio below 1 keeps every bin, as ratio 1 does: the same wave.
    const Case cases[] = {{1.0, true, true},   {1.0, false, true},  {3.7, true, true},
                          {40.0, false, true}, {600.0, true, true}, {0.25, true, false}};
    WaveCacheFixture f;
    const std::vector<float> spectrum = waveCacheSpectrum(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " dropDC " << c.dropDC);
        const std::vector<float> direct = waveCacheDirect(spectrum, c.ratio, c.dropDC);
        const uint64_t builds = f.cache->builds() + (c.newWave ? 1 : 0);
        EXPECT_TRUE(waveCacheSameBits(f.read(spectrum, c.ratio, c.dropDC), direct));
        EXPECT_EQ(f.cache->builds(), builds);
        const uint64_t hits = f.cache->hits();
        EXPECT_TRUE(waveCacheSameBits(f.read(spectrum, c.ratio, c.dropDC), direct));
        EXPECT_EQ(f.cache->builds(), builds);
        EXPECT_EQ(f.cache->hits(), hits + 1);
    }
}

TEST(BandLimitedWaveCache, OnlyTheKeptBinsDecideWhetherAWaveIsReused)
{
    WaveCacheFixture f;
    const std::vector<float> spectrum = waveCacheSpectrum(5);
    const double ratio = 16.0;  // keeps bins 0..63
    const int kept = Spectral::bandLimitBinCount(ratio);
    f.read(spectrum, ratio, true);

    struct Change {
        const char* name;
        int index;
        bool rebuilds;
    };
    const Change changes[] = {
        {"a kept bin", 2 * (kept - 1) + 1, true},
        {"the first harmonic", 2, true},
        {"DC, which the read drops", 0, false},
        {"the first bin above the band", 2 * kept, false},
        {"the top of the spectrum", 2 * Spectral::kBins - 1, false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        std::vector<float> changed = spectrum;
        changed[size_t(change.index)] += 0.25f;
        const uint64_t builds = f.cache->builds();
        EXPECT_TRUE(waveCacheSameBits(f.read(changed, ratio, true), waveCacheDirect(changed, ratio, true)));
        EXPECT_EQ(f.cache->builds(), builds + (change.rebuilds ? 1 : 0));
    }
    // With DC kept, a changed DC is a different wave.
    std::vector<float> dc = spectrum;
    dc[0] += 1.0f;
    f.read(spectrum, ratio, false);
    const uint64_t builds = f.cache->builds();
    const std::vector<float> withDC = f.read(dc, ratio, false);
    EXPECT_EQ(f.cache->builds(), builds + 1);
    EXPECT_TRUE(waveCacheSameBits(withDC, waveCacheDirect(dc, ratio, false)));
}

// A read that names its spectrum's identity skips the compare with a record found to hold those
// values before, but only over the floats it was found equal on: a record that matched a read
// dropping DC is compared again for one that keeps it.
TEST(BandLimitedWaveCache, AnIdentityServesOnlyTheFloatsItWasFoundEqualOn)
{
    WaveCacheFixture f;
    const double ratio = 16.0;
    const std::vector<float> spectrum = waveCacheSpectrum(21);
    std::vector<float> otherDC = spectrum;
    otherDC[0] += 0.5f;
    const auto lease = [&](const std::vector<float>& s, bool dropDC, uint64_t identity) {
        std::vector<float> scratch(kWaveCacheSamples);
        const BandLimitedWaveCache::Lease held =
            f.cache->lease(s.data(), ratio, dropDC, f.fft, scratch.data(), identity);
        return std::vector<float>(held.wave(), held.wave() + kWaveCacheSamples);
    };
    // The record is filled without an identity, then found equal, DC dropped, under identity 7.
    lease(spectrum, true, 0);
    uint64_t builds = f.cache->builds();
    EXPECT_TRUE(waveCacheSameBits(lease(otherDC, true, 7), waveCacheDirect(otherDC, ratio, true)));
    EXPECT_EQ(f.cache->builds(), builds);
    EXPECT_TRUE(waveCacheSameBits(lease(otherDC, true, 7), waveCacheDirect(otherDC, ratio, true)));
    EXPECT_EQ(f.cache->builds(), builds);
    // With DC kept the record's DC is not the spectrum's: a wave of its own.
    EXPECT_TRUE(waveCacheSameBits(lease(otherDC, false, 7), waveCacheDirect(otherDC, ratio, false)));
    EXPECT_EQ(f.cache->builds(), ++builds);
    EXPECT_TRUE(waveCacheSameBits(lease(spectrum, false, 0), waveCacheDirect(spectrum, ratio, false)))
        << "the first record still stands for the first spectrum";
    EXPECT_EQ(f.cache->builds(), ++builds);
    // Another identity for other values is compared and gets its wave.
    std::vector<float> changed = otherDC;
    changed[4] += 0.25f;
    EXPECT_TRUE(waveCacheSameBits(lease(changed, true, 8), waveCacheDirect(changed, ratio, true)));
    EXPECT_EQ(f.cache->builds(), ++builds);
}

TEST(BandLimitedWaveCache, MoreBandsAndSpectraThanItHoldsStillReadCorrectly)
{
    WaveCacheFixture f;
    std::vector<std::vector<float>> spectra;
    for (uint32_t s = 0; s < uint32_t(BandLimitedWaveCache::kSpectra) + 2; ++s)
        spectra.push_back(waveCacheSpectrum(100 + s));
    // Two rounds over more (spectrum, band) pairs than there are waves: every read is right.
    for (int round = 0; round < 2; ++round) {
        for (size_t s = 0; s < spectra.size(); ++s) {
            for (int band = 1; band <= BandLimitedWaveCache::kWaves / 4; ++band) {
                const double ratio = 1.0 + 3.0 * band;
                ASSERT_TRUE(waveCacheSameBits(f.read(spectra[s], ratio, true), waveCacheDirect(spectra[s], ratio, true)))
                    << "round " << round << " spectrum " << s << " band " << band;
            }
        }
    }
    // The most recent waves stay: reading the last spectrum's bands again builds nothing.
    const uint64_t builds = f.cache->builds();
    for (int band = 1; band <= BandLimitedWaveCache::kWaves / 4; ++band)
        f.read(spectra.back(), 1.0 + 3.0 * band, true);
    EXPECT_EQ(f.cache->builds(), builds);
}

TEST(BandLimitedWaveCache, ALeaseHeldElsewhereLeavesTheNextReaderItsOwnScratchUntilItEnds)
{
    WaveCacheFixture f;
    const std::vector<float> spectrum = waveCacheSpectrum(3);
    const std::vector<float> expect = waveCacheDirect(spectrum, 7.0, true);
    std::vector<float> scratch(kWaveCacheSamples, 0.0f);
    {
        const BandLimitedWaveCache::Lease held = f.cache->lease(spectrum.data(), 7.0, true, f.fft, scratch.data());
        EXPECT_NE(held.wave(), scratch.data()) << "the cache's own copy";
        EXPECT_EQ(std::memcmp(held.wave(), expect.data(), expect.size() * sizeof(float)), 0);
        std::vector<float> other(kWaveCacheSamples, 0.0f);
        const BandLimitedWaveCache::Lease second = f.cache->lease(spectrum.data(), 7.0, true, f.fft, other.data());
        EXPECT_EQ(second.wave(), other.data());
        EXPECT_TRUE(waveCacheSameBits(other, expect));
        EXPECT_EQ(f.cache->hits(), 0u);
    }
    // Both ended: the next read is served from the wave made under the first lease.
    EXPECT_TRUE(waveCacheSameBits(f.read(spectrum, 7.0, true), expect));
    EXPECT_EQ(f.cache->hits(), 1u);
    EXPECT_EQ(f.cache->builds(), 2u);
}

TEST(BandLimitedWaveCache, ThreadsReadingAtOnceEachGetTheirOwnWave)
{
    WaveCacheFixture f;
    const std::vector<float> a = waveCacheSpectrum(1);
    const std::vector<float> b = waveCacheSpectrum(2);
    const std::vector<float> expectA = waveCacheDirect(a, 5.0, true);
    const std::vector<float> expectB = waveCacheDirect(b, 9.0, true);
    bool wrongA = false;
    bool wrongB = false;
    auto reader = [&f](const std::vector<float>& spectrum, double ratio, const std::vector<float>& expect, bool& wrong) {
        CRealFFT fft(2048);
        std::vector<float> out(kWaveCacheSamples);
        for (int i = 0; i < 300; ++i) {
            f.cache->read(spectrum.data(), ratio, true, fft, out.data());
            if (std::memcmp(out.data(), expect.data(), out.size() * sizeof(float)) != 0)
                wrong = true;
        }
    };
    std::thread first(reader, std::cref(a), 5.0, std::cref(expectA), std::ref(wrongA));
    std::thread second(reader, std::cref(b), 9.0, std::cref(expectB), std::ref(wrongB));
    first.join();
    second.join();
    EXPECT_FALSE(wrongA);
    EXPECT_FALSE(wrongB);
    EXPECT_EQ(f.cache->hits() + f.cache->builds(), 600u);
}

TEST(BandLimitedWaveCache, RowsOfOneTableShareTheirWavesAndAChangedRowGetsItsOwn)
{
    auto manipulator = std::make_unique<CTableManipulator>();
    WaveCacheSawSource source;
    manipulator->setSource(&source);
    for (int v = 0; v < 3; ++v) {
        manipulator->setRowParam(v, CTableManipulator::kLPF, 1.0f);
        manipulator->setRowParam(v, CTableManipulator::kSweep, 1.0f);
        manipulator->setVariationStrength(v, 0.0f);
    }
    manipulator->setRowParam(2, CTableManipulator::kLPF, 0.2f);  // row 2 plays a darker wave
    for (int v = 0; v < 3; ++v)
        manipulator->renderRow(v);

    const double ratio = 2.0;
    std::vector<float> waves[3];
    for (int v = 0; v < 3; ++v) {
        waves[v].assign(kWaveCacheSamples, 0.0f);
        manipulator->getBandLimitedWave(v, ratio, waves[v].data(), true, true);
    }
    const BandLimitedWaveCache& cache = manipulator->getWaveCache();
    EXPECT_EQ(cache.builds(), 2u);
    EXPECT_EQ(cache.hits(), 1u);
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        std::vector<float> spectrum(manipulator->getRow(v).liveSpectrum,
                                    manipulator->getRow(v).liveSpectrum + 2 * Spectral::kBins);
        EXPECT_TRUE(waveCacheSameBits(waves[v], waveCacheDirect(spectrum, ratio, true)));
    }
    EXPECT_FALSE(waveCacheSameBits(waves[0], waves[2]));
    float peak = 0.0f;
    for (float s : waves[0])
        peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.5f);  // the saw is heard, not silence
}

namespace {

// A ratio whose band keeps bins 0..kept-1 (kept from 2 to 1024).
double ratioKeeping(int kept) { return 1024.0 / (double(kept) + 0.5); }

}  // namespace

// A wave counted as held keeps its samples through more reads of other bands and spectra than the
// cache holds, and is refilled once its holders let go; the cache holds at most half its waves.
TEST(BandLimitedWaveCache, AHeldWaveKeepsItsSamplesUntilItsHoldersLetGo)
{
    WaveCacheFixture f;
    const std::vector<float> spectrum = waveCacheSpectrum(21);
    const std::vector<float> expect = waveCacheDirect(spectrum, 5.0, true);
    std::vector<float> scratch(kWaveCacheSamples, 0.0f);
    const float* heldWave = nullptr;
    int32_t* holders = nullptr;
    {
        const BandLimitedWaveCache::Lease lease = f.cache->lease(spectrum.data(), 5.0, true, f.fft, scratch.data());
        heldWave = lease.wave();
        holders = lease.holderCount();
        ASSERT_NE(holders, nullptr);
        *holders += 2;  // two sharers
    }
    const auto readOthers = [&f] {
        for (uint32_t s = 0; s < uint32_t(BandLimitedWaveCache::kSpectra) + 1; ++s)
            for (int band = 1; band <= BandLimitedWaveCache::kWaves / 2; ++band)
                f.read(waveCacheSpectrum(300 + s), ratioKeeping(100 + band), true);
    };
    readOthers();
    EXPECT_EQ(std::memcmp(heldWave, expect.data(), expect.size() * sizeof(float)), 0) << "refilled while held";

    --*holders;
    readOthers();
    EXPECT_EQ(std::memcmp(heldWave, expect.data(), expect.size() * sizeof(float)), 0) << "one holder is left";
    --*holders;
    readOthers();
    EXPECT_NE(std::memcmp(heldWave, expect.data(), expect.size() * sizeof(float)), 0) << "never refilled";

    // Holding one wave after another: the count of the next is refused once half are held, and
    // reads go on finding room.
    int32_t heldWaves = 0;
    for (int band = 1; band <= BandLimitedWaveCache::kWaves + 8; ++band) {
        const double ratio = ratioKeeping(200 + band);
        const BandLimitedWaveCache::Lease lease = f.cache->lease(spectrum.data(), ratio, true, f.fft, scratch.data());
        if (int32_t* count = lease.holderCount()) {
            ++*count;
            ++heldWaves;
        }
        ASSERT_NE(lease.wave(), scratch.data());
        ASSERT_TRUE(waveCacheSameBits(std::vector<float>(lease.wave(), lease.wave() + kWaveCacheSamples),
                                      waveCacheDirect(spectrum, ratio, true)))
            << band;
    }
    EXPECT_EQ(heldWaves, BandLimitedWaveCache::kMaxHeldWaves);
    // A wave in scratch, made while another thread holds the cache, has no count.
    const BandLimitedWaveCache::Lease first = f.cache->lease(spectrum.data(), 3.0, true, f.fft, scratch.data());
    std::vector<float> other(kWaveCacheSamples, 0.0f);
    const BandLimitedWaveCache::Lease second = f.cache->lease(spectrum.data(), 3.0, true, f.fft, other.data());
    EXPECT_EQ(second.wave(), other.data());
    EXPECT_EQ(second.holderCount(), nullptr);
}
