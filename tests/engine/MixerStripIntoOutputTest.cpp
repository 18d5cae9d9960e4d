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
#include "source/presets/CQuorvelPreset.h"
#include "support/engine/EngineTestHarness.h"

using enginetest::EngineTestHarness;
using enginetest::HostBlocks;

// The oscillator sum's strip and the voice's output entry run in one pass while the strip's
// gain holds and no meter reads it. A second core whose metering keeps the two apart must give
// the same output to the bit: notes start, the sum's volume moves (a ramp), voices release and
// fade out.
TEST(MixerStripIntoOutput, OnePassSumsAsTheStripAndTheOutputApart)
{
    EngineTestHarness fused;
    EngineTestHarness apart;
    apart.dispatcher().getMasterMixer()->setMetering(true);
    HostBlocks fusedBlocks(64);
    HostBlocks apartBlocks(64);
    float loudest = 0.0f;
    float sumGain[2] = {};
    for (int32_t b = 0; b < 400; ++b) {
        for (EngineTestHarness* engine : {&fused, &apart}) {
            if (b == 2) {
                engine->dispatcher().noteOn(57, 0.9f, 0, 0);
                engine->dispatcher().noteOn(64, 0.7f, 23, 0);
            }
            if (b == 30 || b == 60)  // the oscillator sum's volume moves: ramps, then holds again
                engine->presets().mixerParams[CMasterMixer::kOscillators] = b == 30 ? 0.8f : 0.3f;
            if (b == 90) {
                engine->dispatcher().noteOff(57, 11, 0);
                engine->dispatcher().noteOff(64, 40, 0);
            }
        }
        fusedBlocks.process(fused.core(), 64);
        apartBlocks.process(apart.core(), 64);
        ASSERT_TRUE(enginetest::sameMainPair(fusedBlocks, apartBlocks, 64, loudest)) << "block " << b;
        if (b == 59 || b == 89)
            sumGain[b == 59 ? 0 : 1] = fused.dispatcher().getMasterMixer()->getLastGain(CMasterMixer::kOscillators);
        ASSERT_EQ(fused.pool().getActiveCount(), apart.pool().getActiveCount()) << "block " << b;
    }
    // The notes sounded, the sum's gain followed its volume (0.8 then 0.3, x 2 at -16 dB) and
    // the notes ended.
    EXPECT_GT(loudest, 0.01f);
    EXPECT_NEAR(sumGain[0], 1.6f * CMasterMixer::kOscillatorSumFactor, 0.02f);
    EXPECT_NEAR(sumGain[1], 0.6f * CMasterMixer::kOscillatorSumFactor, 0.02f);
    EXPECT_EQ(fused.pool().getActiveCount(), 0);
}
