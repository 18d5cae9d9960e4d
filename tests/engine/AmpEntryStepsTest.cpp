#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "CoreProcessTestSupport.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/voices/CModuleSetVoices.h"
#include "support/engine/EngineTestHarness.h"

using enginetest::EngineTestHarness;
using enginetest::HostBlocks;

namespace {

// The module set with its amplifier step taken as the interface's separate calls.
struct StepwiseAmplifierVoices : CModuleSetVoices {
    using CModuleSetVoices::CModuleSetVoices;
    uint32_t ampRenderOnEnvelope(int32_t amp, int32_t envelope, voice_t* voice, int32_t position, float** buffer,
                                 int32_t frames, bool metered, float (&peaks)[2], bool& ended) override
    {
        return IVoiceModules::ampRenderOnEnvelope(amp, envelope, voice, position, buffer, frames, metered, peaks,
                                                  ended);
    }
    // Never summed here: the strip and output entries after the amplifier run as their own.
    uint32_t ampRenderIntoSum(int32_t amp, int32_t envelope, voice_t* voice, int32_t position, float** buffer,
                              int32_t frames, bool metered, float (&peaks)[2], bool& ended, bool drumKit, float** bus,
                              bool& summed) override
    {
        return IVoiceModules::ampRenderIntoSum(amp, envelope, voice, position, buffer, frames, metered, peaks, ended,
                                               drumKit, bus, summed);
    }
};

// The real module set, counting the amplifier blocks that went through the mixer's sum at once.
struct SummingVoices : CModuleSetVoices {
    using CModuleSetVoices::CModuleSetVoices;
    uint32_t ampRenderIntoSum(int32_t amp, int32_t envelope, voice_t* voice, int32_t position, float** buffer,
                              int32_t frames, bool metered, float (&peaks)[2], bool& ended, bool drumKit, float** bus,
                              bool& summed) override
    {
        const uint32_t measured = CModuleSetVoices::ampRenderIntoSum(amp, envelope, voice, position, buffer, frames,
                                                                     metered, peaks, ended, drumKit, bus, summed);
        summedBlocks += summed ? 1 : 0;
        return measured;
    }
    int32_t summedBlocks = 0;
};

}  // namespace

// Notes through the real modules sound, meter and end alike whether the amplifier step is one
// call of the module set or the separate envelope, amplifier and meter calls.
TEST(AmpEntrySteps, TheOneCallStepSoundsAndEndsAsTheSeparateCalls)
{
    EngineTestHarness direct;
    EngineTestHarness stepwise;
    StepwiseAmplifierVoices steps(&stepwise.dispatcher());
    stepwise.dispatcher().setVoiceModules(&steps);
    direct.dispatcher().getMasterMixer()->setMetering(true);
    stepwise.dispatcher().getMasterMixer()->setMetering(true);
    HostBlocks directBlocks(64);
    HostBlocks stepwiseBlocks(64);
    float loudest = 0.0f;
    float meterPeak = 0.0f;
    int32_t endedAt = -1;
    for (int32_t b = 0; b < 400; ++b) {
        for (EngineTestHarness* engine : {&direct, &stepwise}) {
            if (b == 2) {
                engine->dispatcher().noteOn(60, 1.0f, 0, 0);
                engine->dispatcher().noteOn(67, 0.6f, 17, 0);
            }
            if (b == 40) {
                engine->dispatcher().noteOff(60, 5, 0);
                engine->dispatcher().noteOff(67, 30, 0);
            }
        }
        directBlocks.process(direct.core(), 64);
        stepwiseBlocks.process(stepwise.core(), 64);
        ASSERT_TRUE(enginetest::sameMainPair(directBlocks, stepwiseBlocks, 64, loudest)) << "block " << b;
        ASSERT_EQ(direct.pool().getActiveCount(), stepwise.pool().getActiveCount()) << "block " << b;
        // The first generator's mixer meter, fed from the amplifier's measured peaks.
        for (int32_t c = 0; c < 2; ++c) {
            const float shown = direct.dispatcher().getMasterMixer()->getDisplayedMeter(0, c);
            ASSERT_EQ(std::bit_cast<uint32_t>(shown),
                      std::bit_cast<uint32_t>(stepwise.dispatcher().getMasterMixer()->getDisplayedMeter(0, c)))
                << "block " << b << " meter " << c;
            meterPeak = std::max(meterPeak, shown);
        }
        if (b > 40 && endedAt < 0 && direct.pool().getActiveCount() == 0)
            endedAt = b;
    }
    stepwise.dispatcher().setVoiceModules(nullptr);
    EXPECT_GT(loudest, 0.01f);
    EXPECT_GT(meterPeak, 0.0f);
    EXPECT_GT(endedAt, 40) << "the released notes never ended";
}

// Without the mixer's meters the amplifier's block goes through the oscillator sum into its bus
// in one pass; the main pair must come out as with the amplifier, the strip and the output as
// separate steps, through note starts inside a block, the release, the fade and the end.
TEST(AmpEntrySteps, TheAmplifierBlockSummedInOnePassSoundsAsTheSeparateSteps)
{
    EngineTestHarness direct;
    EngineTestHarness stepwise;
    SummingVoices summing(&direct.dispatcher());
    StepwiseAmplifierVoices steps(&stepwise.dispatcher());
    direct.dispatcher().setVoiceModules(&summing);
    stepwise.dispatcher().setVoiceModules(&steps);
    for (EngineTestHarness* engine : {&direct, &stepwise})
        engine->dispatcher().getMasterMixer()->setMetering(false);
    HostBlocks directBlocks(64);
    HostBlocks stepwiseBlocks(64);
    float loudest = 0.0f;
    int32_t endedAt = -1;
    for (int32_t b = 0; b < 400; ++b) {
        for (EngineTestHarness* engine : {&direct, &stepwise}) {
            if (b == 2) {
                engine->dispatcher().noteOn(60, 1.0f, 0, 0);
                engine->dispatcher().noteOn(64, 0.8f, 23, 0);
            }
            if (b == 5)
                engine->dispatcher().noteOn(67, 0.6f, 41, 0);
            if (b == 40) {
                engine->dispatcher().noteOff(60, 5, 0);
                engine->dispatcher().noteOff(64, 0, 0);
                engine->dispatcher().noteOff(67, 30, 0);
            }
        }
        directBlocks.process(direct.core(), 64);
        stepwiseBlocks.process(stepwise.core(), 64);
        ASSERT_TRUE(enginetest::sameMainPair(directBlocks, stepwiseBlocks, 64, loudest)) << "block " << b;
        ASSERT_EQ(direct.pool().getActiveCount(), stepwise.pool().getActiveCount()) << "block " << b;
        if (b > 40 && endedAt < 0 && direct.pool().getActiveCount() == 0)
            endedAt = b;
    }
    direct.dispatcher().setVoiceModules(nullptr);
    stepwise.dispatcher().setVoiceModules(nullptr);
    EXPECT_GT(loudest, 0.01f);
    EXPECT_GT(endedAt, 40) << "the released notes never ended";
    // Most of the notes' blocks hold their gains: they must have taken the one pass.
    EXPECT_GT(summing.summedBlocks, 100);
}
