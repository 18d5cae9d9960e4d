#include "source/fx/CPartitionedConvolver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "support/ConvolutionTestSupport.h"
#include "support/TestSupport.h"

using testsupport::StereoSignal;

namespace {

constexpr int32_t kTailSize = 16384;
constexpr size_t kTailLatency = 16384;
constexpr double kTolerance = 1e-5;

StereoSignal noiseSignal(size_t frames, uint32_t seed)
{
    return {testsupport::noise(frames, seed), testsupport::noise(frames, seed + 1)};
}

std::unique_ptr<CPartitionedConvolver> makeEngine(int32_t fftSize, const StereoSignal& impulse)
{
    const float* channels[2] = {impulse.left.data(), impulse.right.data()};
    auto engine = std::make_unique<CPartitionedConvolver>(fftSize, channels, int32_t(impulse.left.size()), true);
    engine->setOutputGain(1.0f);
    return engine;
}

size_t threadCount()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

}  // namespace

// Calls of several periods make the audio side finish periods faster than a worker can wake: the
// result must not depend on how the worker keeps up.
TEST(CPartitionedConvolverWorker, DeferredPathWithWorkerMatchesDirectConvolution)
{
    // Noise at the start and across the first period end, silence between: cheap to check.
    StereoSignal input = noiseSignal(8300, 41);
    for (size_t i = 100; i < 8100; ++i)
        input.left[i] = input.right[i] = 0.0f;
    for (int32_t length : {1, 1024, 1025, 16384, 20000}) {
        SCOPED_TRACE(length);
        const StereoSignal impulse = noiseSignal(size_t(length), 200 + uint32_t(length));
        auto engine = makeEngine(kTailSize, impulse);
        EXPECT_TRUE(engine->usesWorker());
        EXPECT_FALSE(engine->hasWorkerThread()) << "started only by the first completed period";
        const size_t frames = kTailLatency + input.left.size() + size_t(length);
        const StereoSignal out = testsupport::renderConvolver(*engine, input, frames, false, {64, 9000, 8192, 1, 20000});
        EXPECT_TRUE(engine->hasWorkerThread());
        const std::vector<float> left = testsupport::delayed(
            testsupport::directConvolution(input.left, impulse.left, frames), kTailLatency);
        const std::vector<float> right = testsupport::delayed(
            testsupport::directConvolution(input.right, impulse.right, frames), kTailLatency);
        EXPECT_LT(testsupport::relativeError(out.left, left), kTolerance);
        EXPECT_LT(testsupport::relativeError(out.right, right), kTolerance);
    }
}

TEST(CPartitionedConvolverWorker, UnitImpulseReturnsOneLatencyLaterAndTheDestructorEndsTheWorker)
{
    const size_t before = threadCount();
    {
        auto engine = makeEngine(kTailSize, StereoSignal{{1.0f}, {1.0f}});
        const StereoSignal input = noiseSignal(300, 43);
        const StereoSignal out = testsupport::renderConvolver(*engine, input, kTailLatency + 300, false, {1000});
        ASSERT_TRUE(engine->hasWorkerThread());
        EXPECT_EQ(threadCount(), before + 1);
        EXPECT_TRUE(testsupport::isSilent(out.left.data(), kTailLatency, 0.0f));
        for (size_t i = 0; i < 300; ++i)
            EXPECT_NEAR(out.right[kTailLatency + i], input.right[i], 1e-6f) << i;
    }
    EXPECT_EQ(threadCount(), before);
}

// A control thread reloads and resets while the audio thread runs and the worker works: the
// locks keep the three apart, and the engine comes out of it convolving correctly.
TEST(CPartitionedConvolverWorker, ReloadsAndResetsWhileProcessing)
{
    constexpr int32_t kSize = 256;  // N = 128: many periods, many hand-offs
    const StereoSignal longImpulse = noiseSignal(1000, 51);
    auto engine = makeEngine(kSize, longImpulse);
    std::atomic<bool> running{true};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        const StereoSignal input = noiseSignal(100, 52);
        std::vector<float> outL(100), outR(100);
        while (running) {
            engine->process(input.left.data(), input.right.data(), outL.data(), outR.data(), 100, false);
            if (!testsupport::allFinite(outL))
                finite = false;
        }
    });
    for (int i = 0; i < 20; ++i) {
        const StereoSignal impulse = noiseSignal(size_t(100 + 37 * i), 60 + uint32_t(i));
        const float* channels[2] = {impulse.left.data(), impulse.right.data()};
        engine->setImpulse(int32_t(impulse.left.size()), channels);
        engine->reset();
    }
    running = false;
    audio.join();
    EXPECT_TRUE(finite);

    const StereoSignal unit{{1.0f}, {1.0f}};
    const float* channels[2] = {unit.left.data(), unit.right.data()};
    engine->setImpulse(1, channels);
    engine->reset();
    ASSERT_TRUE(engine->isReady());
    const StereoSignal input = noiseSignal(1000, 53);
    const StereoSignal out = testsupport::renderConvolver(*engine, input, 1600, false, {77});
    // Reset keeps the period position, yet the delay stays 2N: the first output above rounding
    // noise is the input's first sample (far above it), 256 frames late.
    ASSERT_GT(std::fabs(input.left[0]), 0.01f);
    size_t latency = 0;
    while (latency < out.left.size() && std::fabs(out.left[latency]) < 1e-3f)
        ++latency;
    ASSERT_EQ(latency, size_t(kSize));
    for (size_t i = latency; i < 1000 + latency && i < 1600; ++i)
        ASSERT_NEAR(out.left[i], input.left[i - latency], 1e-6f) << i;
}
