#include "libFX/libFXWaveShaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "EffectBlockTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

using libFX::libFXWaveShaper;
using libFX::WaveShaperTable;

namespace {

constexpr double kRate = 44100.0;

// In blocks of 512 frames, the block's maximum after construction.
std::vector<float> render(libFXWaveShaper& block, const std::vector<float>& mono)
{
    fxblocktest::StereoSignal in{mono, mono};
    return fxblocktest::processInBlocks(block, in).left;
}

// As the waveshaper effect sets it up: symmetric halves, then the tables of its curves.
void prepare(libFXWaveShaper& block, int oversampling = 0)
{
    block.setParameter(libFXWaveShaper::kSymmetric, 1.0f);
    block.setParameter(libFXWaveShaper::kOversampling, float(oversampling));
    block.rebuildTables();
}

// The filter stage of a block whose filter is at 0: the 22 kHz low-pass, then the 20 Hz high-pass.
std::vector<float> throughDefaultFilters(std::vector<float> signal)
{
    CCachedCrossoverFilter low(8);
    low.setFrequency(22050.0);
    CCachedCrossoverFilter high(8);
    high.setType(CCachedCrossoverFilter::kHighpass);
    high.setFrequency(20.0);
    low.process(signal.data(), signal.data(), unsigned(signal.size()));
    high.process(signal.data(), signal.data(), unsigned(signal.size()));
    return signal;
}

const WaveShaperTable& frontTable(const libFXWaveShaper& block, bool positive = true)
{
    return *(positive ? block.getPositiveHalf() : block.getNegativeHalf()).table.load();
}

void setPoints(libFX::CFixedTimeNPoint& curve, float startLevel, std::initializer_list<std::pair<double, float>> points)
{
    curve.clearPoints();
    for (const auto& [time, level] : points) {
        libFX::NPoint point;
        point.timeMs = time;
        point.level = level;
        curve.insertPoint(-1, point);
    }
    curve.startLevel = startLevel;
    curve.updateAllPoints();
}

inline float warp(float s) { return 11.0f * s / (10.0f * s + 1.0f); }

}  // namespace

TEST(libFXWaveShaper, FreshTablesMapEverythingToZero)
{
    libFXWaveShaper block;
    EXPECT_EQ(block.getFactor(), 1);
    EXPECT_EQ(block.getNegativeUsed(), &block.getNegativeHalf());
    const auto out = render(block, testsupport::sine(1000.0, kRate, 1024, 0.5f));
    EXPECT_TRUE(testsupport::isSilent(out, 1e-12f));
}

TEST(libFXWaveShaper, IdentityCurveGivesInputTimesPreAndPostGain)
{
    struct Case {
        float pre;
        float post;
        float amplitude;
    };
    // The last row drives the input beyond full scale: it is clipped at +-1 before the post gain.
    const Case cases[] = {{1.0f, 1.0f, 0.9f}, {2.0f, 0.5f, 0.3f}, {0.2511886f, 3.981072f, 0.8f}, {3.0f, 0.5f, 0.7f}};
    for (const Case& c : cases) {
        libFXWaveShaper block;
        prepare(block);
        block.setParameter(libFXWaveShaper::kPreGain, c.pre);
        block.setParameter(libFXWaveShaper::kPostGain, c.post);
        const auto input = testsupport::noise(8192, 21, c.amplitude);
        std::vector<float> ideal(input.size());
        for (size_t i = 0; i < input.size(); ++i)
            ideal[i] = std::clamp(input[i] * c.pre, -1.0f, 1.0f) * c.post;
        // The filters are linear, so only the table's resolution is left (see the next test).
        EXPECT_LT(fxblocktest::maxDifference(render(block, input), throughDefaultFilters(ideal)), 4e-4f * c.post)
            << c.pre << " " << c.post;
    }
}

TEST(libFXWaveShaper, IdentityTableAgreesWithItsInputAcrossTheRange)
{
    libFXWaveShaper block;
    prepare(block);
    const WaveShaperTable& table = frontTable(block);
    EXPECT_EQ(table.entries[0], 0.0f);
    float worst = 0.0f;
    for (int i = 0; i <= 1000; ++i) {
        const float m = float(i) / 1000.0f;
        worst = std::max(worst, std::fabs(libFXWaveShaper::lookup(table, m) - m));
    }
    // The output axis is warped by h / (11 - 10 h), whose slope grows from 1/11 to 11: near full
    // scale one step of the rendered curve (1/32,000) becomes 11, about 3.4e-4.
    EXPECT_LT(worst, 4e-4f);
    EXPECT_EQ(libFXWaveShaper::lookup(table, 1.5f), 1.0f);
}

TEST(libFXWaveShaper, BelowTheNoiseFloorSamplesPassUnchanged)
{
    libFXWaveShaper block;
    block.setParameter(libFXWaveShaper::kNoisePositive, 0.001f);
    prepare(block);
    block.invertCurve(0);  // a curve that maps small inputs near full scale
    const WaveShaperTable& table = frontTable(block);
    EXPECT_EQ(table.floor, 0.001f);
    EXPECT_GT(libFXWaveShaper::lookup(table, 0.0011f), 0.85f);

    const std::vector<float> quiet(2048, 0.0009f);
    const std::vector<float> passed = throughDefaultFilters(quiet);
    EXPECT_LT(fxblocktest::maxDifference(render(block, quiet), passed), 1e-7f);
    std::vector<float> negative(2048, -0.0009f);
    block.reset();
    EXPECT_LT(fxblocktest::maxDifference(render(block, negative), throughDefaultFilters(negative)), 1e-7f);
}

TEST(libFXWaveShaper, TablesAreReadAgainstTheFloorTheyWereRenderedWith)
{
    libFXWaveShaper block;
    block.setParameter(libFXWaveShaper::kNoisePositive, 0.01f);
    prepare(block);
    block.invertCurve(0);
    // Lowering the floor without a rebuild: entries below the old floor were never written, so
    // an input between the two floors still passes as it did.
    block.setParameter(libFXWaveShaper::kNoisePositive, 0.0f);
    const std::vector<float> input(1024, 0.005f);
    EXPECT_LT(fxblocktest::maxDifference(render(block, input), throughDefaultFilters(input)), 1e-7f);
    // After the rebuild the new floor holds and the curve takes over.
    block.rebuildTables();
    EXPECT_EQ(frontTable(block).floor, 0.0f);
    EXPECT_GT(libFXWaveShaper::lookup(frontTable(block), 0.005f), 0.5f);
    block.reset();
    EXPECT_GT(render(block, input)[10], 0.5f);
}

TEST(libFXWaveShaper, SymmetricHalvesNegateExactly)
{
    libFXWaveShaper block;
    libFXWaveShaper mirror;
    for (libFXWaveShaper* b : {&block, &mirror}) {
        setPoints(b->curves[0], 0.1f, {{300.0, 0.8f}, {700.0, 0.6f}});
        b->setParameter(libFXWaveShaper::kSmoothPositive, 0.4f);
        b->setParameter(libFXWaveShaper::kPreGain, 1.7f);
        prepare(*b);
    }
    EXPECT_EQ(block.getNegativeUsed(), &block.getPositiveHalf());
    const auto input = testsupport::noise(4096, 12, 0.9f);
    std::vector<float> negated(input.size());
    for (size_t i = 0; i < input.size(); ++i)
        negated[i] = -input[i];
    const auto out = render(block, input);
    const auto outNegated = render(mirror, negated);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(outNegated[i], -out[i]) << i;
}

TEST(libFXWaveShaper, AsymmetricHalvesUseTheirOwnCurves)
{
    libFXWaveShaper block;
    block.setParameter(libFXWaveShaper::kSymmetric, 0.0f);
    setPoints(block.curves[1], 0.0f, {{1000.0, 0.5f}});  // the negative half only reaches half way
    block.rebuildTables();
    const WaveShaperTable& negative = frontTable(block, false);
    EXPECT_NEAR(libFXWaveShaper::lookup(frontTable(block), 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(libFXWaveShaper::lookup(negative, 1.0f), 1.0f - warp(0.5f), 1e-4f);

    // Copying the positive curve over the negative one makes the halves agree again.
    block.copyCurve(0);
    EXPECT_EQ(block.curves[1].numPoints, 1);
    EXPECT_NEAR(libFXWaveShaper::lookup(frontTable(block, false), 0.7f), 0.7f, 2e-4f);
}

TEST(libFXWaveShaper, ShortCurvesHoldTheirLastLevel)
{
    libFXWaveShaper block;
    setPoints(block.curves[0], 0.0f, {{500.0, 0.5f}});
    prepare(block);
    libFXWaveShaper held;
    setPoints(held.curves[0], 0.0f, {{500.0, 0.5f}, {500.0, 0.5f}});
    prepare(held);
    const WaveShaperTable& table = frontTable(block);
    for (int j = 0; j < WaveShaperTable::kEntries; ++j)
        ASSERT_GE(table.entries[j], 0.0f) << j;
    for (float m : {0.2f, 0.6f, 0.9f, 1.0f})
        EXPECT_NEAR(libFXWaveShaper::lookup(table, m), libFXWaveShaper::lookup(frontTable(held), m), 2e-4f) << m;
    EXPECT_NEAR(libFXWaveShaper::lookup(table, 1.0f), 1.0f - warp(0.5f), 1e-4f);
}

TEST(libFXWaveShaper, SmoothingRoundsTheCorners)
{
    auto cornerValue = [](float smooth) {
        libFXWaveShaper block;
        setPoints(block.curves[0], 0.0f, {{500.0, 1.0f}, {500.0, 1.0f}});
        block.setParameter(libFXWaveShaper::kSmoothPositive, smooth);
        prepare(block);
        // The drawn corner at x = 0.5 sits at the input magnitude whose warp is 0.5.
        return libFXWaveShaper::lookup(frontTable(block), 0.5f / (11.0f - 5.0f));
    };
    const float sharp = cornerValue(0.0f);
    const float round = cornerValue(1.0f);
    EXPECT_NEAR(sharp, 1.0f, 2e-3f);
    EXPECT_LT(round, sharp - 0.05f);
}

// A smoothing or noise floor change renders the tables again, on the audio thread when the host
// automates it there: after an edit of the curves the renderer has its room for them already,
// at any smoothing, and the tables come out as a rebuild makes them.
TEST(libFXWaveShaper, SmoothingChangedAfterACurveEditRendersWithoutAllocating)
{
    // A zigzag of twenty points: more than the construction's curve leaves room for.
    auto drawn = [](libFXWaveShaper& block) {
        for (libFX::CFixedTimeNPoint& curve : block.curves) {
            curve.clearPoints();
            for (int32_t i = 0; i < 20; ++i) {
                libFX::NPoint point;
                point.timeMs = 50.0;
                point.level = (i % 2 ? 0.3f : 0.7f) + 0.01f * float(i);
                curve.insertPoint(-1, point);
            }
            curve.updateAllPoints();
        }
        block.setParameter(libFXWaveShaper::kSymmetric, 0.0f);
    };
    libFXWaveShaper automated;
    drawn(automated);
    automated.rebuildTables();
    libFXWaveShaper reference;
    drawn(reference);
    long allocations = 0;
    for (float smooth : {1.0f, 0.3f, 0.05f}) {
        SCOPED_TRACE(smooth);
        {
            testsupport::AllocationCounter counter(testsupport::AllocationCounter::Threads::kThisOne);
            automated.setParameter(libFXWaveShaper::kSmoothPositive, smooth);
            automated.setParameter(libFXWaveShaper::kSmoothNegative, smooth);
            automated.renderTables();
            allocations += counter.count();
        }
        reference.setParameter(libFXWaveShaper::kSmoothPositive, smooth);
        reference.setParameter(libFXWaveShaper::kSmoothNegative, smooth);
        reference.rebuildTables();
        std::vector<float> ramp(2048);
        for (size_t n = 0; n < ramp.size(); ++n)
            ramp[n] = -1.0f + 2.0f * float(n) / float(ramp.size() - 1);
        EXPECT_EQ(render(automated, ramp), render(reference, ramp));
    }
    EXPECT_EQ(allocations, 0);
}

TEST(libFXWaveShaper, InvertTwiceAndResetRestoreTheCurve)
{
    libFXWaveShaper block;
    setPoints(block.curves[0], 0.2f, {{250.0, 0.9f}, {750.0, 0.4f}});
    prepare(block);
    const std::vector<float> before(frontTable(block).entries, frontTable(block).entries + WaveShaperTable::kEntries);
    block.invertCurve(0);
    EXPECT_NEAR(block.curves[0].getPoint(0)->level, 0.1f, 1e-6f);
    EXPECT_NEAR(block.curves[0].startLevel, 0.8f, 1e-6f);
    block.invertCurve(0);
    const WaveShaperTable& after = frontTable(block);
    for (int j = 0; j < WaveShaperTable::kEntries; j += 37)
        ASSERT_NEAR(after.entries[j], before[size_t(j)], 1e-6f) << j;

    block.resetCurve(0);
    EXPECT_EQ(block.curves[0].numPoints, 1);
    EXPECT_EQ(block.curves[0].startLevel, 0.0f);
    EXPECT_NEAR(libFXWaveShaper::lookup(frontTable(block), 0.3f), 0.3f, 2e-4f);
    block.invertCurve(2);  // ignored
    EXPECT_NEAR(libFXWaveShaper::lookup(frontTable(block), 0.3f), 0.3f, 2e-4f);
}

TEST(libFXWaveShaper, SmoothAndNoiseFloorLinks)
{
    libFXWaveShaper block;
    block.setParameter(libFXWaveShaper::kSmoothPositive, 0.3f);
    block.setParameter(libFXWaveShaper::kSmoothNegative, 0.6f);
    block.setParameter(libFXWaveShaper::kLinkSmooth, 1.0f);
    EXPECT_EQ(block.getNegativeHalf().smooth, 0.3f);
    block.setParameter(libFXWaveShaper::kSmoothNegative, 0.8f);
    EXPECT_EQ(block.getPositiveHalf().smooth, 0.8f);
    EXPECT_EQ(block.getNegativeHalf().storedSmooth, 0.8f);
    block.setParameter(libFXWaveShaper::kLinkSmooth, 0.0f);
    EXPECT_EQ(block.getNegativeHalf().smooth, 0.8f);

    block.setParameter(libFXWaveShaper::kNoiseNegative, 0.01f);
    block.setParameter(libFXWaveShaper::kLinkNoiseFloor, 1.0f);
    block.setParameter(libFXWaveShaper::kNoisePositive, 0.05f);
    EXPECT_EQ(block.getNegativeHalf().noiseFloor, 0.05f);
    EXPECT_EQ(block.getPositiveHalf().storedNoiseFloor, 0.0f);  // linked changes are not stored
    block.setParameter(libFXWaveShaper::kLinkNoiseFloor, 0.0f);
    EXPECT_EQ(block.getNegativeHalf().noiseFloor, 0.01f);
    EXPECT_EQ(block.getPositiveHalf().noiseFloor, 0.05f);
}

TEST(libFXWaveShaper, FilterSweepsAndTheirTargets)
{
    struct Case {
        float value;
        float highPass;
        float lowPass;
    };
    const Case cases[] = {{0.0f, 20.0f, 22050.0f},
                          {-1.0f, 20.0f, 20.0f},
                          {1.0f, 22050.0f, 22050.0f},
                          {0.5f, 20.0f + 22030.0f * (1.0f - 15.5f / 16.0f), 22050.0f}};
    for (const Case& c : cases) {
        libFXWaveShaper block;
        block.setParameter(libFXWaveShaper::kFilter, c.value);
        EXPECT_NEAR(block.getHighPassTarget(), c.highPass, 0.01f) << c.value;
        EXPECT_NEAR(block.getLowPassTarget(), c.lowPass, 0.01f) << c.value;
    }

    // Filter 0: only the 20 Hz high-pass acts (10 Hz falls by about 25 dB, 1 kHz passes).
    libFXWaveShaper open;
    prepare(open);
    auto gain = [](libFXWaveShaper& block, double f) {
        const auto out = render(block, testsupport::sine(f, kRate, 16384, 0.5f));
        return fxblocktest::amplitudeAt(out, 8192, 8192, f, kRate) / 0.5;
    };
    EXPECT_NEAR(gain(open, 1000.0), 1.0, 1e-3);
    EXPECT_NEAR(fxblocktest::toDb(gain(open, 10.0)), -24.6, 0.3);

    // Fully down, after the glide has been skipped by a reset, the low-pass at 20 Hz removes 1 kHz.
    libFXWaveShaper closed;
    prepare(closed);
    closed.setParameter(libFXWaveShaper::kFilter, -1.0f);
    closed.reset();
    EXPECT_LT(gain(closed, 1000.0), 1e-4);
}

TEST(libFXWaveShaper, FilterGlidesOncePerMillisecond)
{
    libFXWaveShaper block;
    prepare(block);
    block.setParameter(libFXWaveShaper::kFilter, -1.0f);
    // The first frame steps at once (the counter starts full), then every 44 frames.
    render(block, std::vector<float>(1, 0.0f));
    EXPECT_NEAR(block.getLowPassCurrent(), 22050.0f - 0.0185f * 22030.0f, 0.01f);
    render(block, std::vector<float>(44, 0.0f));
    EXPECT_NEAR(block.getLowPassCurrent(), 20.0f + 22030.0f * 0.9815f * 0.9815f, 0.1f);
    // Within 1 Hz after about 540 ms.
    render(block, std::vector<float>(44100 * 6 / 10, 0.0f));
    EXPECT_NEAR(block.getLowPassCurrent(), 20.0f, 1.0f);
}

TEST(libFXWaveShaper, DryPathPassesTheMatchingAllpasses)
{
    libFXWaveShaper block;
    prepare(block);
    block.setParameter(libFXWaveShaper::kMix, 0.0f);
    // Mix 0 is the dry copy through the filters' all-passes: full level even at 10 Hz, where the
    // wet high-pass would take 25 dB off, but no longer the raw input.
    const auto input = testsupport::sine(10.0, kRate, 44100, 0.5f);
    const auto out = render(block, input);
    EXPECT_NEAR(fxblocktest::amplitudeAt(out, 22050, 22050, 10.0, kRate), 0.5, 0.005);
    EXPECT_GT(fxblocktest::maxDifference(out, input), 0.05f);

    // With an identity curve wet and dry agree where the filters pass: mix changes nothing there.
    libFXWaveShaper half;
    prepare(half);
    half.setParameter(libFXWaveShaper::kMix, 0.5f);
    libFXWaveShaper full;
    prepare(full);
    const auto tone = testsupport::sine(2000.0, kRate, 8192, 0.5f);
    const auto a = render(half, tone);
    const auto b = render(full, tone);
    EXPECT_LT(fxblocktest::maxDifference(std::vector<float>(a.begin() + 4096, a.end()),
                                         std::vector<float>(b.begin() + 4096, b.end())),
              1e-3f);
}

TEST(libFXWaveShaper, FilterBeforeTheShaper)
{
    // Before a hard-limiting curve, the high-pass takes the lows away before they can clip.
    libFXWaveShaper block;
    setPoints(block.curves[0], 0.0f, {{100.0, 1.0f}, {900.0, 1.0f}});
    prepare(block);
    block.setParameter(libFXWaveShaper::kFilter, 0.9f);
    block.setParameter(libFXWaveShaper::kFilterPosition, 1.0f);
    block.reset();
    const auto out = render(block, testsupport::sine(50.0, kRate, 8192, 0.5f));
    EXPECT_LT(testsupport::rms(out, 4096), 0.05);
}

TEST(libFXWaveShaper, OversamplingSelections)
{
    struct Case {
        float value;
        int selection;
        int factor;
    };
    const Case cases[] = {{0.0f, 0, 1},  {0.96f, 1, 2}, {2.0f, 2, 4}, {3.0f, 3, 8},
                          {4.0f, 4, 16}, {5.0f, 5, 1},  {-3.0f, 0, 1}};
    for (const Case& c : cases) {
        libFXWaveShaper block;
        block.setParameter(libFXWaveShaper::kOversampling, c.value);
        EXPECT_EQ(block.getOversampling(), c.selection) << c.value;
        EXPECT_EQ(block.getFactor(), c.factor) << c.value;
    }
    // Selection 5 runs the converter path at factor 1, which copies: same output as selection 0.
    libFXWaveShaper direct;
    prepare(direct, 0);
    libFXWaveShaper converted;
    prepare(converted, 5);
    const auto input = testsupport::noise(2048, 4, 0.8f);
    EXPECT_EQ(render(converted, input), render(direct, input));
}

TEST(libFXWaveShaper, OversamplingKeepsASineCleanBelowNyquist)
{
    for (int selection = 1; selection <= 4; ++selection) {
        for (double f : {1000.0, 5000.0, 15000.0}) {
            libFXWaveShaper block;
            prepare(block, selection);
            const auto out = render(block, testsupport::sine(f, kRate, 16384, 0.5f));
            const std::vector<float> settled(out.begin() + 8192, out.end());
            // The converter pair's gain of 0.95; near the top of the band its resonant way-out
            // low-pass and the cubic kernels' roll-off bend it.
            const double amplitude = fxblocktest::amplitudeAt(settled, 0, settled.size(), f, kRate);
            EXPECT_NEAR(amplitude, 0.95 * 0.5, 0.95 * 0.5 * (f < 6000.0 ? 0.04 : 0.25)) << selection << " " << f;
            // What is left besides the sine: the identity table's resolution, images, aliases.
            EXPECT_LT(fxblocktest::residualDb(settled, 0, settled.size(), f, kRate), -75.0) << selection << " " << f;
        }
    }
}

TEST(libFXWaveShaper, OversamplingLowersTheAliasesOfAHardCurve)
{
    // A curve that jumps to full scale almost at once: a 5 kHz sine comes out nearly square. Its
    // 7th harmonic folds to 9.1 kHz at the block's rate; oversampled, it is cut before it folds.
    auto aliasDb = [](int selection) {
        libFXWaveShaper block;
        setPoints(block.curves[0], 0.0f, {{20.0, 1.0f}, {980.0, 1.0f}});
        prepare(block, selection);
        const auto out = render(block, testsupport::sine(5000.0, kRate, 16384, 0.9f));
        const std::vector<float> settled(out.begin() + 8192, out.end());
        return fxblocktest::toDb(fxblocktest::amplitudeAt(settled, 0, settled.size(), 9100.0, kRate) /
                                 fxblocktest::amplitudeAt(settled, 0, settled.size(), 5000.0, kRate));
    };
    const double plain = aliasDb(0);
    EXPECT_GT(plain, -30.0);
    EXPECT_LT(aliasDb(3), plain - 6.0);
}

TEST(libFXWaveShaper, ModeFlagPassesAndSilenceEndsTheTail)
{
    libFXWaveShaper block;
    prepare(block);
    block.setTailLength(16);
    render(block, std::vector<float>(8, 0.5f));
    EXPECT_TRUE(block.isTailRunning());
    // Silent input: the output (a decaying high-pass tail) is tracked until it is silent too.
    render(block, std::vector<float>(44100, 0.0f));
    EXPECT_FALSE(block.isTailRunning());

    block.setMode(1);
    const auto input = testsupport::noise(256, 3);
    EXPECT_EQ(render(block, input), input);
}

TEST(libFXWaveShaper, SampleRateAndBlockSizeRetuneEverything)
{
    libFXWaveShaper block;
    prepare(block, 1);
    block.setSampleRate(96000.0f);
    block.setMaxBlockSize(256);
    EXPECT_EQ(block.getFactor(), 2);
    EXPECT_EQ(block.curves[0].getSampleRate(), 96000.0f);
    const auto tone = testsupport::sine(1000.0, 96000.0, 16384, 0.5f);
    fxblocktest::StereoSignal in{tone, tone};
    const auto out = fxblocktest::processInBlocks(block, in, 256).left;
    EXPECT_NEAR(fxblocktest::amplitudeAt(out, 8192, 8192, 1000.0, 96000.0), 0.95 * 0.5, 0.01);
}
