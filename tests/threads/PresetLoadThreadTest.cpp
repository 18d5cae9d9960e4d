#include "source/presets/CQuorvelPreset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "framework/IProcessContext.h"
#include "source/engine/CQuorvel.h"
#include "support/engine/EngineTestHarness.h"

using enginetest::EngineTestHarness;

// The host renders while preset file loads run on their background jobs and a host state load
// arrives on another thread: the loads follow one another, the renders stay finite, and the
// thread sanitizer sees no race.
TEST(PresetLoadThreads, BackgroundLoadsDuringRenderingStayApart)
{
    EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CQuorvelPreset& presets = *core.getPresetHolder();
    presets.setPresetName("Threads");
    void* data = nullptr;
    int32_t size = 0;
    presets.writePresetData(&data, &size);
    const std::vector<uint8_t> blob(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    std::atomic<bool> done{false};
    std::atomic<int32_t> badSamples{0};
    std::thread audio([&] {
        std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(256));
        std::vector<float*> pointers;
        for (auto& buffer : buffers)
            pointers.push_back(buffer.data());
        while (!done.load()) {
            Ostra::CProcessContext context(nullptr, 0, pointers.data(), CQuorvel::kNumChannels, nullptr, 256);
            core.process(&context);
            for (float sample : buffers[0])
                if (!std::isfinite(sample))
                    ++badSamples;
        }
    });
    std::thread host([&] {
        // Framed as every wrapper frames a restore.
        for (int32_t i = 0; i < 3; ++i) {
            core.beginSetChunk();
            core.setChunk(blob.data(), static_cast<int32_t>(blob.size()));
            core.endSetChunk();
        }
    });
    for (int32_t i = 0; i < 3; ++i) {
        presets.loadKind = 0;
        presets.setDataChunk(blob.data(), static_cast<int32_t>(blob.size()), true);
        presets.loadKind = 1;
    }
    host.join();
    presets.waitForPendingLoad();
    done = true;
    audio.join();
    EXPECT_EQ(badSamples.load(), 0);
    EXPECT_FALSE(presets.loadRunning.load());
    EXPECT_FALSE(core.isLoading());
    EXPECT_EQ(presets.loadSteps.load(), CQuorvelPreset::kLoadSteps);
}
