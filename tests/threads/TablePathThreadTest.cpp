#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "source/engine/wavetable/CManipulatorCache.h"
#include "source/engine/wavetable/CRealFFT.h"
#include "support/TestSupport.h"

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
