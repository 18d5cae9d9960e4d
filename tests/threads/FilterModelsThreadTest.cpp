#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "source/engine/filters/CDesignTableFilter.h"
#include "source/engine/filters/CRateFilter.h"
#include "support/TestSupport.h"

// Two instances may ask for a design-table entry at the same moment: one of them designs it into
// the table, the other designs its own copy without waiting, and both run the same coefficients.
TEST(CDesignTableFilterThreads, AnEntryIsDesignedOnceWhenTwoThreadsAskAtOnce)
{
    const int32_t before = CDesignTableFilter::getEntryDesignCount();
    std::atomic<int> ready{0};
    std::unique_ptr<CDesignTableFilter> filters[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            filters[t] = std::make_unique<CDesignTableFilter>(6);
            filters[t]->setCutoff(12345.0);
            filters[t]->update();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // At most the default cutoff's entry and 12,345 Hz's, each once.
    EXPECT_LE(CDesignTableFilter::getEntryDesignCount() - before, 2);
    EXPECT_EQ(filters[0]->getTableIndex(), CDesignTableFilter::tableIndexOfCutoff(12345.0));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(filters[0]->getCascade(c).b0[0], filters[1]->getCascade(c).b0[0]);
        EXPECT_EQ(filters[0]->getCascade(c).a1[0], filters[1]->getCascade(c).a1[0]);
    }
    EXPECT_NE(filters[0]->getCascade(0).a1[0], 0.0);
}

// Rate filters of two instances draw from the one process-wide generator at the same time.
TEST(CRateFilterThreads, InstancesOnTwoThreadsShareTheGenerator)
{
    const std::vector<float> input = testsupport::noise(20000, 3);
    std::vector<float> outputs[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            CRateFilter filter;
            filter.normalizedCutoff = 0.4f;
            filter.resonance = 10.0f;
            filter.updateCoefficients();
            filter.reset();
            for (float x : input)
                outputs[t].push_back(filter.process(x));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<float>& out : outputs) {
        ASSERT_EQ(out.size(), input.size());
        EXPECT_TRUE(testsupport::allFinite(out));
    }
}
