#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CoreProcessTestSupport.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/modmatrix/CModEnvelope.h"
#include "support/engine/EngineTestHarness.h"

using enginetest::EngineTestHarness;
using enginetest::HostBlocks;

namespace {

constexpr int32_t kFrames = 441;  // 10 ms

double rms(const std::vector<float>& samples, int32_t frames)
{
    double sum = 0.0;
    for (int32_t i = 0; i < frames; ++i)
        sum += double(samples[size_t(i)]) * samples[size_t(i)];
    return std::sqrt(sum / double(frames));
}

// One held key through amplifier 1, whose envelope index is 8 (modulation envelope 1); the
// level of the main pair per 10 ms block.
class ModEnvelopeVoices : public testing::Test {
protected:
    std::vector<double> levels(int32_t blocks)
    {
        engine.presets().ampEnvelopeSource[0] = 8;
        engine.dispatcher().noteOn(60, 1.0f, 0, 0);
        std::vector<double> out;
        for (int32_t b = 0; b < blocks; ++b) {
            host.process(engine.core(), kFrames);
            out.push_back(rms(host.channel(0), kFrames));
        }
        return out;
    }
    CModEnvelope& envelope() { return *engine.dispatcher().getModEnvelope(0); }

    EngineTestHarness engine;
    HostBlocks host{kFrames};
};

TEST_F(ModEnvelopeVoices, AnAmplifierFollowsAOneShotEnvelopeAndEndsWithIt)
{
    const std::vector<double> level = levels(30);
    ASSERT_GT(level[1], 1e-3) << "the voice sounds";
    // The fresh envelope falls from 1 to 0 in 200 ms: half way the gain is about half.
    EXPECT_NEAR(level[10] / level[1], 0.5 / 0.95, 0.12);
    EXPECT_LT(level[15], level[10]);
    EXPECT_LT(level[25], 1e-4) << "silent after the envelope's end";
    EXPECT_EQ(engine.pool().getActiveCount(), 0u) << "the voice ended with the envelope";
}

TEST_F(ModEnvelopeVoices, ALoopingEnvelopeLeavesTheAmplifierItsOwnEnvelope)
{
    envelope().getEnvelope().setMode(libFX::CNPointEnvelope::kModeLoop);
    const std::vector<double> level = levels(30);
    ASSERT_GT(level[1], 1e-3);
    EXPECT_GT(level[25], 0.5 * level[5]) << "the analogue envelope holds the key's level";
    EXPECT_EQ(engine.pool().getActiveCount(), 1u);
}

}  // namespace
