#include "source/engine/oscillator/COscillator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "source/engine/voices/voice_t.h"
#include "support/engine/OscillatorVoiceRig.h"
#include "source/engine/wavetable/CGrainEngine.h"
#include "support/engine/SampleZones.h"

namespace {

bool finite(const std::vector<float>& x)
{
    for (float value : x)
        if (!std::isfinite(value))
            return false;
    return true;
}

// The editor switches an oscillator from granular to the sample player and back while its
// granular voices render on the audio thread, under the core's lock as the dispatcher renders:
// no render reaches a freed engine (address sanitizer), nothing races (thread sanitizer), the
// output stays finite and a note on the new engines sounds.
TEST(COscillatorGranularThreads, ModeSwitchesWhileGranularVoicesRender)
{
    enginetest::OscillatorVoiceRig rig;
    COscillator& osc = rig.oscillator(0);
    rig.prepare(0);
    osc.setGeneratorMode(2);
    auto applyAllRows = [&] {
        for (int32_t row = 0; row < COscillator::kNumParameters; ++row)
            osc.applyParameter(row, nullptr, 0);
    };
    applyAllRows();
    std::vector<float> data(44100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = 0.5f * std::sin(0.0627f * static_cast<float>(i));
    auto sample = enginetest::makeSampleZone(enginetest::ZoneSpec(data));
    osc.setStackSample(0, sample.get());
    std::vector<voice_t*> voices;
    for (int32_t key : {57, 64, 69}) {
        voice_t* voice = rig.startVoice(0, key);
        ASSERT_NE(voice, nullptr);
        osc.assignVoiceSamples(voice->poolPosition, key, 1.0f);
        osc.applyVoiceUnisonMix(voice->poolPosition, true);
        voices.push_back(voice);
    }
    Core::Threads::Lock* processing = rig.engine().core().getProcessingLock();

    std::atomic<bool> done{false};
    std::thread editor([&] {
        for (int32_t mode : {1, 2, 1, 2})
            osc.setGeneratorMode(mode);
        done = true;
    });
    bool allFinite = true;
    int32_t blocks = 0;
    while (!done.load() || blocks < 8) {
        Core::Threads::ScopedLock guard(processing);
        rig.renderBlock();
        for (voice_t* voice : voices)
            allFinite = allFinite && finite(rig.left(voice->poolPosition));
        ++blocks;
    }
    editor.join();
    EXPECT_TRUE(allFinite);
    ASSERT_EQ(osc.generatorMode, 2);
    ASSERT_NE(osc.getVoiceGrainEngine(voices[0]->poolPosition), nullptr);

    // The new engines sound from the next note on, once the rows reach them.
    applyAllRows();
    voice_t* fresh = rig.startVoice(0, 60);
    ASSERT_NE(fresh, nullptr);
    osc.assignVoiceSamples(fresh->poolPosition, 60, 1.0f);
    osc.applyVoiceUnisonMix(fresh->poolPosition, true);
    float loudest = 0.0f;
    for (int32_t b = 0; b < 24; ++b) {
        rig.renderBlock();
        for (float x : rig.left(fresh->poolPosition))
            loudest = std::max(loudest, std::fabs(x));
    }
    EXPECT_GT(loudest, 0.01f);
}

// The granular page sets loop, cut and transient while granular voices render and the editor
// switches the engines away and back: the settings reach the engines between blocks, a switch
// never leaves a setter holding a freed engine, and the engines end with the last values set.
TEST(COscillatorGranularThreads, LoopAndCutSettersBesideRenderingAndSwitches)
{
    enginetest::OscillatorVoiceRig rig;
    COscillator& osc = rig.oscillator(0);
    rig.prepare(0);
    osc.setGeneratorMode(2);
    for (int32_t row = 0; row < COscillator::kNumParameters; ++row)
        osc.applyParameter(row, nullptr, 0);
    std::vector<float> data(44100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = 0.5f * std::sin(0.0627f * static_cast<float>(i));
    auto sample = enginetest::makeSampleZone(enginetest::ZoneSpec(data));
    osc.setStackSample(0, sample.get());
    std::vector<voice_t*> voices;
    for (int32_t key : {52, 60, 67}) {
        voice_t* voice = rig.startVoice(0, key);
        ASSERT_NE(voice, nullptr);
        osc.assignVoiceSamples(voice->poolPosition, key, 1.0f);
        osc.applyVoiceUnisonMix(voice->poolPosition, true);
        voices.push_back(voice);
    }
    Core::Threads::Lock* processing = rig.engine().core().getProcessingLock();

    std::atomic<bool> done{false};
    std::thread page([&] {
        for (int32_t n = 0; n < 600; ++n) {
            osc.setGranularLoop(n % 3);
            osc.setGranularCut(n % 2);
            osc.setGranularTransient((n / 2) % 2);
        }
        osc.setGranularLoop(2);
        osc.setGranularCut(1);
        osc.setGranularTransient(0);
        done = true;
    });
    std::thread editor([&] {
        for (int32_t mode : {1, 2, 1, 2})
            osc.setGeneratorMode(mode);
    });
    bool allFinite = true;
    int32_t blocks = 0;
    while (!done.load() || blocks < 8) {
        Core::Threads::ScopedLock guard(processing);
        rig.renderBlock();
        for (voice_t* voice : voices)
            allFinite = allFinite && finite(rig.left(voice->poolPosition));
        ++blocks;
    }
    page.join();
    editor.join();
    EXPECT_TRUE(allFinite);
    ASSERT_EQ(osc.generatorMode, 2);
    for (voice_t* voice : voices) {
        const CGrainEngine* engine = osc.getVoiceGrainEngine(voice->poolPosition);
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->loopMode, 2);
        EXPECT_EQ(engine->cut, 1);
        EXPECT_EQ(engine->transient, 0);
    }
}

}  // namespace
