#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "source/engine/wavetable/CManipulatorCache.h"
#include "source/engine/wavetable/CRealFFT.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

namespace {

constexpr int kN = 2048;
constexpr int kShortTable = 8;

ManipulatorCacheKey keyNumber(uint64_t n)
{
    ManipulatorCacheKey key;
    key.words[2] = n + 1;
    return key;
}

std::vector<float> tableOf(float value) { return std::vector<float>(kShortTable, value); }

}  // namespace

// Parameter changes clear the cache from other threads while the rendering thread finds and
// inserts: a clear only posts a request, so no insert lands outside the entries.
TEST(CManipulatorCacheThreads, InsertsUnderAClearingThreadStayInBounds)
{
    CManipulatorCache cache(kShortTable);
    std::atomic<bool> running{true};
    std::thread clearer([&] {
        while (running.load())
            cache.clear();
    });
    // Enough inserts to fill the cache and walk its refill several times while clears arrive.
    const std::vector<float> table = tableOf(0.5f);
    for (uint64_t i = 0; i < 6000; ++i) {
        cache.insert(keyNumber(i), table.data(), kShortTable);
        const float* found = cache.find(keyNumber(i));
        if (found) {
            ASSERT_EQ(found[0], 0.5f);
        }
        ASSERT_LE(cache.getCount(), CManipulatorCache::kCapacity);
        ASSERT_LE(cache.getSearchLimit(), int32_t(CManipulatorCache::kCapacity));
    }
    running.store(false);
    clearer.join();
}

// Every transform runs the one shared plan on buffers of its own object.
TEST(CRealFFTThreads, ObjectsOnSeveralThreadsTransformIndependently)
{
    const std::vector<float> input = testsupport::noise(kN, 5u);
    CRealFFT reference;
    std::vector<float> expected(kN + 2);
    reference.forward(input.data(), expected.data());

    constexpr int kThreads = 3;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            CRealFFT fft;
            std::vector<float> spectrum(kN + 2);
            std::vector<float> back(kN);
            for (int round = 0; round < 50; ++round) {
                fft.forward(input.data(), spectrum.data());
                fft.inverse(spectrum.data(), back.data());
                if (spectrum != expected || std::fabs(back[100] - input[100]) > 1e-5f)
                    ++mismatches[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

// A new sub-oscillator shape waits while a voice holds the shape cache, so no voice loads a
// half-built cache.
TEST(COscillatorThreads, SubOscillatorShapeWaitsForTheVoiceHoldingTheCache)
{
    enginetest::EngineTestHarness engine;
    COscillator& osc = engine.oscillator(0);
    osc.setSubOscShape(0);
    const float sineSample = osc.getSubOscWave(1.0)[512];
    osc.shapeWaveBusy.store(1);
    std::atomic<bool> done{false};
    std::thread parameterThread([&] {
        osc.setSubOscShape(3);
        done.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(done.load());
    EXPECT_EQ(osc.getSubOscWave(1.0)[512], sineSample);
    osc.shapeWaveBusy.store(0);
    parameterThread.join();
    EXPECT_TRUE(done.load());
    EXPECT_NE(osc.getSubOscWave(1.0)[512], sineSample);
    EXPECT_EQ(osc.shapeWaveBusy.load(), 0);
}
