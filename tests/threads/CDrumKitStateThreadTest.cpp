#include "source/engine/drumkit/CDrumKitModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CORE/CDataStore.h"
#include "framework/IProcessContext.h"
#include "framework/MidiRecord.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/StoredValue.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

// A loader thread opens kit files and restores saved kit sections while the host renders drum
// notes on the slots being replaced: the slot sections load under the processing lock, so no
// voice reads a buffer being freed, the output stays finite and the thread sanitizer sees no
// race.
namespace {

Ostra::MidiRecord note(int32_t frame, uint8_t status, uint8_t key, uint8_t velocity)
{
    Ostra::MidiRecord record;
    record.frameOffset = frame;
    record.bytes[0] = status;
    record.bytes[1] = key;
    record.bytes[2] = velocity;
    return record;
}

void writeKit(const std::string& path, float level, int32_t frames)
{
    Core::CDataStore kit(0);
    kit.set_compress(true);
    kit.set_scramble(true);
    kit.set_folder("drumkit0");
    putStoredInt(&kit, "num_slot", 12);
    const std::vector<float> data(size_t(frames), level);
    for (int32_t slot = 0; slot < 4; ++slot) {
        kit.set_folder("drumkit0/slot%i", slot);
        putStoredInt(&kit, "has_sample_data", 1);
        putStoredInt(&kit, "sample_length", frames);
        kit.set_data("channel_left", data.data(), uint32_t(frames) * 4);
        kit.set_data("channel_right", data.data(), uint32_t(frames) * 4);
    }
    ASSERT_TRUE(kit.save_to_file(path.c_str()));
}

TEST(CDrumKitModuleThreads, KitFilesAndStatesLoadWhileDrumVoicesRender)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("drum-kit-state-threads");
    const std::string first = (folder / "a.qvdk").string();
    const std::string second = (folder / "b.qvdk").string();
    writeKit(first, 0.3f, 4000);
    writeKit(second, 0.2f, 900);

    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CDrumKitModule& kit = *core.getDrumKitModule();
    for (int32_t g = 0; g < 8; ++g)
        engine.oscillator(g).setActive(false);
    // A saved section with a locked slot and a user sample, restored again and again.
    kit.loadKitFile(first.c_str(), 8);
    core.getPresetHolder()->setDrumKitName(second.c_str());
    kit.copySlot(0, 3);
    core.getPresetHolder()->setDrumKitState(1 << 1);
    Core::CDataStore saved(0);
    kit.saveState(&saved);
    core.getPresetHolder()->setDrumKitState(0);

    constexpr int32_t kFrames = 256;
    std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(kFrames));
    std::vector<float*> pointers;
    for (auto& buffer : buffers)
        pointers.push_back(buffer.data());

    std::atomic<bool> done{false};
    std::atomic<int32_t> loads{0};
    std::thread loader([&] {
        int32_t n = 0;
        while (!done.load()) {
            switch (n % 3) {
            case 0: kit.loadKitFile(first.c_str(), 8); break;
            case 1: kit.loadKitFile(second.c_str(), 8); break;
            default: kit.loadState(&saved, -1, 0); break;
            }
            ++n;
            ++loads;
        }
    });

    int32_t notFinite = 0;
    int32_t soundingBlocks = 0;
    for (int32_t block = 0; block < 300; ++block) {
        const uint8_t key = static_cast<uint8_t>(60 + block % 4);
        Ostra::MidiList events{note(block % kFrames, 0x90, key, 100)};
        core.processMidi(events);
        Ostra::CProcessContext context(nullptr, 0, pointers.data(), 2 * CQuorvel::kNumOutputPairs, nullptr, kFrames);
        core.process(&context);
        float peak = 0.0f;
        for (int32_t c = 0; c < 2; ++c)
            for (float v : buffers[size_t(c)]) {
                if (!std::isfinite(v))
                    ++notFinite;
                else
                    peak = std::max(peak, std::fabs(v));
            }
        if (peak > 1e-3f)
            ++soundingBlocks;
    }
    done = true;
    loader.join();

    EXPECT_EQ(notFinite, 0);
    EXPECT_GT(loads.load(), 0);
    EXPECT_GT(soundingBlocks, 0);
    for (int32_t s = 0; s < CDrumKitModule::kNumSlots; ++s)
        EXPECT_EQ(kit.getSlotSampleLength(s), kit.getSlotLength(s)) << s;
    std::filesystem::remove_all(folder);
}

}  // namespace
