#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CORE/CReferencedObject.h"

namespace {

std::atomic<int32_t> gDeletions{0};

class Counted : public Core::CReferencedObject {
protected:
    ~Counted() override { ++gDeletions; }
};

// Threads that remember and forget at once must leave exactly one deletion, by the last forget.
TEST(CReferencedObject, ConcurrentHoldersDeleteOnceAtTheLastForget)
{
    gDeletions = 0;
    auto* object = new Counted;
    constexpr int32_t kThreads = 4;
    constexpr int32_t kRounds = 20000;
    for (int32_t i = 0; i < kThreads; ++i)
        object->remember();
    std::atomic<int32_t> lastForgets{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int32_t r = 0; r < kRounds; ++r) {
                object->remember();
                EXPECT_FALSE(object->forget());
            }
            if (object->forget())
                ++lastForgets;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(gDeletions.load(), 0);
    EXPECT_EQ(object->getReferenceCount(), 1);
    EXPECT_TRUE(object->forget());
    EXPECT_EQ(gDeletions.load(), 1);
    EXPECT_EQ(lastForgets.load(), 0);
}

}  // namespace
