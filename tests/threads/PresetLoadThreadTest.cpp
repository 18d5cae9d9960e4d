#include "source/presets/CQuorvelPreset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "CORE/ThreadFunctions.h"

#include "framework/IProcessContext.h"
#include "source/engine/CQuorvel.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

using enginetest::EngineTestHarness;

// The host renders while preset file loads run on their background jobs and a host state load
// arrives on another thread: the loads follow one another, the renders stay finite, and the
// thread sanitizer sees no race.
namespace {

// Renders host blocks on a thread of its own until stopped, counting samples that are not finite.
class AudioThread {
public:
    explicit AudioThread(CQuorvel& core) : thread_([this, &core] { run(core); }) {}
    ~AudioThread() { stop(); }
    void stop()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    int32_t badSamples() const { return badSamples_.load(); }

private:
    void run(CQuorvel& core)
    {
        std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(256));
        std::vector<float*> pointers;
        for (auto& buffer : buffers)
            pointers.push_back(buffer.data());
        while (!done_.load()) {
            Ostra::CProcessContext context(nullptr, 0, pointers.data(), CQuorvel::kNumChannels, nullptr, 256);
            core.process(&context);
            for (float sample : buffers[0])
                if (!std::isfinite(sample))
                    ++badSamples_;
        }
    }

    std::atomic<bool> done_{false};
    std::atomic<int32_t> badSamples_{0};
    std::thread thread_;
};

}  // namespace

// Preset files loaded from the editor thread while the host renders: each load runs on its job,
// the progress is read without a lock, and the thread sanitizer sees no race.
TEST(PresetLoadThreads, FileLoadsDuringRenderingAreClean)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("presetthreads");
    const std::string path = (folder / "Threads.qrvl").string();
    EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CQuorvelPreset& presets = *core.getPresetHolder();
    ASSERT_TRUE(presets.savePresetFile(path.c_str(), true));

    AudioThread audio(core);
    // A load is refused while the previous one runs; under a sanitizer on a busy machine one load
    // can take seconds, so the retries are bounded by a generous wall-clock limit, not a count.
    int32_t started = 0;
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (started < 3 && std::chrono::steady_clock::now() < giveUpAt) {
        if (presets.loadPresetFile(path.c_str()))
            ++started;
        const float progress = presets.getLoadProgress();
        EXPECT_GE(progress, 0.0f);
        EXPECT_LE(progress, 1.0f);
        Core::Threads::sleep_ms(2);
    }
    presets.waitForPendingLoad();
    audio.stop();
    ASSERT_TRUE(presets.savePresetFile(path.c_str(), false));
    EXPECT_EQ(started, 3);
    EXPECT_EQ(audio.badSamples(), 0);
    EXPECT_FALSE(presets.loadRunning.load());
    EXPECT_FALSE(core.isLoading());
    EXPECT_STREQ(presets.presetName, "Threads");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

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

    AudioThread audio(core);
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
    audio.stop();
    EXPECT_EQ(audio.badSamples(), 0);
    EXPECT_FALSE(presets.loadRunning.load());
    EXPECT_FALSE(core.isLoading());
    EXPECT_EQ(presets.loadSteps.load(), CQuorvelPreset::kLoadSteps);
}
