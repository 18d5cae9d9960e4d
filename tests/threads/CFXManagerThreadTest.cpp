#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CORE/Lock.h"
#include "source/fx/CFXManager.h"
#include "support/FXTestEffects.h"

namespace {

using fxtest::LatencyEffect;

TEST(CFXManagerThread, RemovalWaitsForTheProcessingLock)
{
    Core::Threads::Lock lock;
    ASSERT_TRUE(Core::Threads::create_lock(lock));
    int32_t deletions = 0;
    {
        CFXManager fx(nullptr);
        fx.setLock(&lock);
        fx.getSlotRecord(2, 4)->effect = new LatencyEffect(0, &deletions);

        std::atomic<bool> held{false}, release{false}, started{false}, done{false};
        std::thread processing([&] {
            Core::Threads::lock(lock);
            held = true;
            while (!release)
                std::this_thread::yield();
            Core::Threads::unlock(lock);
        });
        while (!held)
            std::this_thread::yield();
        std::thread editor([&] {
            started = true;
            fx.removeEffect(2, 4);
            done = true;
        });
        while (!started)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(done.load());
        EXPECT_EQ(deletions, 0) << "the effect survives while a pass may use it";
        release = true;
        processing.join();
        editor.join();
        EXPECT_TRUE(done.load());
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(fx.getEffect(2, 4), nullptr);
    }
    Core::Threads::destroy_lock(lock);
}

}  // namespace
