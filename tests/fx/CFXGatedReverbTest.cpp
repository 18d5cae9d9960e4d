/*
 * Checks the gated reverb by running buffers through it in the shared harness and reading the
 * output or the effect's getters. The fixture's one harness makes the effects and holds the
 * transport tempo they follow. A new tempo is taken up only when a block runs, so a run has to
 * come between setting it and reading the pre-delay, while a new time index counts at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "source/editor/fx/CFXGatedReverbEditor.h"
#include "source/fx/effects/CFXGatedReverb.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;
using fxtest::HarnessRender;

// Returns x.size() when no sample is strictly above the level, so a silent output reads as an
// onset past the end and not as frame 0.
size_t firstAbove(const std::vector<float>& x, float level)
{
    for (size_t n = 0; n < x.size(); ++n)
        if (std::fabs(x[n]) > level)
            return n;
    return x.size();
}

class CFXGatedReverbTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<CFXGatedReverb> make() { return harness.make<CFXGatedReverb>(10); }
    static void set(CInsertFX* effect, int32_t id, float value) { effect->getProperty(id)->setValue(value); }

    // Where the wet answer to an impulse starts at this tempo, after the pre-delay has glided.
    size_t wetOnset(float tempo)
    {
        EffectRef<CFXGatedReverb> reverb = make();
        set(reverb.get(), CFXGatedReverb::kMix, 1.0f);
        harness.transport.tempo = tempo;
        // The pre-delay glides to its value, so silence runs first; an impulse sent at once would
        // be measured while the delay was still moving.
        harness.run(reverb.get(), std::vector<float>(8192, 0.0f));
        HarnessRender out = harness.run(reverb.get(), testsupport::impulse(16384));
        EXPECT_EQ(out.allocations, 0);
        return firstAbove(out.left, 1e-6f);
    }

    // A tempo set on its transport outlives the effect that used it, so wetOnset sets the tempo on
    // every call.
    fxtest::EffectHarness harness;
};

TEST_F(CFXGatedReverbTest, TheFactoryMakesItWithItsTableAndNoteTexts)
{
    EffectRef<CFXGatedReverb> reverb = make();
    ASSERT_NE(reverb.get(), nullptr);
    EXPECT_STREQ(reverb->getName(), "Gated Reverb");
    fxtest::expectRows(reverb.get(), {
                                         {"GatedRevTime", "Gated Rev.Time", "GatdRevTime", 0.0f, 11.0f, 2.0f, 0.0f, 13},
                                         {"ReverbDamp", "Gated Rev.Damp", "GatdRevDamp", 0.0f, 1.0f, 0.01f, 0.0f, 1},
                                         {"HPFilter", "Gated Rev.Color", "GatdRevColor", 0.0f, 1.0f, 0.0f, 0.0f, 1},
                                         {"ReverbMix", "Gated RevMix", "GatdRevMix", 0.0f, 1.0f, 0.3f, 0.0f, 1},
                                     });
    Ostra::ParameterProperty* time = reverb->getProperty(CFXGatedReverb::kTime);
    // 3.99 gives the text of index 4, so the value is not simply cut to a whole number; 12 and -3
    // lie outside 0 to 11 and give an empty text.
    struct Case {
        float value;
        const char* text;
    } const cases[] = {{0.0f, "1/32"}, {2.0f, "1/8"}, {3.99f, "1/32D"}, {7.0f, "1/4D"}, {8.0f, "1/32T"},
                       {11.0f, "1/4T"}, {12.0f, ""}, {-3.0f, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(fxtest::textOf(time, c.value), c.text);
    }
    reverb->createEditor();
    EXPECT_NE(dynamic_cast<Merra::CFXGatedReverbEditor*>(reverb->getEditor()), nullptr);
}

TEST_F(CFXGatedReverbTest, TheGateTimeFollowsTempoAndIndex)
{
    // At 120 BPM a quarter lasts 500 ms and index 2, an eighth, 250 ms. Nine tenths of that is 225
    // ms, or 9922.5 samples at 44,100 Hz, cut to 9922.
    EXPECT_EQ(CFXGatedReverb::preDelayFor(120.0f, 2), 9922);
    EXPECT_EQ(CFXGatedReverb::preDelayFor(120.0f, 12), 3969);  // 100 ms
    // Tempo 0 and NaN both count as 1 BPM, so the gate time stays finite.
    EXPECT_EQ(CFXGatedReverb::preDelayFor(0.0f, 2), CFXGatedReverb::preDelayFor(1.0f, 2));
    EXPECT_EQ(CFXGatedReverb::preDelayFor(std::nanf(""), 2), CFXGatedReverb::preDelayFor(1.0f, 2));
    // The product is about 300 ms, right at 13,230 samples, where float rounding decides the cut;
    // the expected value is therefore computed in float as well.
    EXPECT_EQ(CFXGatedReverb::preDelayFor(120.0f, 11), int32_t(500.0f * 0.6666667f * 0.9f * 44100.0f * 0.001f));

    EffectRef<CFXGatedReverb> reverb = make();
    harness.run(reverb.get(), std::vector<float>(64, 0.0f));
    EXPECT_EQ(reverb->getPreDelaySamples(), 9922);
    EXPECT_EQ(reverb->getEngine().getTailThreshold(), 9922 + 100);

    // An index change applies at once; a tempo change at the next block.
    set(reverb.get(), CFXGatedReverb::kTime, 3.0f);
    EXPECT_EQ(reverb->getPreDelaySamples(), 19845);
    harness.transport.tempo = 150.0f;
    EXPECT_EQ(reverb->getPreDelaySamples(), 19845);
    harness.run(reverb.get(), std::vector<float>(64, 0.0f));
    EXPECT_EQ(reverb->getPreDelaySamples(), CFXGatedReverb::preDelayFor(150.0f, 3));

    // Tempo 0: an hour-long gate that the engine's line holds; the output stays finite.
    harness.transport.tempo = 0.0f;
    HarnessRender out = harness.run(reverb.get(), testsupport::noise(4096, 3, 0.5f));
    EXPECT_EQ(reverb->getPreDelaySamples(), CFXGatedReverb::preDelayFor(1.0f, 3));
    for (float x : out.left)
        ASSERT_TRUE(std::isfinite(x));
}

TEST_F(CFXGatedReverbTest, TheWetOnsetMovesByThePreDelayDifference)
{
    const size_t at120 = wetOnset(120.0f);
    const size_t at150 = wetOnset(150.0f);
    ASSERT_LT(at120, size_t(16384));
    // For an eighth this is 9922 - 7938 = 1984 samples. Comparing two onsets cancels the network's
    // own delay, which is the same at both tempos.
    const int32_t expected = CFXGatedReverb::preDelayFor(120.0f, 2) - CFXGatedReverb::preDelayFor(150.0f, 2);
    EXPECT_NEAR(double(at120) - double(at150), double(expected), 3.0);
    EXPECT_GT(at150, size_t(CFXGatedReverb::preDelayFor(150.0f, 2)));
}

TEST_F(CFXGatedReverbTest, MixLawColourAndTheTail)
{
    EffectRef<CFXGatedReverb> reverb = make();
    EXPECT_FLOAT_EQ(reverb->getDryGain(), 1.0f);
    // At the default mix of 0.3 the wet gain is twice the mix while the dry gain is still full.
    EXPECT_FLOAT_EQ(reverb->getWetGain(), 0.6f);

    // Colour 1: the network hears nothing, only the dry part remains.
    set(reverb.get(), CFXGatedReverb::kColor, 1.0f);
    const std::vector<float> noise = testsupport::noise(16384, 8, 0.5f);
    HarnessRender dry = harness.run(reverb.get(), noise);
    for (size_t n = 0; n < noise.size(); ++n)
        ASSERT_NEAR(dry.left[n], noise[n], 1e-6f) << n;

    // The tail lasts until the network has been silent for the pre-delay plus 100 samples.
    set(reverb.get(), CFXGatedReverb::kColor, 0.0f);
    harness.run(reverb.get(), testsupport::noise(16384, 9, 0.5f));
    EXPECT_TRUE(reverb->isTailActive());
    int32_t frames = 0;
    const std::vector<float> block(64, 0.0f);
    // The four-second limit ends the loop if the tail never stops; the check after it then fails
    // instead of the test hanging.
    while (reverb->isTailActive() && frames < 44100 * 4) {
        harness.run(reverb.get(), block);
        frames += 64;
    }
    EXPECT_FALSE(reverb->isTailActive());
    EXPECT_GE(reverb->getEngine().getSilenceCounter(), 9922 + 100);
    // The tail is only looked at between blocks of 64, so the counter may pass the threshold by
    // less than one block.
    EXPECT_LT(reverb->getEngine().getSilenceCounter(), 9922 + 100 + 64);
    reverb->resetTail();
    EXPECT_TRUE(reverb->isTailActive());

    reverb->setSendMode(true);
    EXPECT_FALSE(reverb->getProperty(CFXGatedReverb::kMix)->isAutomatable());
    EXPECT_FLOAT_EQ(reverb->getDryGain(), 0.0f);
    EXPECT_FLOAT_EQ(reverb->getWetGain(), 1.0f);
}

TEST_F(CFXGatedReverbTest, AtAHigherHostRateTheChainIsSizedForItsBlocks)
{
    // 512 host frames at 96,000 Hz are 235.2 frames at 44,100 Hz; cut to 235, plus 11 spare
    // frames, that makes 246.
    EXPECT_EQ(CombReverbChain::internalLength(512, 96000.0f), 246);
    EffectRef<CFXGatedReverb> reverb = make();
    reverb->setSampleRate(96000.0f);
    reverb->setBlockSize(512);
    EXPECT_EQ(reverb->getChain().getInternalLength(), 246);
    set(reverb.get(), CFXGatedReverb::kMix, 1.0f);
    std::vector<float> burst = testsupport::noise(4800, 4, 0.5f);
    // 50 ms of noise followed by silence up to one second, long enough for the answer behind the
    // 225 ms gate to appear in the output.
    burst.resize(96000, 0.0f);
    HarnessRender out = harness.run(reverb.get(), burst);
    EXPECT_EQ(out.allocations, 0);
    double energy = 0.0;
    for (float x : out.left) {
        ASSERT_TRUE(std::isfinite(x));
        energy += double(x) * double(x);
    }
    EXPECT_GT(energy, 1e-3);
}

}  // namespace
