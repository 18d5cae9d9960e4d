#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "source/fx/effects/CFXDistortion.h"
#include "source/presets/CConfigStore.h"
#include "support/TestSupport.h"

namespace {

// Two effects made on two threads at once share one table, built once and complete.
TEST(CFXDistortionThread, ConcurrentConstructionBuildsTheTableOnce)
{
    // The content location is registered up front: its first lookup registers it, and two
    // threads must not do that at once.
    const std::filesystem::path content = testsupport::makeTemporaryFolder("qv-fx-content");
    CConfigStore::registerSetting("ContentLocation", content.string().c_str(), "", 0, nullptr);
    constexpr int kThreads = 2;
    std::atomic<int> waiting{kThreads};
    const float* seen[kThreads] = {};
    float middle[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            CFXDistortion* effect = new CFXDistortion();
            seen[t] = CFXDistortion::getSharedTable();
            middle[t] = seen[t][16000];
            effect->forget();
        });
    for (std::thread& thread : threads)
        thread.join();
    const float* table = CFXDistortion::getSharedTable();
    const double x = 16000.0 / 32001.0;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(seen[t], table);
        EXPECT_NEAR(middle[t], 0.28 * (160.0 + x) * x / (159.0 * x + 1.0 + x * x), 1e-6);
    }
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[32000], 0.2799999f);
    std::filesystem::remove_all(content);
}

}  // namespace
