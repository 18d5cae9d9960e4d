/*
 * Checks the reverb in three layers: the parameter table and the figures derived from it, the mix
 * of dry and wet, and the sound itself through energy ratios and the tail flag. Decay is judged by
 * ratios between two stretches of one render, so no exact output of the network is fixed here. The
 * last test changes the host rate, which brings the conversion to and from the network's own rate
 * into play.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "source/editor/fx/CFXReverbEditor.h"
#include "source/fx/effects/CFXReverb.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;
using fxtest::HarnessRender;

double energy(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t n = from; n < to && n < x.size(); ++n)
        sum += double(x[n]) * double(x[n]);
    return sum;
}

class CFXReverbTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<CFXReverb> make() { return harness.make<CFXReverb>(6); }
    static void set(CInsertFX* effect, int32_t id, float value) { effect->getProperty(id)->setValue(value); }

    fxtest::EffectHarness harness;
};

TEST_F(CFXReverbTest, TheFactoryMakesItAndTheDefaultsReachTheNetwork)
{
    EffectRef<CFXReverb> reverb = make();
    ASSERT_NE(reverb.get(), nullptr);
    EXPECT_STREQ(reverb->getName(), "TrashVerb");
    fxtest::expectRows(reverb.get(), {
                                         {"ReverbTime", "Revb. Time", "Rev. Time", 0.0f, 1.0f, 0.8f, 0.0f, 1},
                                         {"Rev.PreDly", "Revb. PreDelay", "Rev. PreDly", 0.0f, 100.0f, 0.8f, 0.0f, 0},
                                         {"ReverbDamp", "Revb. Damp", "Rev. Damp", 0.0f, 1.0f, 0.6f, 0.0f, 1},
                                         {"ReverbLPF", "Revb. Color", "Rev. Color", 0.0f, 1.0f, 0.0f, 0.0f, 1},
                                         {"ReverbModD", "Revb. Mod", "Rev. Mod", 0.0f, 1.0f, 0.83f, 0.0f, 1},
                                         {"ReverbWidth", "Revb. Width", "Rev. Width", 0.0f, 2.0f, 1.0f, 0.0f, 1},
                                         {"ReverbMix", "Revb. Mix", "Rev. Mix", 0.0f, 1.0f, 0.2f, 0.0f, 1},
                                     });
    ASSERT_NE(CFXReverb::getParameterRow(6), nullptr);
    EXPECT_EQ(CFXReverb::getParameterRow(6)->key, "ReverbMix");
    EXPECT_EQ(CFXReverb::getParameterRow(7), nullptr);

    // The default time of 0.8 gives a room of about 0.864, from which the combs get a feedback of
    // about 0.942.
    EXPECT_FLOAT_EQ(reverb->getRoom(), 2.8f / 3.24f);
    // The network maps the room value to its comb feedback.
    EXPECT_FLOAT_EQ(reverb->getEngine().getRoomSize(), 0.28f * (2.8f / 3.24f) + 0.7f);
    // 0.8 ms at 44100 Hz is 35.28 samples; the tail threshold takes the whole 35 and adds 100.
    EXPECT_NEAR(reverb->getPreDelaySamples(), 35.28f, 1e-3f);
    EXPECT_EQ(reverb->getEngine().getTailThreshold(), 35 + 100);
    EXPECT_FLOAT_EQ(reverb->getEngine().getModulationDepth(), 0.83f);
    EXPECT_FLOAT_EQ(reverb->getDryGain(), 1.0f);
    EXPECT_FLOAT_EQ(reverb->getWetGain(), 0.4f);

    reverb->createEditor();
    EXPECT_NE(dynamic_cast<Merra::CFXReverbEditor*>(reverb->getEditor()), nullptr);
}

TEST_F(CFXReverbTest, MixLawSendModeAndTheUnmodulatedColour)
{
    EffectRef<CFXReverb> reverb = make();
    struct Case {
        float mix, dry, wet;
    } const cases[] = {{0.0f, 1.0f, 0.0f}, {0.2f, 1.0f, 0.4f}, {0.5f, 1.0f, 1.0f}, {0.8f, 0.4f, 1.0f}, {1.0f, 0.0f, 1.0f}};
    // Dry stays full up to the middle and wet from the middle on: wet is min(1, 2 mix), dry is
    // min(1, 2 (1 - mix)). At 0.8 the dry gain is 2 x 0.2 = 0.4 and the wet gain stays at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mix);
        set(reverb.get(), CFXReverb::kMix, c.mix);
        EXPECT_NEAR(reverb->getDryGain(), c.dry, 1e-6f);
        EXPECT_NEAR(reverb->getWetGain(), c.wet, 1e-6f);
    }

    // Mix 0 at the network's own rate: the output is the input itself.
    set(reverb.get(), CFXReverb::kMix, 0.0f);
    const std::vector<float> noise = testsupport::noise(2048, 11, 0.5f);
    HarnessRender dry = harness.run(reverb.get(), noise);
    EXPECT_EQ(dry.allocations, 0);
    for (size_t n = 0; n < noise.size(); ++n)
        ASSERT_NEAR(dry.left[n], noise[n], 1e-6f) << n;

    float* colour = reverb->getParameter(CFXReverb::kColor);
    ASSERT_NE(colour, nullptr);
    // Writing the two floats directly tells the effect nothing until notifyChange. Equal values of
    // 0.5 read as a colour of 0, while setting the property to 0.25 gives 0.25 itself.
    colour[0] = 0.5f;
    colour[1] = 0.5f;
    reverb->getProperty(CFXReverb::kColor)->notifyChange();
    EXPECT_EQ(reverb->getColor(), 0.0f);
    set(reverb.get(), CFXReverb::kColor, 0.25f);
    EXPECT_EQ(reverb->getColor(), 0.25f);

    reverb->setSendMode(true);
    EXPECT_FALSE(reverb->getProperty(CFXReverb::kMix)->isAutomatable());
    // The same gains as a mix of 1, and the later 0.1 must not change them.
    EXPECT_FLOAT_EQ(reverb->getDryGain(), 0.0f);
    EXPECT_FLOAT_EQ(reverb->getWetGain(), 1.0f);
    set(reverb.get(), CFXReverb::kMix, 0.1f);
    EXPECT_FLOAT_EQ(reverb->getDryGain(), 0.0f);
    EXPECT_FLOAT_EQ(reverb->getWetGain(), 1.0f);
}

TEST_F(CFXReverbTest, ALongerTimeDecaysMoreSlowlyAndTheTailEnds)
{
    auto tailEnergy = [&](float time) {
        // A new reverb per call, so no tail of one time setting leaks into the other.
        EffectRef<CFXReverb> reverb = make();
        set(reverb.get(), CFXReverb::kMix, 1.0f);
        set(reverb.get(), CFXReverb::kTime, time);
        std::vector<float> burst = testsupport::noise(2048, 5, 0.5f);
        burst.resize(2048 + 22050, 0.0f);
        HarnessRender out = harness.run(reverb.get(), burst);
        EXPECT_EQ(out.allocations, 0);
        EXPECT_TRUE(reverb->isTailActive());
        // Early is the first 2048 frames after the burst, late the stretch from 0.25 to 0.5 s
        // after it. Their ratio drops the overall level, so the two time settings can be compared.
        const double early = energy(out.left, 2048, 2048 + 2048);
        const double late = energy(out.left, 2048 + 11025, 2048 + 22050);
        EXPECT_GT(early, 0.0);
        return late / early;
    };
    const double shortRatio = tailEnergy(0.0f);
    const double longRatio = tailEnergy(1.0f);
    EXPECT_GT(longRatio, shortRatio * 10.0);

    // After enough silence the network is quiet for longer than its pre-delay line.
    EffectRef<CFXReverb> reverb = make();
    set(reverb.get(), CFXReverb::kTime, 0.0f);
    // The combs answer only after their own lengths.
    harness.run(reverb.get(), testsupport::impulse(4096));
    EXPECT_TRUE(reverb->isTailActive());
    // Three seconds of silence at the shortest time let the network run quiet.
    harness.run(reverb.get(), std::vector<float>(44100 * 3, 0.0f));
    EXPECT_FALSE(reverb->isTailActive());
    reverb->resetTail();
    EXPECT_TRUE(reverb->isTailActive());
}

TEST_F(CFXReverbTest, TheChainFollowsTheHostRateAndBlockSize)
{
    EffectRef<CFXReverb> reverb = make();
    EXPECT_EQ(reverb->getChain().getInternalLength(), 512 + 1 + 10);
    reverb->setSampleRate(96000.0f);
    reverb->setBlockSize(512);
    // The length follows both settings: 512 x 44100 / 96000 is 235.2, so 235 + 1 + 10 = 246, while
    // before the change the block of 512 counted in full.
    EXPECT_EQ(reverb->getChain().getInternalLength(), 246);
    EXPECT_TRUE(reverb->getChain().isReady());

    // A 1 kHz tone through the dry path keeps its level and pitch across the two conversions.
    set(reverb.get(), CFXReverb::kMix, 0.0f);
    const std::vector<float> tone = testsupport::sine(1000.0, 96000.0, 9600, 0.5f);
    fxtest::StereoRender out = fxtest::render(reverb.get(), tone, 512);
    double peak = 0.0;
    // The first 50 ms are left out, so the start-up of the conversion does not count toward the
    // peak.
    for (size_t n = 4800; n < out.left.size(); ++n)
        peak = std::max(peak, std::fabs(double(out.left[n])));
    EXPECT_NEAR(peak, 0.5, 0.05);
}

}  // namespace
