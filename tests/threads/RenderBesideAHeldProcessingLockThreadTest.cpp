// The audio thread renders a chord while another thread, many times over, holds the processing
// lock as a preset load's refresh or an edit between blocks does, and changes what the render
// reads under it: the render never waits for the holder (each hold sees blocks come out), every
// sample stays a number, and the chord sounds again once the holds end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

#include "CORE/Lock.h"
#include "source/engine/CQuorvel.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostTrafficRig.h"

namespace {

// Until the render has put out `blocks` more blocks, or a generous time has passed.
bool waitForBlocks(const std::atomic<int64_t>& rendered, int64_t from, int64_t blocks)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (rendered.load() < from + blocks)
        if (std::chrono::steady_clock::now() > limit)
            return false;
        else
            std::this_thread::yield();
    return true;
}

}  // namespace

TEST(RenderBesideAHeldProcessingLock, TheRenderGoesOnWhileAnotherThreadHoldsTheLock)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    core.setBlockSize(256);
    Ostra::MidiList chord = enginetest::spreadChord(8);
    core.processMidi(chord);
    enginetest::TrafficBlocks blocks(256);
    for (int32_t b = 0; b < 20; ++b)
        ASSERT_EQ(blocks.render(core), 0);

    std::atomic<bool> done{false};
    std::atomic<int64_t> rendered{0};
    std::atomic<int64_t> notFinite{0};
    std::atomic<double> lastEnergy{0.0};
    std::thread audio([&] {
        while (!done.load()) {
            notFinite += blocks.render(core);
            double energy = 0.0;
            for (float x : blocks.channel(0))
                energy += std::isfinite(x) ? double(x) * x : 0.0;
            lastEnergy = energy;
            ++rendered;
        }
    });
    int32_t holdsSeenThrough = 0;
    for (int32_t round = 0; round < 200; ++round) {
        Core::Threads::Lock& processing = *core.getProcessingLock();
        Core::Threads::lock(processing);
        // What a refresh does under the lock: the master gain the render reads moves.
        core.setMasterGain(round % 2 ? "-6dB" : "0dB");
        const bool through = waitForBlocks(rendered, rendered.load(), 2);
        Core::Threads::unlock(processing);
        if (!through)
            break;
        ++holdsSeenThrough;
        ASSERT_TRUE(waitForBlocks(rendered, rendered.load(), 1)) << "round " << round;
    }
    // After the holds the chord renders through the engine again.
    ASSERT_TRUE(waitForBlocks(rendered, rendered.load(), 4));
    const double energyAfter = lastEnergy.load();
    done = true;
    audio.join();
    EXPECT_EQ(holdsSeenThrough, 200) << "the render waited for a holder";
    EXPECT_EQ(notFinite.load(), 0);
    EXPECT_GT(energyAfter, 1e-6) << "the chord sounds after the holds";
}
