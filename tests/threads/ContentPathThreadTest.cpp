// The content location is registered by whichever thread asks for a content path first.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "source/engine/CQuorvel.h"
#include "support/ScratchConfig.h"

namespace {

TEST(ContentPathThreads, FirstLookupsOnSeveralThreadsRegisterTheLocationOnce)
{
    testsupport::ScratchConfig config;
    ASSERT_EQ(CConfigStore::findEntry("ContentLocation"), CConfigStore::getSettings().end());
    constexpr int kThreads = 4;
    std::atomic<int> waiting{kThreads};
    std::string paths[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            paths[t] = CQuorvel::getContentPath(t % 2);
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(CConfigStore::findEntry("ContentLocation"), CConfigStore::getSettings().end());
    EXPECT_FALSE(paths[0].empty());
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(paths[t], CQuorvel::getContentPath(t % 2)) << t;
    EXPECT_NE(paths[0], paths[1]) << "two kinds, two folders";
}

}  // namespace
