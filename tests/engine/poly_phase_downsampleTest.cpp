#include "source/engine/dsp/poly_phase_downsample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/os/OsVirtualMemory.h"
#include "support/PageWriteCounter.h"
#include "support/TestSupport.h"

namespace {


bool allZeroBytes(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

constexpr double kPi = 3.14159265358979323846;
constexpr double kDownsampleRate = 44100.0;

// Six sub-samples per frame at positions n + k/6, reduced frame by frame.
std::vector<float> reduceSignal(VoiceDownsampler& downsampler, int frames, double (*signal)(double t, double f),
                                double frequency)
{
    std::vector<float> out(static_cast<size_t>(frames));
    float sub[6];
    for (int n = 0; n < frames; ++n) {
        for (int k = 0; k < 6; ++k)
            sub[k] = static_cast<float>(signal((n + k / 6.0) / kDownsampleRate, frequency));
        out[static_cast<size_t>(n)] = downsampler.reduceFrame(sub);
    }
    return out;
}

double sineAt(double t, double f) { return std::sin(2.0 * kPi * f * t); }

// Amplitude of the frequency component over the second half of the output (the first half lets
// the all-pass states settle), by correlation with the complex tone.
double levelDb(const std::vector<float>& out, double frequency)
{
    const size_t from = out.size() / 2;
    std::complex<double> sum = 0.0;
    for (size_t n = from; n < out.size(); ++n)
        sum += static_cast<double>(out[n]) *
               std::polar(1.0, -2.0 * kPi * frequency * static_cast<double>(n) / kDownsampleRate);
    return 20.0 * std::log10(2.0 * std::abs(sum) / static_cast<double>(out.size() - from));
}

}  // namespace

TEST(poly_phase_downsample, StagesRunTheSteepOrderFourSetFromZeroHistories)
{
    EXPECT_EQ(HalfBandStage::kCoefficientsA[0], 0.12073211751675449);
    EXPECT_EQ(HalfBandStage::kCoefficientsA[1], 0.6632020224193995);
    EXPECT_EQ(HalfBandStage::kCoefficientsB[0], 0.3903621872345006);
    EXPECT_EQ(HalfBandStage::kCoefficientsB[1], 0.890786832653497);
    // Built over garbage, every history and previous output is +0.0: all zero bytes.
    alignas(VoiceDownsampler) unsigned char storage[sizeof(VoiceDownsampler)];
    std::memset(storage, 0xA5, sizeof(storage));
    auto* downsampler = new (storage) VoiceDownsampler();
    EXPECT_TRUE(allZeroBytes(downsampler, sizeof(VoiceDownsampler)));
    downsampler->~VoiceDownsampler();
}

TEST(poly_phase_downsample, OnlyTheSteepOrderFourSetIsBuilt)
{
    HalfBandStage stage{};
    stage.halfBandStep(1.0);
    EXPECT_FALSE(createPolyphaseDownsampler(stage, 6, true));
    EXPECT_FALSE(createPolyphaseDownsampler(stage, 4, false));
    stage.halfBandStep(1.0);
    EXPECT_TRUE(createPolyphaseDownsampler(stage, 4, true));
    EXPECT_TRUE(allZeroBytes(&stage, sizeof(stage)));
}

// The voice pool keeps 5,600 decimators in fresh zeroed pages: building them and clearing the
// ones no note has stepped must leave those pages untouched.
TEST(poly_phase_downsample, BuildingAndClearingInZeroPagesCommitsNothing)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    constexpr int kCount = 4000;  // about 3.3 MB
    const size_t bytes = sizeof(VoiceDownsampler) * kCount;
    void* block = os::reserveZeroPages(bytes);
    ASSERT_NE(block, nullptr);
    auto* downsamplers = static_cast<VoiceDownsampler*>(block);
    long pagesWritten = 0;
    {
        testsupport::PageWriteCounter counter;
        counter.watch(block, bytes);
        for (int i = 0; i < kCount; ++i)
            new (&downsamplers[i]) VoiceDownsampler();
        for (int i = 0; i < kCount; ++i)
            downsamplers[i].clearHistories();
        pagesWritten = counter.pagesWritten();
    }
    EXPECT_LT(double(pagesWritten) * 4096 / 1e6, 0.5)
        << pagesWritten << " pages written; writing the built state would write about 3.3 MB";
    const float ones[6] = {1, 1, 1, 1, 1, 1};
    const float first = downsamplers[kCount / 2].reduceFrame(ones);
    EXPECT_NEAR(first, 0.2139, 5e-5);
    os::releaseZeroPages(block, bytes);
}

// A clear leaves alone a decimator that no step touched since the last one (every voice start
// clears its players' decimators, which only an oversampled render steps); one that a path step
// or a frame touched since is cleared again, each time.
TEST(poly_phase_downsample, EveryClearAfterAStepStartsOver)
{
    const float ones[6] = {1, 1, 1, 1, 1, 1};
    VoiceDownsampler fresh;
    const float firstStep = static_cast<float>(fresh.stepPath(3, 1.0));
    const float firstFrame = VoiceDownsampler().reduceFrame(ones);
    VoiceDownsampler used;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        used.clearHistories();
        EXPECT_TRUE(allZeroBytes(&used, sizeof(used)));
        if (round == 1) {
            EXPECT_EQ(used.reduceFrame(ones), firstFrame);
        } else {
            for (int n = 0; n < 10; ++n)
                used.stepPath(n % 6, 0.5);
            ASSERT_FALSE(allZeroBytes(&used, sizeof(used)));
            used.clearHistories();
            EXPECT_EQ(static_cast<float>(used.stepPath(3, 1.0)), firstStep);
        }
    }
}

TEST(poly_phase_downsample, FirstFrameOfDcStartsBelowOne)
{
    VoiceDownsampler downsampler;
    const float ones[6] = {1, 1, 1, 1, 1, 1};
    // Worked out by hand from the section recursion with zero states: 0.21389964...
    EXPECT_NEAR(downsampler.reduceFrame(ones), 0.2139, 5e-5);
}

TEST(poly_phase_downsample, ConstantInputSettlesOnItself)
{
    for (float c : {1.0f, -0.37f, 1e-3f}) {
        SCOPED_TRACE(c);
        VoiceDownsampler downsampler;
        const float sub[6] = {c, c, c, c, c, c};
        float out = 0.0f;
        for (int n = 0; n < 200; ++n)
            out = downsampler.reduceFrame(sub);
        // Each all-pass has unit gain at 0 Hz; the float output rounds within 1e-7 of c.
        EXPECT_NEAR(out, c, 1e-6);
    }
}

TEST(poly_phase_downsample, PassesOneKilohertzAndDampsTwentyKilohertz)
{
    struct Row {
        double frequency;
        double expectedDb;
    };
    // What the stages' arithmetic gives for a sine sampled at the six sub-positions: the
    // 1 kHz figure is flat within -0.013 dB, and at 20 kHz the half-band slope and the mean of
    // six sub-positions together take 5.464 dB off.
    const Row rows[] = {{1000.0, 0.0}, {20000.0, -5.46}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frequency);
        VoiceDownsampler downsampler;
        const std::vector<float> out = reduceSignal(downsampler, 4410, sineAt, row.frequency);
        EXPECT_NEAR(levelDb(out, row.frequency), row.expectedDb, 0.05);
    }
}

TEST(poly_phase_downsample, PathStepIsTheTwoHalfBandStepsOfItsStage)
{
    VoiceDownsampler downsampler;
    // A player stepping path 2's cascades by hand, A, B, A, B, takes (second A + first B) / 2.
    AllPassCascade a = downsampler.getStage(2).pathA;
    AllPassCascade b = downsampler.getStage(2).pathB;
    for (int n = 0; n < 50; ++n) {
        const double x = std::sin(0.3 * n);
        a.step(x, HalfBandStage::kCoefficientsA);
        const double b1 = b.step(x, HalfBandStage::kCoefficientsB);
        const double a2 = a.step(x, HalfBandStage::kCoefficientsA);
        const double b2 = b.step(x, HalfBandStage::kCoefficientsB);
        EXPECT_DOUBLE_EQ(downsampler.stepPath(2, x), (a2 + b1) * 0.5) << n;
        EXPECT_EQ(downsampler.getStage(2).previousOutput, b2);
    }
}

TEST(poly_phase_downsample, ClearingTheHistoriesStartsOver)
{
    VoiceDownsampler used;
    const float ones[6] = {1, 1, 1, 1, 1, 1};
    const float first = used.reduceFrame(ones);
    for (int n = 0; n < 20; ++n)
        used.reduceFrame(ones);
    used.clearHistories();
    EXPECT_TRUE(allZeroBytes(&used, sizeof(used)));
    EXPECT_EQ(used.reduceFrame(ones), first);
    // Negative zeros are histories too: a -0.0 left in place could turn a later +0.0 sum
    // into -0.0.
    const float negativeZeros[6] = {-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f};
    VoiceDownsampler signedZero;
    signedZero.reduceFrame(negativeZeros);
    ASSERT_FALSE(allZeroBytes(&signedZero, sizeof(signedZero)));
    signedZero.clearHistories();
    EXPECT_TRUE(allZeroBytes(&signedZero, sizeof(signedZero)));
}

TEST(poly_phase_downsample, ReduceFrameIsTheMeanOfTheSixPathSteps)
{
    VoiceDownsampler framed;
    VoiceDownsampler stepped;
    float sub[6];
    for (int n = 0; n < 40; ++n) {
        double sum = 0.0;
        for (int k = 0; k < 6; ++k) {
            sub[k] = static_cast<float>(std::cos(0.11 * n * (k + 1)));
            sum += stepped.stepPath(k, sub[k]);
        }
        EXPECT_EQ(framed.reduceFrame(sub), static_cast<float>(sum / 6.0)) << n;
    }
}
