#include "source/engine/drumkit/CDrumKitModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/StoredValue.h"
#include "support/TestSupport.h"
#include "support/engine/DrumKitThreadRig.h"

// A loader thread opens kit files and restores saved kit sections while the host renders drum
// notes on the slots being replaced: the slot sections load under the processing lock, so no
// voice reads a buffer being freed, the output stays finite and the thread sanitizer sees no
// race.
namespace {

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

    enginetest::DrumKitThreadRig rig;
    CQuorvel& core = rig.core();
    CDrumKitModule& kit = rig.kit();
    // A saved section with a locked slot and a user sample, restored again and again.
    kit.loadKitFile(first.c_str(), 8);
    core.getPresetHolder()->setDrumKitName(second.c_str());
    kit.copySlot(0, 3);
    core.getPresetHolder()->setDrumKitState(1 << 1);
    Core::CDataStore saved(0);
    kit.saveState(&saved);
    core.getPresetHolder()->setDrumKitState(0);
    constexpr int32_t kFrames = enginetest::DrumKitThreadRig::kFrames;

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

    // A loaded machine may hold the loader back for the whole of a fixed run: rendering goes on
    // until each kind of load has run beside it and a block has sounded.
    constexpr int32_t kLoadKinds = 3;
    constexpr int32_t kMinBlocks = 300;
    constexpr int32_t kMaxBlocks = 20000;
    int32_t block = 0;
    for (; block < kMaxBlocks; ++block) {
        if (block >= kMinBlocks && loads.load() >= kLoadKinds && rig.soundingBlocks > 0)
            break;
        const uint8_t key = static_cast<uint8_t>(60 + block % 4);
        rig.render({enginetest::midi(block % kFrames, 0x90, key, 100)});
    }
    const int32_t loadsWhileRendering = loads.load();
    done = true;
    loader.join();

    EXPECT_LT(block, kMaxBlocks);
    EXPECT_EQ(rig.notFinite, 0);
    EXPECT_GE(loadsWhileRendering, kLoadKinds);
    EXPECT_GT(rig.soundingBlocks, 0);
    for (int32_t s = 0; s < CDrumKitModule::kNumSlots; ++s)
        EXPECT_EQ(kit.getSlotSampleLength(s), kit.getSlotLength(s)) << s;
    std::filesystem::remove_all(folder);
}

}  // namespace
