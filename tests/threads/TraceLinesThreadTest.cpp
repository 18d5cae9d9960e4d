// Several audio threads tracing at once while the writer empties the queue: every line arrives
// whole or is counted as dropped.
#include "CORE/TraceLines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(TraceLinesThreads, ProducersAndTheWriterLoseNoLineUncounted)
{
    constexpr int kProducers = 4;
    constexpr int kLinesEach = 3000;
    Core::Trace::flush();
    testing::internal::CaptureStdout();
    std::atomic<bool> producing{true};
    std::thread writer([&] {
        while (producing.load(std::memory_order_acquire))
            Core::Trace::flush();
        Core::Trace::flush();
    });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([p] {
            for (int i = 0; i < kLinesEach; ++i)
                Core::Trace::line("producer %d line %d", p, i);
        });
    for (std::thread& t : producers)
        t.join();
    producing.store(false, std::memory_order_release);
    writer.join();
    const std::string out = testing::internal::GetCapturedStdout();

    std::istringstream lines(out);
    std::string text;
    long whole = 0;
    long dropped = 0;
    std::vector<int> lastOf(kProducers, -1);
    bool inOrder = true;
    while (std::getline(lines, text)) {
        int p = -1;
        int i = -1;
        unsigned long long n = 0;
        if (std::sscanf(text.c_str(), "producer %d line %d", &p, &i) == 2 && p >= 0 && p < kProducers) {
            inOrder = inOrder && i > lastOf[size_t(p)];
            lastOf[size_t(p)] = i;
            ++whole;
        } else if (std::sscanf(text.c_str(), "... %llu trace lines dropped", &n) == 1) {
            dropped += long(n);
        } else {
            ADD_FAILURE() << "a torn line: " << text;
        }
    }
    EXPECT_TRUE(inOrder) << "one producer's lines keep their order";
    EXPECT_EQ(whole + dropped, long(kProducers) * kLinesEach);
    EXPECT_GT(whole, 0);
}

}  // namespace
