#include "source/engine/trancegate/CTranceGateModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The editor switches the release mode without a lock while the audio thread renders, restarts
// and releases the gate: no race, and every gain stays between closed and open.
TEST(CTranceGateModuleThreads, TheEditorSetsTheReleaseModeWhileTheAudioThreadReleases)
{
    CTranceGateModule gate(0, nullptr, nullptr);
    for (int32_t i = 0; i < CTranceGateModule::kNumParams; ++i)
        gate.applyModulatedParameter(i);
    std::atomic<bool> done{false};
    std::atomic<int32_t> changes{0};

    std::thread editor([&] {
        int32_t n = 0;
        while (!done.load()) {
            gate.setReleaseMode(n++ % 3);
            if (gate.getReleaseMode() < 0 || gate.getReleaseMode() > 2)
                break;
            ++changes;
        }
    });

    int32_t outOfRange = 0;
    for (int32_t block = 0; block < 3000; ++block) {
        if (block % 40 == 0)
            gate.restartAtStep(block % 64, false);
        if (block % 40 == 20)
            gate.startRelease(block % 64);
        gate.process(64);
        for (int32_t i = 0; i < 64; ++i)
            if (!(gate.getGainLeft()[i] >= 0.0f && gate.getGainLeft()[i] <= 1.0f))
                ++outOfRange;
    }
    done = true;
    editor.join();
    EXPECT_EQ(outOfRange, 0);
    EXPECT_GT(changes.load(), 0);
}
