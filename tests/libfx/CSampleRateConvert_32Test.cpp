/*
 * Tests a single CSampleRateConvert_32 kernel, above all processAdd, which adds converted frames
 * to what the output already holds. A kernel gets its rates, then its buffers, and is enabled
 * last; until then, or when the rates are equal, frames pass without conversion. Outputs are
 * filled with a known value beforehand, so the tests can tell adding from storing and see which
 * frames were left untouched. The last test ties processAdd to process, which overwrites and
 * applies a gain of 0.95.
 */
#include "libFX/CSampleRateConvert_32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/TestSupport.h"

using libFX::CSampleRateConvert_32;

namespace {

constexpr float kKernelEngineRate = 44100.0f;

// How the effects that run a fixed-rate engine size their converters.
int32_t engineBlockFor(float hostRate)
{
    // At 48 kHz this gives 940.8 + 1, truncated to 941, plus 10 = 951 engine frames for 1024 host
    // frames.
    return int32_t(44100.0f / hostRate * 1024.0f + 1.0f) + 10;
}

// A failed ASSERT_TRUE returns from this helper only, and gtest allows it here because the helper
// returns void.
void setUp(CSampleRateConvert_32& kernel, float inputRate, float outputRate, int32_t maxIn, int32_t maxOut)
{
    kernel.setInputRate(inputRate);
    kernel.setOutputRate(outputRate);
    ASSERT_TRUE(kernel.allocate(maxIn, maxOut));
    kernel.enable();
}

}  // namespace

TEST(CSampleRateConvert_32Add, RoundTripThroughTheEngineRateKeepsFrequencyAndLevelOnTopOfTheOutput)
{
    const float host = 48000.0f;
    const int32_t engineBlock = engineBlockFor(host);
    CSampleRateConvert_32 in, out;
    setUp(in, host, kKernelEngineRate, 1024, engineBlock);
    setUp(out, kKernelEngineRate, host, engineBlock, 1024);

    const int32_t block = 1024;
    const int32_t blocks = 24;
    const std::vector<float> sine = testsupport::sine(1000.0, host, size_t(block * blocks), 0.5f);
    std::vector<float> result(sine.size(), 0.25f);  // what the output held before
    std::vector<float> engine(static_cast<size_t>(engineBlock));
    for (int32_t b = 0; b < blocks; ++b) {
        // The count varies from block to block because 1024 x 44100 / 48000 = 940.8 is not whole.
        // It is passed on to processAdd as it is, so that both kernels stay in step.
        const int32_t count = in.processCount(sine.data() + b * block, engine.data(), block);
        ASSERT_TRUE(count == 940 || count == 941) << count;
        out.processAdd(engine.data(), count, result.data() + b * block, block);
    }
    // The first four blocks are left out so that the start-up of both kernels does not affect
    // frequency or level.
    std::vector<float> added(result.begin() + 4 * block, result.end());
    for (float& v : added)
        v -= 0.25f;
    EXPECT_NEAR(testsupport::zeroCrossingFrequency(added, host), 1000.0, 0.5);
    const double ratio = testsupport::rms(added) / testsupport::rms(sine, 4 * block);
    // The tolerance is tight enough to exclude the 0.95 gain of process, which would show up as
    // about -0.45 dB.
    EXPECT_NEAR(20.0 * std::log10(ratio), 0.0, 0.1);
}

TEST(CSampleRateConvert_32Add, WithoutConversionTheInputIsAddedUnchanged)
{
    const std::vector<float> input = testsupport::noise(300, 4);
    for (bool equalRates : {true, false}) {
        SCOPED_TRACE(equalRates);
        CSampleRateConvert_32 kernel;
        if (equalRates) {
            setUp(kernel, 48000.0f, 48000.0f, 512, 512);
        } else {
            // Rates differ, but nothing enabled the kernel yet.
            kernel.setInputRate(kKernelEngineRate);
            kernel.setOutputRate(48000.0f);
            ASSERT_TRUE(kernel.allocate(512, 512));
        }
        std::vector<float> output(300, 1.0f);
        kernel.processAdd(input.data(), 300, output.data(), 300);
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ(output[i], 1.0f + input[i]) << i;
        // The input holds only its own frames: a longer output count adds nothing past them.
        std::vector<float> longer(400, 0.0f);
        kernel.processAdd(input.data(), 300, longer.data(), 400);
        EXPECT_EQ(longer[299], input[299]);
        EXPECT_EQ(longer[300], 0.0f);
    }
}

TEST(CSampleRateConvert_32Add, TheRingLeadAddsNothingFirst)
{
    struct Case {
        float hostRate;
        int32_t margin;
    };
    for (const Case& c : {Case{48000.0f, 4}, Case{96000.0f, 8}}) {
        SCOPED_TRACE(c.hostRate);
        const int32_t engineBlock = engineBlockFor(c.hostRate);
        CSampleRateConvert_32 kernel;
        setUp(kernel, kKernelEngineRate, c.hostRate, engineBlock, 1024);
        EXPECT_EQ(kernel.getLead(), c.margin + 1);

        const std::vector<float> ones(size_t(engineBlock), 1.0f);
        std::vector<float> output(64, 0.5f);
        // Just enough input for 64 output frames, rounded up: 58.8 becomes 59 at 48 kHz, and 29.4
        // becomes 30 at 96 kHz.
        const int32_t count = int32_t(64 * kKernelEngineRate / c.hostRate) + 1;
        kernel.processAdd(ones.data(), count, output.data(), 64);
        // The lead's zeros, then the interpolator's first value, which sits on the silence
        // before the first block.
        for (int32_t i = 0; i <= c.margin + 1; ++i)
            EXPECT_EQ(output[size_t(i)], 0.5f) << i;
        EXPECT_NE(output[size_t(c.margin + 2)], 0.5f);
        EXPECT_NEAR(output.back(), 1.5f, 1e-3f);  // unit gain once the edge has passed
    }
}

TEST(CSampleRateConvert_32Add, CountsBeyondTheAllocatedSizesStayInsideTheBuffers)
{
    const int32_t engineBlock = engineBlockFor(48000.0f);
    CSampleRateConvert_32 kernel;
    setUp(kernel, kKernelEngineRate, 48000.0f, engineBlock, 1024);
    const int32_t ring = kernel.getRingCapacity();
    // The largest output block, a margin of 4 on both sides and 2 more frames: 1034 in total.
    EXPECT_EQ(ring, 1024 + 2 * 4 + 2);

    // More input than the history holds and more output than the ring holds.
    const std::vector<float> input(size_t(engineBlock * 3), 0.5f);
    std::vector<float> output(size_t(ring * 2), 2.0f);
    // Offers 2853 input frames against an allocated 951, and asks for 2068 output frames from a
    // ring of 1034. Output past the ring's capacity must keep its old value of 2.
    kernel.processAdd(input.data(), int32_t(input.size()), output.data(), int32_t(output.size()));
    for (size_t i = size_t(ring); i < output.size(); ++i)
        ASSERT_EQ(output[i], 2.0f) << i;
    EXPECT_TRUE(testsupport::allFinite(output));

    // It keeps working with ordinary calls afterwards.
    std::vector<float> next(1024, 0.0f);
    for (int b = 0; b < 4; ++b)
        kernel.processAdd(input.data(), 941, next.data(), 1024);
    EXPECT_TRUE(testsupport::allFinite(next));
}

TEST(CSampleRateConvert_32Add, TheKernelsOwnFormStillStoresAtItsGain)
{
    CSampleRateConvert_32 stored, added;
    setUp(stored, kKernelEngineRate, 48000.0f, 1024, 1024);
    setUp(added, kKernelEngineRate, 48000.0f, 1024, 1024);
    const std::vector<float> input = testsupport::sine(700.0, kKernelEngineRate, 941, 0.8f);
    // The first buffer starts at 3 to prove that process overwrites; the second starts at 0 so
    // that processAdd leaves the bare converted signal.
    std::vector<float> a(1024, 3.0f), b(1024, 0.0f);
    stored.process(input.data(), 941, a.data(), 1024);
    added.processAdd(input.data(), 941, b.data(), 1024);
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], float(double(b[i]) * 0.95), 1e-7f) << i;
}
