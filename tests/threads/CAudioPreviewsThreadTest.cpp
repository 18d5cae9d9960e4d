#include "source/engine/CAudioPreviews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "framework/IProcessContext.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/wavetable/CSamplePool.h"
#include "source/files/WavWriter.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

using enginetest::EngineTestHarness;

namespace {

// The browser starts and stops previews on its own thread while the audio thread renders them:
// the output stays finite and bounded, every sample goes back to the pool, and the thread
// sanitizer sees no race.
TEST(CAudioPreviewsThread, PreviewsStartAndStopBesideTheAudioThread)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("qv-preview-thread");
    const std::string path = (folder / "tone.wav").string();
    std::vector<float> tone = testsupport::sine(441.0, 44100.0, 3000, 0.5f);
    float* channels[2] = {tone.data(), tone.data()};
    Core::writeWavStereo16(path.c_str(), channels, int32_t(tone.size()), 44100.0f, nullptr, 0);

    EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    CAudioPreviews& previews = core;
    std::thread browser([&] {
        for (int32_t i = 0; i < 40; ++i) {
            previews.stopPreview();
            if (i % 2 == 0)
                previews.previewFile(path.c_str(), nullptr);
            else
                previews.previewSoundBrowserItem(path.c_str());
            (void)previews.getPosition();
            (void)previews.isEngineIdle();
        }
        previews.stopPreview();
    });
    std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(256));
    std::vector<float*> pointers;
    for (auto& buffer : buffers)
        pointers.push_back(buffer.data());
    float peak = 0.0f;
    bool finite = true;
    auto render = [&] {
        Ostra::CProcessContext context(nullptr, 0, pointers.data(), CQuorvel::kNumChannels, nullptr, 256);
        core.process(&context);
        for (float x : buffers[0]) {
            finite = finite && std::isfinite(x);
            peak = std::max(peak, std::fabs(x));
        }
    };
    for (int32_t b = 0; b < 200; ++b)
        render();
    browser.join();
    render();
    render();
    EXPECT_TRUE(finite);
    // A preview at -10 dB over the tail of the one before it (-10 dB times the master volume).
    const float master = core.getDispatcher()->getMasterMixer()->getModulatedVolume();
    EXPECT_LT(peak, 0.5f * CAudioPreviews::kPreviewGain * (1.0f + master) + 0.01f);
    EXPECT_FALSE(previews.isPreviewSounding());
    EXPECT_EQ(core.getSamplePool()->getNumEntries(), 0);
    std::filesystem::remove_all(folder);
}

// Stack samples are loaded, replaced and released on a preset thread while notes render.
TEST(DispatcherSampleStackThread, LoadsAndReleasesBesideTheAudioThread)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("qv-stack-thread");
    std::vector<std::string> paths;
    for (int32_t f = 0; f < 2; ++f) {
        paths.push_back((folder / ("tone" + std::to_string(f) + ".wav")).string());
        std::vector<float> tone = testsupport::sine(220.0 * (f + 1), 44100.0, 2000, 0.5f);
        float* channels[2] = {tone.data(), tone.data()};
        Core::writeWavStereo16(paths.back().c_str(), channels, int32_t(tone.size()), 44100.0f, nullptr, 0);
    }
    EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CModuleDispatcher& dispatcher = *core.getDispatcher();
    std::thread loader([&] {
        for (int32_t i = 0; i < 30; ++i) {
            // Private copies: a shared entry re-reads its tune text in place, which the pool
            // does not keep from the voices reading the same sample.
            const Core::CResult result =
                dispatcher.loadSample(0, paths[size_t(i % 2)].c_str(), i % 4, true, -1, -1, 2 + i % 2);
            EXPECT_EQ(result.code, 0);
            if (i % 3 == 0)
                dispatcher.releaseSample(0, i % 4);
        }
        for (int32_t n = 0; n < 4; ++n)
            dispatcher.releaseSample(0, n);
    });
    std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(256));
    std::vector<float*> pointers;
    for (auto& buffer : buffers)
        pointers.push_back(buffer.data());
    bool finite = true;
    for (int32_t b = 0; b < 120; ++b) {
        if (b % 20 == 0)
            core.playKeyboardNote(48 + b / 20, 1.0f);
        Ostra::CProcessContext context(nullptr, 0, pointers.data(), CQuorvel::kNumChannels, nullptr, 256);
        core.process(&context);
        for (float x : buffers[0])
            finite = finite && std::isfinite(x);
    }
    loader.join();
    EXPECT_TRUE(finite);
    EXPECT_EQ(core.getSamplePool()->getNumEntries(), 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
