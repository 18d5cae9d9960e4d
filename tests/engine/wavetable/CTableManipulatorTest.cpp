/*
 * Checks a table manipulator that turns one cycle of a wave into a spectrum per row, shapes it
 * with filter, formant, sweep, variation and crusher settings, and reads band-limited waves back.
 * A fixture pairs a wave source with a manipulator whose rows are set neutral, so a test changes
 * one setting and sees that setting alone. A render fills the row's pending spectrum, and a read
 * that asks for it makes that spectrum live before building the wave. Results are held against a
 * plain FFT, a closed form or a second manipulator. The later tests cover what rows share: the
 * cache, the neutral curve and the stored spectra.
 */
#include "source/engine/wavetable/CTableManipulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "source/engine/wavetable/CBasicWaveForm.h"
#include "source/engine/wavetable/SpectralShaping.h"
#include "source/engine/wavetable/TableWaveTransforms.h"
#include "support/PageWriteCounter.h"
#include "support/TestSupport.h"

namespace {

// Samples in one cycle. A real transform of this length has bins 0 to 1024, stored as 1025 pairs
// or kN + 2 = 2050 floats, which is why reference buffers below have that size.
constexpr int kN = 2048;
constexpr double kTwoPi = 6.283185307179586;

// A wave source over a buffer the test owns.
class TestWaveSource : public CBasicWaveForm {
public:
    // The vector is moved into samples_ first and its address taken afterwards, so the base points
    // at the storage that lives as long as this object. An empty vector is handed over as a null
    // pointer with a count of 0.
    explicit TestWaveSource(std::vector<float> samples) : samples_(std::move(samples))
    {
        // The vector frees the samples itself, so the base is told that the buffer is not its own.
        ownsBuffer = false;
        setBuffer(samples_.empty() ? nullptr : samples_.data(), static_cast<int32_t>(samples_.size()));
    }
    // Assigning a new vector replaces the storage, so a caller that does so has to call setBuffer
    // again with the new address.
    std::vector<float>& samples() { return samples_; }

private:
    std::vector<float> samples_;
};

// Exactly k periods fit in the length, so the energy stays in bin k without leaking into its
// neighbours. For k = 1 the peak is at sample 512, where the argument is a quarter turn.
std::vector<float> harmonicWave(int k, double amplitude = 1.0, int length = kN)
{
    std::vector<float> wave(length);
    for (int i = 0; i < length; ++i)
        wave[i] = static_cast<float>(amplitude * std::sin(kTwoPi * k * i / length));
    return wave;
}

// Harmonics 1..200 at 1/k: rich, but with nothing near the top bin.
std::vector<float> sawWave()
{
    std::vector<float> wave(kN, 0.0f);
    // A sine of amplitude 1/k shows as magnitude 0.5/k in bin k: 0.05 in bin 10, 0.25 in bin 2.
    // The tests below use these figures as the unshaped level.
    for (int k = 1; k <= 200; ++k)
        for (int i = 0; i < kN; ++i)
            wave[i] += static_cast<float>(std::sin(kTwoPi * k * i / kN) / k);
    return wave;
}

// Bin k lies at floats 2k (real) and 2k + 1 (imaginary), so bin 3 is read from floats 6 and 7. The
// caller keeps k inside the buffer.
double magnitude(const float* spectrum, int k)
{
    return std::hypot(double(spectrum[2 * k]), double(spectrum[2 * k + 1]));
}

// The manipulator is given a raw pointer to the source, and the fixture keeps both. Tests may
// replace the manipulator, as the deferred one does, but must then set the source and the neutral
// settings again.
struct Fixture {
    std::unique_ptr<CTableManipulator> manipulator = std::make_unique<CTableManipulator>();
    std::unique_ptr<TestWaveSource> source;

    explicit Fixture(std::vector<float> wave) : source(std::make_unique<TestWaveSource>(std::move(wave)))
    {
        manipulator->setSource(source.get());
        for (int v = 0; v < CTableManipulator::kRows; ++v) {
            // Neutral: LPF open, no variation (its default strength is 0.9).
            manipulator->setRowParam(v, CTableManipulator::kLPF, 1.0f);
            // 1 is the neutral sweep, where each bin keeps its own gain. At 2 every bin takes the
            // gain of bin 0.
            manipulator->setRowParam(v, CTableManipulator::kSweep, 1.0f);
            manipulator->setVariationStrength(v, 0.0f);
        }
    }
    // Returns a pointer into the manipulator's storage, not a copy. Compare or copy the values
    // before the same row renders again.
    const float* render(int v = 0)
    {
        manipulator->renderRow(v);
        return manipulator->getRow(v).pendingSpectrum;
    }
    // Reads with the flag that brings a pending spectrum live first, so it returns the latest
    // render and leaves nothing pending. The extra sample at index kN repeats sample 0 for
    // interpolation across the wrap.
    std::vector<float> read(int v, double ratio, bool dropDC = true)
    {
        std::vector<float> out(kN + 1);
        manipulator->getBandLimitedWave(v, ratio, out.data(), true, dropDC);
        return out;
    }
};

}  // namespace

TEST(CTableManipulator, NeutralSettingsLeaveTheSpectrumUnchanged)
{
    Fixture f(sawWave());
    f.render(0);
    // Ratio 1 keeps the full band and DC is kept too, so the wave that comes back can be compared
    // sample by sample with the source.
    const std::vector<float> wave = f.read(0, 1.0, false);
    float worst = 0.0f;
    for (int i = 0; i < kN; ++i)
        worst = std::max(worst, std::fabs(wave[i] - f.source->samples()[i]));
    // The limit leaves room for float rounding in the forward and inverse transforms; a lost
    // harmonic would exceed it by far, since even harmonic 200 has amplitude 0.005.
    EXPECT_LT(worst, 1e-4f);
    EXPECT_EQ(wave[kN], wave[0]);
}

TEST(CTableManipulator, SineAtHarmonicKGivesHalfInBinK)
{
    // The three harmonics cover the lowest bin, a low one and one above the 200 that the saw uses.
    // A real sine of amplitude 1 splits between the positive and negative frequency, hence 0.5,
    // and the next bin up must be empty.
    for (int k : {1, 5, 333}) {
        SCOPED_TRACE(k);
        Fixture f(harmonicWave(k));
        const float* spectrum = f.render(3);
        EXPECT_NEAR(magnitude(spectrum, k), 0.5, 1e-5);
        EXPECT_LT(magnitude(spectrum, k + 1), 1e-5);
    }
}

TEST(CTableManipulator, DirtyFlagsFollowTheSettingRules)
{
    Fixture f(sawWave());
    CTableManipulator& m = *f.manipulator;
    f.render(0);
    EXPECT_FALSE(m.isRowDirty(0));
    EXPECT_EQ(m.getRow(0).renderCount, 1);

    // One setter call on a row that is not dirty, with the exact flags it may leave. Comparing the
    // whole word also catches a setter that marks too much.
    struct Row {
        const char* name;
        int setting;
        float value;
        uint32_t expected;
    };
    // Options are truncated after adding 0.02: 0.99 becomes 1.01 and selects 1, a change from 0,
    // while 0.01 becomes 0.03 and stays 0, so nothing is marked. Sweep and flip mark their bit
    // even for an unchanged value, whereas an unchanged low-pass does not.
    const Row rows[] = {
        {"same LPF", CTableManipulator::kLPF, 1.0f, 0u},
        {"new formant", CTableManipulator::kFormant, 0.2f, 1u << CTableManipulator::kFormant},
        {"same sweep still marks", CTableManipulator::kSweep, 1.0f, 1u << CTableManipulator::kSweep},
        {"same flip still marks", CTableManipulator::kFlip, 0.0f, 1u << CTableManipulator::kFlip},
        {"option read as int(x + 0.02)", CTableManipulator::kXCiteMode, 0.99f, 1u << CTableManipulator::kXCiteMode},
        {"same option", CTableManipulator::kCrusherMode, 0.01f, 0u},
        {"unknown setting", 13, 5.0f, 0u},
    };
    // Rendering first clears the flags left by the previous entry, so the flags seen afterwards
    // belong to this setter call alone.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        f.render(0);
        m.setRowParam(0, row.setting, row.value);
        EXPECT_EQ(m.getRow(0).dirtyFlags, row.expected);
    }
    EXPECT_EQ(m.getRow(0).xciteMode, 1);

    f.render(0);
    // At strength 0 the variation has no effect, so moving its time asks for no render. Raising
    // the strength does, and it needs the gains rebuilt as well as the spectrum.
    m.setVariationTime(0, 5.0);
    EXPECT_FALSE(m.isRowDirty(0));
    m.setVariationStrength(0, 0.5f);
    EXPECT_EQ(m.getRow(0).dirtyFlags, CTableManipulator::kRenderFlag | CTableManipulator::kGainsFlag);

    // A render of a clean row still counts and leaves a pending spectrum.
    f.render(0);
    const int32_t count = m.getRow(0).renderCount;
    m.renderRow(0);
    EXPECT_EQ(m.getRow(0).renderCount, count + 1);
    EXPECT_TRUE(m.hasPendingBuffer(0));

    // A source that needs rendering makes every row dirty.
    f.source->dirty = true;
    EXPECT_TRUE(m.isRowDirty(7));
}

TEST(CTableManipulator, EditableSpectrumIsClampedAndResampled)
{
    Fixture f(sawWave());
    CTableManipulator& m = *f.manipulator;
    std::vector<float> gains(kN, 1.0f);
    // Four kinds of input: in range, above the upper limit of 2, below 0, and not a number. NaN
    // compares false with both limits, so it has to be handled apart from the clamp.
    gains[3] = 0.5f;
    gains[4] = 5.0f;
    gains[5] = -1.0f;
    gains[6] = std::numeric_limits<float>::quiet_NaN();
    m.writeSpectrum(gains.data());
    std::vector<float> read(kN);
    m.readSpectrum(read.data());
    EXPECT_EQ(read[3], 0.5f);
    EXPECT_EQ(read[4], 2.0f);
    EXPECT_EQ(read[5], 0.0f);
    // A gain that is not a number (as a damaged preset may carry) becomes 0.
    EXPECT_EQ(read[6], 0.0f);
    // The editable spectrum belongs to all rows, so writing it must also mark a row that no one
    // touched. The mask picks bits 17 and 18, and both must be set.
    EXPECT_TRUE(m.getRow(40).renderRequested);
    EXPECT_EQ(m.getRow(40).dirtyFlags & 0x60000u, 0x60000u);

    const float* spectrum = f.render(0);
    CRealFFT fft;
    std::vector<float> reference(kN + 2);
    fft.forward(f.source->samples().data(), reference.data());
    // Gains scale the magnitude linearly. Bin 3 falls from about 0.167 to 0.083 and bin 4 rises
    // from 0.125 to 0.25, its gain being the clamped 2 and not the 5 that was written.
    EXPECT_NEAR(magnitude(spectrum, 3), 0.5 * magnitude(reference.data(), 3), 1e-6);
    EXPECT_NEAR(magnitude(spectrum, 4), 2.0 * magnitude(reference.data(), 4), 1e-6);
    EXPECT_EQ(magnitude(spectrum, 6), 0.0);

    // Twice the length is reduced by taking every second value from index 0, which hits only the
    // 0.25 entries. Averaging the pairs would give 0.125 instead.
    std::vector<float> doubled(2 * kN);
    for (int i = 0; i < 2 * kN; ++i)
        doubled[i] = i % 2 ? 0.0f : 0.25f;
    m.setSpectrumData(doubled.data(), 2 * kN);
    m.readSpectrum(read.data());
    EXPECT_EQ(read, std::vector<float>(kN, 0.25f));
    // Data one value shorter than the spectrum is ignored as a whole, so the 0.25 from the
    // previous call stays.
    std::vector<float> tooShort(kN - 1, 1.5f);
    m.setSpectrumData(tooShort.data(), kN - 1);
    m.readSpectrum(read.data());
    EXPECT_EQ(read[0], 0.25f);
    // The resampling path has to filter NaN too, not only the direct write above: each value
    // becomes 0.
    std::vector<float> withNaN(3 * kN, std::numeric_limits<float>::quiet_NaN());
    m.setSpectrumData(withNaN.data(), 3 * kN);
    m.readSpectrum(read.data());
    EXPECT_EQ(read, std::vector<float>(kN, 0.0f));

    m.resetSpectra();
    m.readSpectrum(read.data());
    EXPECT_EQ(read, std::vector<float>(kN, 1.0f));
}

TEST(CTableManipulator, SpectralStageCases)
{
    struct Row {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, so the table needs no
        // allocation.
        void (*configure)(CTableManipulator&);
        int bin;
        double gain;
    };
    const Row rows[] = {
        {"sweep 2 gives every bin the gain of bin 0",
         [](CTableManipulator& m) {
             // Only bin 0 differs from 1. Bin 150 can therefore reach 0.5 only by taking its gain
             // from bin 0.
             std::vector<float> g(kN, 1.0f);
             g[0] = 0.5f;
             m.writeSpectrum(g.data());
             m.setRowParam(0, CTableManipulator::kSweep, 2.0f);
         },
         150, 0.5},
        {"flip 1 silences an all-one filter",
         [](CTableManipulator& m) { m.setRowParam(0, CTableManipulator::kFlip, 1.0f); }, 20, 0.0},
        {"low-pass clears the bins above its cut",
         [](CTableManipulator& m) { m.setRowParam(0, CTableManipulator::kLPF, 0.2f); }, 4, 0.0},
        {"low-pass keeps the bins below its cut",
         [](CTableManipulator& m) { m.setRowParam(0, CTableManipulator::kLPF, 0.2f); }, 2, 1.0},
        {"a swept filter acts through the gains",
         [](CTableManipulator& m) {
             // With the filter sweep on, the low-pass curve takes part in the sweep instead of
             // scaling the spectrum afterwards. Bin 6 then keeps a tiny gain: 0.0833 x 3.48e-5 is
             // about 2.9e-6, and the tolerance of 1e-6 still tells that from silence.
             m.setRowParam(0, CTableManipulator::kLPF, 0.2f);
             m.setFilterSweep(0, true);
             m.setRowParam(0, CTableManipulator::kSweep, 1.5f);
         },
         6, 3.478716e-05},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f(sawWave());
        CRealFFT fft;
        std::vector<float> reference(kN + 2);
        fft.forward(f.source->samples().data(), reference.data());
        row.configure(*f.manipulator);
        const float* spectrum = f.render(0);
        // Expected values are relative to the plain FFT of the same wave. The tolerance has a
        // fixed part for cases whose gain is 0 and a relative part for the others.
        EXPECT_NEAR(magnitude(spectrum, row.bin), row.gain * magnitude(reference.data(), row.bin),
                    1e-6 + 1e-4 * row.gain * magnitude(reference.data(), row.bin));
    }
}

TEST(CTableManipulator, VariationShapesTheRowPerVoiceSeed)
{
    Fixture f(sawWave());
    CTableManipulator& m = *f.manipulator;
    for (int v : {0, 1}) {
        // Strength 0.8 lets a gain fall to 1 - 0.8 = 0.2 and no lower, and variation never raises
        // it above 1. Bin 10 of the saw must then lie between 0.01 and 0.05.
        m.setVariationStrength(v, 0.8f);
        m.setVariationSeed(v, 100 + v);
    }
    // Two different rows are rendered, so both pointers can be read side by side. Their settings
    // differ only in the seed.
    const float* a = f.render(0);
    const float* b = f.render(1);
    EXPECT_NE(magnitude(a, 10), magnitude(b, 10));
    EXPECT_LE(magnitude(a, 10), 0.5 / 10 + 1e-6);
    EXPECT_GE(magnitude(a, 10), 0.2 * 0.5 / 10 - 1e-6);
    // Bin 1 never varies.
    EXPECT_NEAR(magnitude(a, 1), 0.5, 1e-5);
}

TEST(CTableManipulator, PendingAndLiveSpectraSwapOnRead)
{
    Fixture f(harmonicWave(3));
    CTableManipulator& m = *f.manipulator;
    f.render(0);
    f.source->samples() = harmonicWave(4);
    // The assignment gave the vector new storage, so the source needs the new address before
    // anything renders.
    f.source->setBuffer(f.source->samples().data(), kN);
    // The settings are the same as for the first render, so without this the cached spectrum of
    // harmonic 3 could be served again.
    f.manipulator->clearCache();
    f.render(0);
    // Only the newer render is pending, and the live spectrum is still empty.
    EXPECT_NEAR(magnitude(m.getRow(0).pendingSpectrum, 4), 0.5, 1e-5);
    // Two renders without a read between them do not queue: the second replaces the first, and the
    // first never becomes live.
    EXPECT_EQ(magnitude(m.getRow(0).liveSpectrum, 3), 0.0);

    std::vector<float> wave(kN + 1);
    // Without the swap flag the read uses the live spectrum. Nothing has been made live yet, so
    // the wave is silent although a render is waiting.
    m.getBandLimitedWave(0, 1.0, wave.data(), false, true);
    EXPECT_EQ(testsupport::peak(wave), 0.0f);
    m.getBandLimitedWave(0, 1.0, wave.data(), true, true);
    EXPECT_FALSE(m.hasPendingBuffer(0));
    EXPECT_NEAR(wave[128], 1.0f, 1e-4f);  // sin(2 pi 4 x 128 / 2048)

    // Ratio 0.5 reads as ratio 1; ratio 512 keeps only harmonic 1 (DC dropped).
    EXPECT_EQ(f.read(0, 0.5), f.read(0, 1.0));
    // The band shrinks with the ratio: 1024 / 512 = 2 bounds it. This wave holds only harmonic 4,
    // so nothing remains and every sample is near 0.
    const std::vector<float> high = f.read(0, 512.0);
    for (float s : high)
        ASSERT_NEAR(s, 0.0f, 1e-6f);
}

TEST(CTableManipulator, CacheServesRepeatedSettingsOnlyForCacheableSources)
{
    struct Row {
        const char* name;
        bool cacheable;
        bool cacheOff;
        // Tells where the second row's spectrum came from: 3 is the wave of the first render,
        // served from the cache, and 5 is the wave now in the buffer.
        int expectedHarmonic;
    };
    const Row rows[] = {
        {"cached spectrum is reused", true, false, 3},
        {"uncacheable source renders again", false, false, 5},
        {"cache switched off and on stays off", true, true, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f(harmonicWave(3));
        CTableManipulator& m = *f.manipulator;
        f.source->cacheable = row.cacheable ? 1 : 0;
        // Switching the cache off drops it for good. Switching it on again makes no new one, so
        // getCache stays null and each row renders for itself.
        if (row.cacheOff) {
            m.setCacheEnabled(false);
            m.setCacheEnabled(true);
            EXPECT_EQ(m.getCache(), nullptr);
        }
        f.render(0);
        // The source changes behind the manipulator's back; only a cache hit hides that.
        f.source->samples() = harmonicWave(5);
        f.source->setBuffer(f.source->samples().data(), kN);
        // Another row with equal settings is used. It has never rendered, so it must produce a
        // spectrum, and a hit shows that entries are shared between rows.
        const float* spectrum = f.render(1);
        EXPECT_NEAR(magnitude(spectrum, row.expectedHarmonic), 0.5, 1e-5);
    }
}

TEST(CTableManipulator, ARowServedFromTheCacheMatchesAFreshRenderThroughADarkFilter)
{
    // A saw with harmonics up to the top bin, through a low-pass curve: every produced bin counts.
    std::vector<float> wave(kN, 0.0f);
    for (int k = 1; k <= 1024; ++k)
        for (int i = 0; i < kN; ++i)
            wave[size_t(i)] += static_cast<float>(std::sin(kTwoPi * k * i / kN) / k);
    Fixture cachedRows(wave);
    Fixture freshRows(wave);
    // Clearing cacheable makes this manipulator compute row 1 from the wave, while the other can
    // serve row 1 from what row 0 stored.
    freshRows.source->cacheable = 0;
    for (Fixture* f : {&cachedRows, &freshRows})
        for (int v = 0; v < 2; ++v)
            f->manipulator->setRowParam(v, CTableManipulator::kLPF, 0.4f);
    // Row 0 fills the cache and row 1 asks with the same settings, so the order of these two
    // renders matters.
    cachedRows.render(0);
    const float* fromCache = cachedRows.render(1);
    const float* fresh = freshRows.render(1);
    const int floats = 2 * CTableManipulator::kBins;
    // A byte comparison: a cached copy that drops bins, or differs in rounding or in the sign of a
    // zero, fails.
    EXPECT_EQ(std::memcmp(fromCache, fresh, sizeof(float) * floats), 0);
    // The filter acted: a high harmonic is quieter than the saw's own 1/k, a low one is not.
    EXPECT_LT(magnitude(fresh, 900), 0.5 / 900 * 0.5);
    EXPECT_NEAR(magnitude(fresh, 2), 0.25, 0.02);
    // Bins 0 to 1024 fill the first 2050 floats. What follows must be zero and not left over from
    // another use of the buffer.
    for (int i = 2 * 1025; i < floats; ++i)
        ASSERT_EQ(fromCache[i], 0.0f) << i;
}

TEST(CTableManipulator, FormantModeChangeRendersAgainDespiteTheCache)
{
    // Formant +0.5 in "FORMANT FADE" and -0.5019 in "FORMANT CUT" once shared a cache key.
    Fixture f(sawWave());
    CTableManipulator& m = *f.manipulator;
    m.setRowParam(0, CTableManipulator::kFormant, 0.5f);
    m.setRowParam(0, CTableManipulator::kFormantMode, 0.0f);
    // The value is copied out before the second render. If both settings gave one cache key, row 1
    // would receive row 0's spectrum and the two values would be equal.
    const float fade = static_cast<float>(magnitude(f.render(0), 7));
    m.setRowParam(1, CTableManipulator::kFormant, -0.5019f);
    m.setRowParam(1, CTableManipulator::kFormantMode, 1.0f);
    const float cut = static_cast<float>(magnitude(f.render(1), 7));
    EXPECT_GT(std::fabs(fade - cut), 1e-3f);
}

TEST(CTableManipulator, SourceWithoutSamplesGivesSilenceEvenWhenRateCrushed)
{
    for (int32_t mode : {TableWave::kCrushBits, TableWave::kCrushRate, TableWave::kCrushBoth}) {
        SCOPED_TRACE(mode);
        // An empty wave reaches the source as a null pointer and a count of 0. Each crusher mode
        // then has no sample to hold or to step through and must still write zeros.
        Fixture f(std::vector<float>{});
        f.manipulator->setRowParam(0, CTableManipulator::kCrusher, 0.4f);
        f.manipulator->setRowParam(0, CTableManipulator::kCrusherMode, float(mode));
        const float* spectrum = f.render(0);
        for (int i = 0; i < 2 * kN; ++i)
            ASSERT_EQ(spectrum[i], 0.0f) << i;
    }
}

TEST(CTableManipulator, TableFMAMChangesTheWaveOnlyWithAnAmount)
{
    Fixture f(harmonicWave(1));
    CTableManipulator& m = *f.manipulator;
    m.setTableFMAMEnabled(0, true);
    m.setTableFMShape(0, 0);
    m.setTableAMShape(0, 0);
    // Together with the rate argument 0 this gives a rate of 1, one modulation cycle per wave
    // cycle, so the result stays periodic and its energy falls on whole harmonics.
    m.setTableFMAMRate(0, 0.0f, 1);
    EXPECT_FLOAT_EQ(m.fmamRate[0], 1.0f);
    // Switched on but with both amounts at 0, the modulation must leave the sine alone. This is
    // the baseline for the two cases below.
    const float* plain = f.render(0);
    EXPECT_NEAR(magnitude(plain, 1), 0.5, 1e-5);
    EXPECT_LT(magnitude(plain, 2), 1e-5);

    m.setTableAMAmount(0, 1.0f);
    EXPECT_TRUE(m.isRowDirty(0));
    const float* am = f.render(0);
    // Full AM by a one-cycle unipolar sine moves energy into harmonics 0 and 2.
    EXPECT_GT(magnitude(am, 2), 0.05);

    // AM goes back to 0 first, so that the harmonics found next come from FM alone. FM takes
    // energy out of bin 1 and puts part of it into bin 2.
    m.setTableAMAmount(0, 0.0f);
    m.setTableFMAmount(0, 0.3f);
    const float* fm = f.render(0);
    EXPECT_GT(magnitude(fm, 2), 0.01);
    EXPECT_LT(magnitude(fm, 1), 0.5);
}

TEST(CTableManipulator, DeferredRowsAreNeutralUntilPreparedAndThenRenderAsEagerOnes)
{
    Fixture eager(sawWave());
    Fixture deferred(sawWave());
    // The argument asks for rows that are not yet prepared. The fixture's own manipulator is
    // thrown away here, so the source and the neutral settings are given again to match the eager
    // one.
    deferred.manipulator = std::make_unique<CTableManipulator>(true);
    deferred.manipulator->setSource(deferred.source.get());
    for (int v = 0; v < CTableManipulator::kRows; ++v) {
        deferred.manipulator->setRowParam(v, CTableManipulator::kLPF, 1.0f);
        deferred.manipulator->setRowParam(v, CTableManipulator::kSweep, 1.0f);
        deferred.manipulator->setVariationStrength(v, 0.0f);
    }
    CTableManipulator& m = *deferred.manipulator;
    EXPECT_TRUE(eager.manipulator->rowsPrepared());
    EXPECT_FALSE(m.rowsPrepared());

    // Before preparing: settings are kept, a render does nothing, reads are neutral and silent.
    EXPECT_NE(m.getRow(4).dirtyFlags, 0u);
    // A render before preparing has no buffers to fill. It must return without counting, so that
    // the row's first real render is number 1.
    m.renderRow(4);
    EXPECT_EQ(m.getRow(4).renderCount, 0);
    std::vector<float> gains(CTableManipulator::kBins, -1.0f);
    m.readRowSpectrum(4, gains.data());
    std::vector<float> eagerGains(CTableManipulator::kBins, -1.0f);
    eager.manipulator->readRowSpectrum(4, eagerGains.data());
    EXPECT_EQ(gains, eagerGains);
    const std::vector<float> silent = deferred.read(4, 1.0);
    EXPECT_TRUE(testsupport::isSilent(silent, 0.0f));
    EXPECT_EQ(silent, eager.read(4, 1.0)) << "an unrendered eager row reads silent too";

    // Prepared (twice: the second call changes nothing), the row renders bit for bit as an
    // eager manipulator's.
    m.prepareRows();
    m.prepareRows();
    EXPECT_TRUE(m.rowsPrepared());
    // The same settings on both sides and the same row, so any difference in the waves comes from
    // when the rows were prepared. Ratio 3 also takes the read through a reduced band.
    deferred.render(4);
    eager.render(4);
    EXPECT_EQ(m.getRow(4).renderCount, 1);
    EXPECT_EQ(deferred.read(4, 3.0), eager.read(4, 3.0));
}

TEST(CTableManipulator, OnlyRenderedRowsReadTheirCurvesAndLaterFirstRendersMatchAFreshManipulator)
{
    Fixture f(sawWave());
    CTableManipulator& m = *f.manipulator;
    // Rows 2 and 5 get the same closed filter, but only row 2 renders. This separates storing a
    // setting from building its curve.
    m.setRowParam(2, CTableManipulator::kLPF, 0.3f);
    m.setRowParam(5, CTableManipulator::kLPF, 0.3f);
    f.render(2);
    std::vector<float> filtered(CTableManipulator::kBins, -1.0f);
    m.readRowSpectrum(2, filtered.data());
    // The low-pass passes DC at full gain and falls well below one half further up, so both ends
    // of the curve are seen.
    EXPECT_EQ(filtered[0], 1.0f);
    EXPECT_LT(*std::min_element(filtered.begin(), filtered.end()), 0.5f) << "the closed filter shows";
    std::vector<float> unrendered(CTableManipulator::kBins, -1.0f);
    m.readRowSpectrum(5, unrendered.data());
    EXPECT_EQ(unrendered, std::vector<float>(CTableManipulator::kBins, 1.0f)) << "a row never rendered is neutral";

    // The reset also makes row 2 read neutral again, although its filter setting has not changed.
    // Its curve comes back with its next render.
    m.resetSpectra();
    m.readRowSpectrum(2, filtered.data());
    EXPECT_EQ(filtered, std::vector<float>(CTableManipulator::kBins, 1.0f));

    // A first render after the reset and another row's renders is the fresh manipulator's.
    Fixture fresh(sawWave());
    fresh.manipulator->setRowParam(5, CTableManipulator::kLPF, 0.3f);
    // Row 5 has its filter from before the reset, and this is its first render. Neither the reset
    // nor row 2's earlier curve may show in what it gives.
    f.render(5);
    fresh.render(5);
    EXPECT_EQ(f.read(5, 2.0), fresh.read(5, 2.0));
    m.readRowSpectrum(5, filtered.data());
    std::vector<float> freshGains(CTableManipulator::kBins, -1.0f);
    fresh.manipulator->readRowSpectrum(5, freshGains.data());
    EXPECT_EQ(filtered, freshGains);
}

TEST(CTableManipulator, SpectrumBuffersStayZeroAboveTheTransformsBins)
{
    Fixture f(sawWave());
    CTableManipulator& m = *f.manipulator;
    // Both buffers of the row, each rendered with a gain above 1 on every bin.
    std::vector<float> loud(CTableManipulator::kBins, 2.0f);
    m.writeSpectrum(loud.data());
    for (int pass = 0; pass < 2; ++pass) {
        const float* spectrum = f.render(1);
        // Swapping makes the rendered buffer live, so the second pass checks the other one. The
        // pointer taken before the swap still refers to the spectrum just rendered.
        m.swapRowBuffers(1);
        EXPECT_NEAR(magnitude(spectrum, 1), 2.0 * 0.5, 1e-4) << pass;
        // The transform fills 2050 floats and the buffer has room for more bins. With a gain of 2
        // everywhere, a stray value above the transform would be amplified and so easy to see.
        for (int i = kN + 2; i < 2 * CTableManipulator::kBins; ++i)
            ASSERT_EQ(spectrum[i], 0.0f) << pass << " float " << i;
    }
}

// Rows whose curves are all 1 read one shared neutral curve: rendering them writes none of
// their curve pages, and a row whose settings shape its curves writes its own.
TEST(CTableManipulator, RowsWithNeutralCurvesWriteNoCurvePages)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    Fixture f(sawWave());
    CTableManipulator& m = *f.manipulator;
    // Row 7 has only a filter and row 9 only variation. Rows 3 and 4 stay neutral as the reference
    // for sharing.
    m.setRowParam(7, CTableManipulator::kLPF, 0.3f);
    m.setVariationStrength(9, 0.5f);
    // Counts the pages that one render of the row dirties. The watched range starts at gainStorage
    // and is as long as all three arrays, so it relies on them lying one after another in the
    // row's buffers.
    auto curvePagesWrittenBy = [&](int v) {
        ManipulatorRowBuffers* buffers = m.getRow(v).buffers;
        // The counter starts before the render and is read right after it, so writes made while
        // the settings were changed are not counted.
        testsupport::PageWriteCounter counter;
        counter.watch(buffers->gainStorage,
                      sizeof(buffers->gainStorage) + sizeof(buffers->variationStorage) +
                          sizeof(buffers->filterStorage));
        f.render(v);
        return counter.pagesWritten();
    };
    EXPECT_EQ(curvePagesWrittenBy(3), 0);
    // Row 4 has not rendered at all, yet it already points at the same gains as row 3, which has.
    EXPECT_EQ(m.getRow(3).gainPairs, m.getRow(4).gainPairs) << "two neutral rows share their gains";
    // Without the filter sweep the low-pass scales the spectrum, not the gains.
    EXPECT_GE(curvePagesWrittenBy(7), 1) << "the low-pass writes its filter curve";
    // The filter alone moves to the row's own storage while the gains stay shared: each curve is
    // decided on its own.
    EXPECT_NE(m.getRow(7).filterCurve, m.getRow(3).filterCurve);
    EXPECT_EQ(m.getRow(7).gainPairs, m.getRow(3).gainPairs);
    EXPECT_GT(curvePagesWrittenBy(9), 4) << "the variation writes its curve and the gains";
    EXPECT_NE(m.getRow(9).gainPairs, m.getRow(3).gainPairs);
}

// A row's curves move between the shared neutral curve and its own storage as its settings
// change; what it reads and renders is each time what a fresh row with those settings gives.
TEST(CTableManipulator, CurvesMovingBetweenSharedAndOwnStorageRenderAsFreshRows)
{
    struct Step {
        float lpf;
        float strength;
        float sweep;
    };
    // The steps go from filter only to neutral, to variation only, to neutral again, to variation
    // with another sweep, and end with filter and variation together. Each return to neutral must
    // drop the curve built before it.
    const Step steps[] = {{0.3f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {1.0f, 0.6f, 1.0f},
                          {1.0f, 0.0f, 1.0f}, {1.0f, 0.6f, 0.5f}, {0.5f, 0.4f, 1.0f}};
    // This fixture lives through all steps and carries state from one to the next. The fresh one
    // is made anew in each step and knows only the current settings.
    Fixture moving(sawWave());
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "lpf " << step.lpf << " strength " << step.strength << " sweep "
                                        << step.sweep);
        Fixture fresh(sawWave());
        for (Fixture* f : {&moving, &fresh}) {
            f->manipulator->setRowParam(6, CTableManipulator::kLPF, step.lpf);
            f->manipulator->setRowParam(6, CTableManipulator::kSweep, step.sweep);
            f->manipulator->setVariationStrength(6, step.strength);
            f->render(6);
        }
        std::vector<float> gains(CTableManipulator::kBins, -1.0f);
        // The two buffers start with different fillers, so a bin that neither read writes compares
        // -1 with -2 and fails.
        std::vector<float> freshGains(CTableManipulator::kBins, -2.0f);
        moving.manipulator->readRowSpectrum(6, gains.data());
        fresh.manipulator->readRowSpectrum(6, freshGains.data());
        ASSERT_EQ(gains, freshGains);
        // The variation leaves the bins from 1024 at 1, also in a row that held neutral curves.
        if (step.sweep == 1.0f && step.lpf == 1.0f) {
            for (int bin = 1024; bin < CTableManipulator::kBins; ++bin)
                ASSERT_EQ(gains[size_t(bin)], 1.0f) << bin;
        }
        ASSERT_EQ(moving.read(6, 1.5), fresh.read(6, 1.5));
    }
}

// Rows that render the same spectrum share one stored copy and leave their own buffers unwritten;
// a row whose table changes while the others sound gets its own spectrum and the others keep
// theirs. Beyond the store's places rows write their own buffers. Every row's waves are those of
// a manipulator that rendered only that row.
TEST(CTableManipulator, RowsRenderingOneSpectrumShareItAndAChangedRowGetsItsOwn)
{
    Fixture f(sawWave());
    // The reference: a manipulator of its own that renders a single row, so it has no other row to
    // share with.
    const auto alone = [](float lowPass, double ratio) {
        Fixture single(sawWave());
        single.manipulator->setRowParam(0, CTableManipulator::kLPF, lowPass);
        single.render(0);
        return single.read(0, ratio);
    };
    // Both of the row's own spectrum buffers still hold only zeros, which shows that the render
    // went to the shared store.
    const auto ownBuffersUnwritten = [&f](int v) {
        const ManipulatorRowBuffers& own = *f.manipulator->getRow(v).buffers;
        return std::all_of(own.spectrumA, own.spectrumA + 2 * ManipulatorRow::kBufferRoom, [](float x) { return x == 0.0f; }) &&
               std::all_of(own.spectrumB, own.spectrumB + 2 * ManipulatorRow::kBufferRoom, [](float x) { return x == 0.0f; });
    };
    for (int v = 0; v < 3; ++v)
        f.render(v);
    std::vector<std::vector<float>> before;
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        // The read comes before the pointer comparison because it is the read that makes the row's
        // spectrum live. Row 0 goes first, so its live pointer is settled when rows 1 and 2 are
        // compared with it.
        before.push_back(f.read(v, 3.0));
        EXPECT_EQ(f.manipulator->getRow(v).liveSpectrum, f.manipulator->getRow(0).liveSpectrum);
        EXPECT_TRUE(ownBuffersUnwritten(v));
    }
    EXPECT_EQ(before[0], alone(1.0f, 3.0));

    // Only row 1 changes. Its new spectrum may not be written over the copy that rows 0 and 2
    // still read.
    f.manipulator->setRowParam(1, CTableManipulator::kLPF, 0.3f);
    f.render(1);
    const std::vector<float> darker = f.read(1, 3.0);
    EXPECT_EQ(darker, alone(0.3f, 3.0));
    EXPECT_NE(darker, before[1]);
    for (int v : {0, 2})
        EXPECT_EQ(f.read(v, 3.0), before[size_t(v)]) << v;

    // Six more tables than the rows so far: four places in all, then the rows' own buffers.
    for (int v = 3; v < 9; ++v) {
        // Low-pass values run from 0.1 for row 3 to 0.6 for row 8, so the rows ask for more
        // different spectra than the store has places.
        f.manipulator->setRowParam(v, CTableManipulator::kLPF, 0.1f * float(v - 2));
        f.render(v);
    }
    // Row 8 is the last to render and finds no place left, so it must have written its own buffer.
    EXPECT_FALSE(ownBuffersUnwritten(8));
    // Where a spectrum is stored may not be heard: rows in the store and rows in their own buffers
    // both match the reference exactly.
    for (int v = 3; v < 9; ++v)
        EXPECT_EQ(f.read(v, 5.0), alone(0.1f * float(v - 2), 5.0)) << v;
    EXPECT_EQ(f.read(0, 3.0), before[0]);
}
