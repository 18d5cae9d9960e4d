#include "source/engine/trancegate/CTranceGateModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CORE/CSettingStore.h"
#include "support/SideThreadRounds.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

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
    for (int32_t block = 0; testsupport::roundsGoOnBeside(block, 3000, changes); ++block) {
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

namespace {

std::vector<uint8_t> settingsBytes(CTranceGateModule& gate)
{
    CSettingStore store;
    gate.writeSettingsToStore(store);
    void* block = nullptr;
    int32_t length = 0;
    store.serialize(&block, &length);
    const auto* bytes = static_cast<const uint8_t*>(block);
    return std::vector<uint8_t>(bytes, bytes + std::max(length, 0));
}

}  // namespace

// The editor loads a gate settings file and copies another gate into this one while the audio
// thread renders it under the processing lock: each load lands between two blocks (no race),
// every gain stays between closed and open, and the gate ends up with the settings it loaded.
TEST(CTranceGateModuleThreads, SettingsFilesAndCopiesLandBetweenBlocks)
{
    enginetest::EngineTestHarness engine;
    CTranceGateModule& gate = *engine.dispatcher().getTranceGateModule(0);
    CTranceGateModule& other = *engine.dispatcher().getTranceGateModule(1);
    for (int32_t i = 0; i < CTranceGateModule::kNumParams; ++i) {
        other.getParameterValues()[i] = 0.25f + 0.05f * static_cast<float>(i);
        other.applyModulatedParameter(i);
    }
    for (int32_t step = 0; step < 16; step += 3)
        other.getEngine().stepsLeft[step].on = false;
    const testsupport::TemporaryFolder folder("tg-threads");
    const std::string path = (folder.path() / "Other.tgPreset").string();
    ASSERT_TRUE(other.writeSettingsBlob(path.c_str()));
    Core::Threads::Lock* processing = engine.core().getProcessingLock();

    std::atomic<bool> done{false};
    std::atomic<int32_t> failedReads{0};
    std::thread editor([&] {
        for (int32_t n = 0; n < 200; ++n) {
            if (n % 2 == 0)
                gate.copyFrom(&other);
            else if (!gate.readSettingsBlob(path.c_str()))
                ++failedReads;
        }
        done = true;
    });
    int32_t outOfRange = 0;
    int32_t blocks = 0;
    while (!done.load() || blocks < 8) {
        Core::Threads::ScopedLock guard(processing);
        if (blocks % 40 == 0)
            gate.restartAtStep(0, false);
        gate.process(64);
        for (int32_t i = 0; i < 64; ++i)
            if (!(gate.getGainLeft()[i] >= 0.0f && gate.getGainLeft()[i] <= 1.0f))
                ++outOfRange;
        ++blocks;
    }
    editor.join();
    EXPECT_EQ(failedReads.load(), 0);
    EXPECT_EQ(outOfRange, 0);
    EXPECT_EQ(settingsBytes(gate), settingsBytes(other));
}
