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

}  // namespace
