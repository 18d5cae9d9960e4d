#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"

namespace {

constexpr int32_t N = CWaveTableProcessor::kWave;

void storeTable(Core::CDataStore& store, float value, int32_t samples)
{
    std::vector<uint8_t> b(36 + 4 * static_cast<size_t>(samples));
    const int32_t header[5] = {1, 2, samples, 0, -2};  // version, waves, count, increment, step 1.0
    std::memcpy(b.data(), header, sizeof header);
    const float range[2] = {0.0f, 1.0f};
    std::memcpy(&b[20], range, sizeof range);
    for (int32_t i = 0; i < samples; ++i)
        std::memcpy(&b[36 + 4 * static_cast<size_t>(i)], &value, 4);
    store.set_data("resampler_data", b.data(), static_cast<uint32_t>(b.size()));
}

// The editor's copy renders from its shared tables while the original replaces and releases its
// own on another thread; the copy's waves never change and never read freed memory.
TEST(CWaveTableProcessorThread, EditorCopyRendersWhileTheOriginalLoadsAndReleases)
{
    CWaveTableProcessor original(nullptr, 0);
    Core::CDataStore first;
    storeTable(first, 0.5f, 2 * N);
    original.readResamplerData(first);
    original.setNumWaves(2);
    CWaveTableProcessor copy(nullptr, 0);
    copy.copySettingsFrom(original);

    Core::CDataStore other;
    storeTable(other, -0.25f, 3 * N);
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int32_t round = 0; round < 200 && !done.load(); ++round) {
            original.readResamplerData(other);
            original.setVoicePosition(0, 0.5f);
            original.render(0);
            original.releaseTables();
        }
    });
    int32_t renders = 0;
    bool allEqual = true;
    for (; renders < 400; ++renders) {
        copy.setVoicePosition(renders % 80, (renders % 7) / 6.0f);
        copy.render(renders % 80);
        const float* wave = copy.getWave(renders % 80);
        allEqual = allEqual && wave[0] == 0.5f * CWaveTableProcessor::kTableGain && wave[N - 1] == wave[0];
    }
    done = true;
    loader.join();
    EXPECT_TRUE(allEqual) << "the copy reads its own tables";
    EXPECT_EQ(original.sampleCount, 0);
}

// The wavetable envelope editor reads the wave count that the render sets from the wave count
// parameter (and a load from its table): every read is one of the counts set.
TEST(CWaveTableProcessorThread, TheWaveCountReadsWholeBesideItsSetter)
{
    CWaveTableProcessor processor(nullptr, 0);
    std::atomic<bool> done{false};
    std::atomic<int32_t> rounds{0};
    std::thread render([&] {
        for (int32_t round = 0; !done.load(); ++round) {
            processor.setNumWaves(round % 2 ? 256 : 2);
            rounds.store(round + 1);
        }
    });
    // The reads run beside the setter, not before its first call.
    while (rounds.load() == 0)
        std::this_thread::yield();
    int32_t odd = 0;
    for (int32_t i = 0; i < 20000; ++i) {
        const int32_t n = processor.getUsedWaves();
        odd += n == 2 || n == 256 || n == 64 ? 0 : 1;
    }
    done = true;
    render.join();
    EXPECT_EQ(odd, 0);
    EXPECT_EQ(processor.getUsedWaves() == 2 || processor.getUsedWaves() == 256, true);
}

}  // namespace
