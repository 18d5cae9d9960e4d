#include "source/engine/drumkit/CDrumKitModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/files/WavWriter.h"
#include "support/SideThreadRounds.h"
#include "support/TestSupport.h"
#include "support/engine/DrumKitThreadRig.h"

// The editor drops files into slots, fills, swaps, copies and clears them while the host
// renders drum notes on those very slots: every slot edit waits for the block in progress, so
// no voice reads a buffer being replaced or freed, the output stays finite and the thread
// sanitizer sees no race.
namespace {

using enginetest::midi;

DrumKitSlot ownSample(float level, int32_t frames)
{
    DrumKitSlot record;
    record.left = new float[size_t(frames)];
    record.right = new float[size_t(frames)];
    std::fill(record.left, record.left + frames, level);
    std::fill(record.right, record.right + frames, -level);
    record.length = frames;
    record.sampleRate = 44100.0f;
    return record;
}

TEST(CDrumKitModuleThreads, SlotEditsOnTheEditorThreadWhileDrumVoicesRender)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("drum-kit-threads");
    const std::string wav = (folder / "snare.wav").string();
    std::vector<float> left = testsupport::sine(441.0, 44100.0, 3000, 0.5f);
    std::vector<float> right = left;
    float* channels[2] = {left.data(), right.data()};
    Core::writeWavStereo16(wav.c_str(), channels, 3000, 44100.0f, nullptr, 0);

    enginetest::DrumKitThreadRig rig;
    CDrumKitModule& kit = rig.kit();
    rig.engine.dispatcher().setDrumKitMidiOffStops(true);
    kit.setSlotSample(0, ownSample(0.3f, 5000));
    constexpr int32_t kFrames = enginetest::DrumKitThreadRig::kFrames;

    std::atomic<bool> done{false};
    std::atomic<int32_t> edits{0};
    std::thread editor([&] {
        int32_t n = 0;
        while (!done.load()) {
            const int32_t a = n % 4;
            const int32_t b = (n + 1) % 4;
            switch (n % 5) {
            case 0: kit.loadDroppedFile(a, wav.c_str()); break;
            case 1: kit.setSlotSample(b, ownSample(0.2f, 1000 + 500 * a)); break;
            case 2: kit.swapSlots(a, b); break;
            case 3: kit.copySlot(a, b); break;
            default: kit.clearSlot(b); break;
            }
            ++n;
            ++edits;
            // An editor's edits come apart; back to back on a loaded machine they kept the
            // engine held for nearly every block, and no block sounded.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });

    for (int32_t block = 0; testsupport::roundsGoOnBeside(block, 400, edits); ++block) {
        const uint8_t key = static_cast<uint8_t>(60 + block % 4);
        rig.render({midi(block % kFrames, 0x90, key, 100), midi((block * 7) % kFrames, 0x80, key, 0)});
    }
    done = true;
    editor.join();

    EXPECT_EQ(rig.notFinite, 0);
    EXPECT_GT(edits.load(), 0);
    EXPECT_GT(rig.soundingBlocks, 0);
    // The player plays exactly what each record holds.
    for (int32_t s = 0; s < CDrumKitModule::kNumSlots; ++s)
        EXPECT_EQ(kit.getSlotSampleLength(s), kit.getSlotLength(s)) << s;
    std::filesystem::remove_all(folder);
}

// The host automates the drum slots' settings (pitch, level, pan, delay ...) from its own thread
// while the slots play: each change reaches the slot player between two blocks.
TEST(CDrumKitModuleThreads, SlotParameterChangesOnTheHostThreadWhileDrumVoicesRender)
{
    enginetest::DrumKitThreadRig rig;
    CDrumKitModule& kit = rig.kit();
    for (int32_t s = 0; s < 4; ++s)
        kit.setSlotSample(s, ownSample(0.3f, 4000));
    std::vector<CQuorvelParam*> drumParameters;
    for (int32_t i = 0; i < rig.core().getNumCreatedParameters(); ++i)
        if (CQuorvelParam* p = rig.core().getCreatedParameter(i); p && p->getKind() == kParamKindDrumKit)
            drumParameters.push_back(p);
    ASSERT_EQ(drumParameters.size(), size_t(CDrumKitModule::kNumSlots * CDrumKitModule::kNumSlotParams));
    constexpr int32_t kFrames = enginetest::DrumKitThreadRig::kFrames;

    std::atomic<bool> done{false};
    std::atomic<int32_t> changes{0};
    std::thread host([&] {
        uint32_t state = 12345u;
        while (!done.load()) {
            state = state * 1664525u + 1013904223u;
            CQuorvelParam* p = drumParameters[(state >> 8) % drumParameters.size()];
            p->setNormalized(double((state >> 16) & 0xff) / 255.0, 0);
            ++changes;
            // Automation comes apart, as a host's does: back to back the changes could hold
            // the engine for every block, and no block would sound.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    for (int32_t block = 0; testsupport::roundsGoOnBeside(block, 300, changes); ++block) {
        const uint8_t key = static_cast<uint8_t>(60 + block % 4);
        rig.render({midi(block % kFrames, 0x90, key, 100), midi((block * 7) % kFrames, 0x80, key, 0)});
    }
    done = true;
    host.join();

    EXPECT_EQ(rig.notFinite, 0);
    EXPECT_GT(changes.load(), 0);
    EXPECT_GT(rig.soundingBlocks, 0);
}

}  // namespace
