/*
 * Sets slot edits on one thread against a holder of the processing lock on another, and checks
 * that effects come and go only between passes. One test holds the lock by hand to show that a
 * removal blocks; the others let an audio thread hold it for a whole pass at a time while the
 * test's own thread edits slots. Atomic flags and pass counters make the threads really meet, and
 * the audio thread is joined before the end state is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/Lock.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/modmatrix/CModHandler.h"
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
        // The record is filled directly, without the lock, since no other thread runs yet. The
        // effect reports its own deletion through the counter.
        fx.getSlotRecord(2, 4)->effect = new LatencyEffect(0, &deletions);

        std::atomic<bool> held{false}, release{false}, started{false}, done{false};
        std::thread processing([&] {
            Core::Threads::lock(lock);
            held = true;
            while (!release)
                std::this_thread::yield();
            Core::Threads::unlock(lock);
        });
        // Without this wait the removal could take the lock first and finish at once, and the test
        // would show nothing.
        while (!held)
            std::this_thread::yield();
        std::thread editor([&] {
            started = true;
            fx.removeEffect(2, 4);
            done = true;
        });
        while (!started)
            std::this_thread::yield();
        // started is set before the call, so it doesn't prove that the removal has reached the
        // lock; the pause gives it time to get there.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(done.load());
        EXPECT_EQ(deletions, 0) << "the effect survives while a pass may use it";
        // The release must come before the joins: one thread spins until it is set, and the other
        // waits for the lock that the first one holds.
        release = true;
        processing.join();
        editor.join();
        EXPECT_TRUE(done.load());
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(fx.getEffect(2, 4), nullptr);
    }
    Core::Threads::destroy_lock(lock);
}

// The audio thread runs the buses and the matrix while the editor swaps clippers in and out of
// a slot: the removal of an effect and its targets waits for the processing lock.
TEST(CFXManagerThread, EffectsAndTheirTargetsLeaveBetweenPasses)
{
    CQuorvel core(nullptr);
    CFXManager& fx = *core.getDispatcher()->getFXManager();
    CModHandler& matrix = *core.getDispatcher()->getModHandler();
    Core::Threads::Lock* lock = core.getProcessingLock();
    std::vector<std::vector<float>> storage(CFXManager::kNumChannels, std::vector<float>(64, 0.0f));
    float* channels[CFXManager::kNumChannels];
    for (int32_t c = 0; c < CFXManager::kNumChannels; ++c)
        channels[c] = storage[size_t(c)].data();

    std::atomic<bool> stop{false};
    std::atomic<int32_t> passes{0};
    std::thread audio([&] {
        while (!stop) {
            // One hold covers the input, the matrix and the buses, so an effect can't leave
            // between the matrix's turn and the bus's.
            Core::Threads::ScopedLock guard(lock);
            float** input = fx.getBusInputBuffer(0);
            for (int32_t i = 0; i < 64; ++i)
                input[0][i] = input[1][i] = 0.9f;
            matrix.processBlock(64);
            fx.processBuses(channels, 64);
            ++passes;
        }
    });
    for (int32_t round = 0; round < 20; ++round) {
        CInsertFX* clipper = fx.createEffect(32);
        ASSERT_NE(clipper, nullptr);
        {
            Core::Threads::ScopedLock guard(lock);  // the slot is filled while no pass runs
            fxtest::placeEffect(fx, 0, 3, clipper, 32);
            fx.registerSlotTargets(0, 3, clipper);
        }
        // Waits for a running total, 2 passes in round 0 and 40 in round 19. The guard above must
        // be gone by now, or the audio thread could never count on.
        while (passes < 2 * (round + 1))
            std::this_thread::yield();
        // Called without the lock, because the removal waits for it itself.
        fx.removeEffect(0, 3);
    }
    stop = true;
    audio.join();
    EXPECT_EQ(fx.getEffect(0, 3), nullptr);
    EXPECT_EQ(matrix.findTargetByName("I_FX_BUS0_SLOT3_ClipMix"), nullptr);
}

// The editor thread loads a stored bus and reorders its slots while the audio thread runs it:
// every slot change happens between passes, and what the passes play stays sound.
TEST(CFXManagerThread, SlotLoadsAndReordersHappenBetweenPasses)
{
    CQuorvel core(nullptr);
    CFXManager& fx = *core.getDispatcher()->getFXManager();
    Core::Threads::Lock* lock = core.getProcessingLock();
    fx.assignEffect(0, 2, 32);
    fx.getEffect(0, 2)->getProperty(0)->setNormalizedAndNotify(0.4f);  // -12 dB threshold
    fx.setSlotGain(0, 2, 0.25f);
    Core::CDataStore stored;
    fx.saveBusState(0, &stored);
    // The slot is emptied after saving, so the clipper checked at the end can only come from the
    // loads.
    fx.assignEffect(0, 2, -1);

    std::vector<std::vector<float>> storage(CFXManager::kNumChannels, std::vector<float>(64, 0.0f));
    float* channels[CFXManager::kNumChannels];
    for (int32_t c = 0; c < CFXManager::kNumChannels; ++c)
        channels[c] = storage[size_t(c)].data();
    std::atomic<bool> stop{false};
    std::atomic<int32_t> passes{0};
    // Plain variables are enough here: the audio thread alone touches them until it is joined.
    float loudest = 0.0f;
    bool finite = true;
    std::thread audio([&] {
        while (!stop) {
            Core::Threads::ScopedLock guard(lock);
            for (auto& channel : storage)
                std::fill(channel.begin(), channel.end(), 0.0f);
            float** input = fx.getBusInputBuffer(0);
            for (int32_t i = 0; i < 64; ++i)
                input[0][i] = input[1][i] = 0.9f;
            fx.processBuses(channels, 64);
            for (float x : storage[0]) {
                finite = finite && std::isfinite(x);
                loudest = std::max(loudest, std::fabs(x));
            }
            ++passes;
        }
    });
    for (int32_t round = 0; round < 10; ++round) {
        // Each round takes the clipper from slot 2 to 5 and then, by the swap, to 1, which is
        // where it is looked for after the last round.
        fx.loadBusState(0, &stored, true);
        fx.moveSlot(0, 2, 5);
        fx.swapSlots(0, 5, 1);
        // Counted from now rather than from the start, so at least two more passes finish after
        // this round's edits.
        const int32_t seen = passes;
        while (passes < seen + 2)
            std::this_thread::yield();
    }
    stop = true;
    audio.join();
    ASSERT_NE(fx.getEffect(0, 1), nullptr);
    EXPECT_NEAR(fx.getEffect(0, 1)->getProperty(0)->getValue(), -12.0f, 1e-4f);
    EXPECT_TRUE(finite);
    // A clipper with a gain of at most 0 dB never plays louder than its input.
    EXPECT_LE(loudest, 0.9f + 1e-4f);
}

}  // namespace
