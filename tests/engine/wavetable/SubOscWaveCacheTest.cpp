#include "source/engine/wavetable/SubOscWaveCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "support/PageWriteCounter.h"

namespace {

// A saw of harmonics 1..1023 at 1/k with a DC of 0.25.
std::vector<float> richWave()
{
    std::vector<float> wave(SubOscWaveCache::kWaveLength, 0.25f);
    for (int i = 0; i < SubOscWaveCache::kWaveLength; ++i)
        for (int k = 1; k < 1024; k += 1)
            wave[i] += static_cast<float>(std::sin(6.283185307179586 * k * i / 2048.0) / k);
    return wave;
}

double harmonicMagnitude(const float* wave, int k)
{
    std::vector<float> spectrum(2050);
    CRealFFT fft;
    fft.forward(wave, spectrum.data());
    return std::hypot(double(spectrum[2 * k]), double(spectrum[2 * k + 1]));
}

}  // namespace

TEST(SubOscWaveCache, SmallRatiosReturnTheStoredWave)
{
    auto cache = std::make_unique<SubOscWaveCache>();
    cache->prepare();
    const std::vector<float> wave = richWave();
    cache->setShapeWave(wave.data());
    EXPECT_EQ(cache->getCount(), 1u);
    for (double ratio : {1.0, 0.5, 1.001, -3.0}) {
        const float* out = cache->getWave(ratio);
        ASSERT_EQ(out, cache->getEntry(0).wave) << ratio;
        EXPECT_EQ(out[100], wave[100]);
        EXPECT_EQ(out[2048], wave[0]);
    }
    EXPECT_EQ(cache->getCount(), 1u);
}

TEST(SubOscWaveCache, RepeatedPitchesCostASearchAndKeepTheirDC)
{
    auto cache = std::make_unique<SubOscWaveCache>();
    cache->prepare();
    const std::vector<float> wave = richWave();
    cache->setShapeWave(wave.data());
    const float* first = cache->getWave(2.0);
    EXPECT_EQ(cache->getCount(), 2u);
    const float* second = cache->getWave(2.0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(cache->getCount(), 2u);
    EXPECT_EQ(cache->getEntry(1).useCount, 2);
    EXPECT_EQ(cache->getEntry(1).key, uint64_t(std::sqrt(2.0) * 1000.0));

    // Step 2 keeps harmonics below 512; the DC stays.
    EXPECT_NEAR(harmonicMagnitude(first, 0), 0.25, 1e-4);
    EXPECT_NEAR(harmonicMagnitude(first, 511), 0.5 / 511, 1e-5);
    EXPECT_LT(harmonicMagnitude(first, 512), 1e-5);
    EXPECT_EQ(first[2048], first[0]);
}

TEST(SubOscWaveCache, ANewPitchBeyondCapacityReplacesTheLeastUsed)
{
    auto cache = std::make_unique<SubOscWaveCache>();
    cache->prepare();
    const std::vector<float> wave = richWave();
    cache->setShapeWave(wave.data());
    // 126 distinct pitches fill every band-limited entry; all but entry 40 are asked for twice.
    auto ratioOf = [](int n) { return 1.5 + n * 0.25; };
    for (int n = 0; n < 126; ++n) {
        cache->getWave(ratioOf(n));
        if (n != 39)
            cache->getWave(ratioOf(n));
    }
    ASSERT_EQ(cache->getCount(), 127u);
    const float* replaced = cache->getWave(200.0);
    EXPECT_EQ(replaced, cache->getEntry(40).wave);
    EXPECT_EQ(cache->getEntry(40).key, uint64_t(std::sqrt(200.0) * 1000.0));
    // The replaced entry keeps its use count.
    EXPECT_EQ(cache->getEntry(40).useCount, 1);
    EXPECT_EQ(cache->getCount(), 127u);
    EXPECT_LT(harmonicMagnitude(replaced, 6), 1e-5);

    // A new shape drops every band-limited version.
    cache->setShapeWave(wave.data());
    EXPECT_EQ(cache->getCount(), 1u);
}

// A claim keeps the bookkeeping of a read (use counts, new entries) but cuts no wave until the
// claimed wave is read; what it reads then is what getWave gave a cache with the same history.
TEST(SubOscWaveCache, AClaimCutsItsWaveOnlyWhenItIsRead)
{
    auto claimed = std::make_unique<SubOscWaveCache>();
    auto read = std::make_unique<SubOscWaveCache>();
    const std::vector<float> wave = richWave();
    for (SubOscWaveCache* cache : {claimed.get(), read.get()}) {
        cache->prepare();
        cache->setShapeWave(wave.data());
    }
    const double ratios[] = {2.0, 3.5, 2.0, 7.25};
    SubOscWaveClaim claims[4];
    for (int i = 0; i < 4; ++i) {
        claims[i] = claimed->claim(ratios[i]);
        read->getWave(ratios[i]);
    }
    ASSERT_EQ(claimed->getCount(), 4u);
    EXPECT_EQ(claims[2].index, claims[0].index);
    EXPECT_EQ(claimed->getEntry(1).useCount, 2);
    for (uint64_t e = 1; e < 4; ++e)
        EXPECT_EQ(claimed->getEntry(e).cut, 0) << e;
    std::vector<float> scratch(SubOscWaveCache::kStoredSamples);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(ratios[i]);
        const float* out = claimed->claimedWave(claims[i], scratch.data());
        EXPECT_EQ(out, claimed->getEntry(claims[i].index).wave);
        EXPECT_EQ(std::vector<float>(out, out + 2049),
                  std::vector<float>(read->getEntry(claims[i].index).wave, read->getEntry(claims[i].index).wave + 2049));
        EXPECT_EQ(claimed->getEntry(claims[i].index).cut, 1);
    }
    EXPECT_LT(harmonicMagnitude(claimed->getEntry(claims[1].index).wave, 300), 1e-5) << "cut for step 3.5";

    // A claim from before a new shape is recut from that shape to the wave it claimed.
    const SubOscWaveClaim old = claimed->claim(5.0);
    const std::vector<float> expected(claimed->claimedWave(old, scratch.data()),
                                      claimed->claimedWave(old, scratch.data()) + 2049);
    claimed->setShapeWave(wave.data(), 1);
    EXPECT_FALSE(claimed->holdsShapeOf(old));
    std::vector<float> recut(SubOscWaveCache::kStoredSamples);
    claimed->recut(old, wave.data(), recut.data());
    EXPECT_EQ(std::vector<float>(recut.begin(), recut.begin() + 2049), expected);
}

namespace {

// The saw of richWave, made as a shape maker makes it.
void makeRichWave(int32_t, float* wave)
{
    const std::vector<float> rich = richWave();
    std::copy(rich.begin(), rich.end(), wave);
}

std::vector<float> subOscSamples(const float* wave) { return std::vector<float>(wave, wave + 2049); }

}  // namespace

// A shape set to be made on first read reads as a shape set with its wave: the full-band wave,
// cuts read and claimed, a claim cut into scratch after its entry was replaced, and the wave
// kept across a prepare.
TEST(SubOscWaveCache, AShapeMadeOnFirstReadReadsAsOneSetWithItsWave)
{
    const std::vector<float> wave = richWave();
    auto eager = std::make_unique<SubOscWaveCache>();
    auto lazy = std::make_unique<SubOscWaveCache>();
    eager->prepare();
    lazy->prepare();
    eager->setShapeWave(wave.data(), 2);
    lazy->setShape(2, makeRichWave);
    EXPECT_EQ(lazy->getCount(), 1u);
    const SubOscWaveClaim eagerClaim = eager->claim(3.5);
    const SubOscWaveClaim lazyClaim = lazy->claim(3.5);
    EXPECT_EQ(lazyClaim.index, eagerClaim.index);
    EXPECT_EQ(lazyClaim.shape, 2);
    std::vector<float> eagerScratch(SubOscWaveCache::kStoredSamples);
    std::vector<float> lazyScratch(SubOscWaveCache::kStoredSamples);
    EXPECT_EQ(subOscSamples(lazy->claimedWave(lazyClaim, lazyScratch.data())),
              subOscSamples(eager->claimedWave(eagerClaim, eagerScratch.data())));
    std::vector<float> fullBand(wave);
    fullBand.push_back(wave[0]);
    EXPECT_EQ(subOscSamples(lazy->getWave(1.0)), fullBand);
    EXPECT_EQ(subOscSamples(lazy->getWave(9.0)), subOscSamples(eager->getWave(9.0)));

    // The first read of a new shape is a cut into scratch, for a claim whose entry was since
    // recut for another pitch.
    auto lazyFirst = std::make_unique<SubOscWaveCache>();
    lazyFirst->prepare();
    lazyFirst->setShape(2, makeRichWave);
    SubOscWaveClaim stale = lazyFirst->claim(2.0);
    SubOscWaveClaim eagerStale = eager->claim(2.0);
    stale.cutRatio = 2.5;
    eagerStale.cutRatio = 2.5;
    const std::vector<float> lazyCut = subOscSamples(lazyFirst->claimedWave(stale, lazyScratch.data()));
    EXPECT_EQ(lazyCut, subOscSamples(eager->claimedWave(eagerStale, eagerScratch.data())));
    EXPECT_LT(harmonicMagnitude(lazyCut.data(), 500), 1e-5) << "cut for step 2.5";

    // Still unmade when prepared again, the full-band wave stays readable as the set one's does.
    auto unread = std::make_unique<SubOscWaveCache>();
    unread->prepare();
    unread->setShape(2, makeRichWave);
    unread->prepare();
    eager->prepare();
    EXPECT_EQ(subOscSamples(unread->getWave(1.0)), subOscSamples(eager->getWave(1.0)));

    // Released still unmade, and prepared again: the same.
    auto released = std::make_unique<SubOscWaveCache>();
    released->prepare();
    released->setShape(2, makeRichWave);
    released->release();
    EXPECT_EQ(subOscSamples(released->getWave(1.0)), fullBand);
    released->prepare();
    EXPECT_EQ(subOscSamples(released->getWave(1.0)), fullBand);
    released->setShape(2, makeRichWave);
    eager->setShapeWave(wave.data(), 2);
    EXPECT_EQ(subOscSamples(released->getWave(9.0)), subOscSamples(eager->getWave(9.0))) << "a cut after the prepare";
}

// Setting a shape to be made on first read writes none of the waves' pages nor the spectrum,
// where setting it with its wave writes both (eight oscillators set their sub oscillator's
// shape when they are built, most never sound it).
TEST(SubOscWaveCache, ASetShapeWritesNoPageUntilItIsRead)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    const std::vector<float> wave = richWave();
    enum class Set { none, shape, wave, shapeThenRead };
    auto pagesWritten = [&wave](Set set) {
        return testsupport::pagesWrittenInFreshPages(sizeof(SubOscWaveCache), [&](void* place) {
            auto* cache = new (place) SubOscWaveCache;
            cache->prepare();
            if (set == Set::shape || set == Set::shapeThenRead)
                cache->setShape(2, makeRichWave);
            else if (set == Set::wave)
                cache->setShapeWave(wave.data(), 2);
            if (set == Set::shapeThenRead)
                EXPECT_EQ(cache->getWave(1.0)[100], wave[100]);
            cache->~SubOscWaveCache();
        });
    };
    const long prepared = pagesWritten(Set::none);
    ASSERT_GE(prepared, 0) << "no fresh pages";
    EXPECT_EQ(pagesWritten(Set::shape), prepared);
    // The spectrum (16 KiB) and the full-band wave (8 KiB).
    EXPECT_GE(pagesWritten(Set::wave), prepared + 6);
    EXPECT_GE(pagesWritten(Set::shapeThenRead), prepared + 6);
}
