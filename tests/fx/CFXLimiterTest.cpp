/*
 * Exercises the limiter effect through its properties, its core and rendered audio. Tests set
 * values through the properties, render a signal through the shared harness and compare the output
 * with the input 110 frames earlier or with the expected peak. The last test builds a whole core
 * instead, to see which parameters become modulation targets. The effect carries state from one
 * render to the next, so renders that have to start alike are preceded by a reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "source/editor/fx/CFXLimiterEditor.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/effects/CFXLimiter.h"
#include "source/modmatrix/CModHandler.h"
#include "support/FXTestEffects.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;
using Limiter = CFXLimiter;

constexpr size_t kLatency = 110;

class CFXLimiterTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<Limiter> make() { return harness.make<Limiter>(16); }

    void set(CInsertFX* effect, int32_t id, float value) { effect->getProperty(id)->setValue(value); }

    fxtest::EffectHarness harness;
};

TEST_F(CFXLimiterTest, TheFactoryMakesItWithItsTable)
{
    EffectRef<Limiter> effect = make();
    ASSERT_NE(effect.get(), nullptr);
    EXPECT_STREQ(effect->getName(), "Limiter");
    // Each row gives key, name, short name, minimum, maximum, default, curve and unit code; the
    // input gain's maximum is 12 dB as a factor, 10^(12/20) = 3.981072. The false on the last row
    // matches the one parameter that the final test finds missing among the automatable ones.
    fxtest::expectRows(effect.get(), {
        {"LimiterInputGain", "Limiter InputGain", "LmtrInGn", 0.0f, 3.981072f, 1.0f, 0.0f, 3},
        {"LimiterRelease", "Limiter Release", "LmtrRls", 0.5f, 1000.0f, 90.0f, 10.0f, 0},
        {"LimiterThreshold", "Limiter Threshold", "LmtrThrsld", -48.0f, 0.0f, 0.0f, 0.0f, 4},
        {"LimiterOutputGain", "Limiter OutputGain", "LmtrOutGn", 0.0f, 4.0f, 1.0f, 2.0f, 3},
        {"LimiterMix", "Limiter Mix", "LmtrMix", 0.0f, 1.0f, 1.0f, 0.0f, 1},
        {"LimiterAutogain", "Limiter Autogain", "LmtrAutoGn", 0.0f, 1.0f, 0.0f, 0.0f, 8, false},
    });
    EXPECT_TRUE(effect->isTailActive());
    EXPECT_EQ(effect->getParameter(5), effect->getParameter(0) + 10);
    EXPECT_EQ(effect->getParameter(6), nullptr);
    effect->createEditor();
    EXPECT_NE(dynamic_cast<Merra::CFXLimiterEditor*>(effect->getEditor()), nullptr);
}

TEST_F(CFXLimiterTest, ThresholdReachesTheCoreAsALinearLevelAndTheReleaseAlwaysShowsMs)
{
    EffectRef<Limiter> effect = make();
    // The linear level is 10^(dB/20): -6 dB gives 0.50119 and -48 dB gives 0.0039811. The
    // tolerance below scales with the level, so the quiet end is held as tightly as full scale.
    const struct {
        float decibels;
        float linear;
    } cases[] = {{0.0f, 1.0f}, {-48.0f, 0.0039811f}, {-6.0f, 0.50119f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decibels);
        set(effect.get(), Limiter::kThreshold, c.decibels);
        EXPECT_NEAR(effect->getCore().getThreshold(), c.linear, c.linear * 1e-4f);
    }
    Ostra::ParameterProperty* release = effect->getProperty(Limiter::kRelease);
    EXPECT_EQ(fxtest::textOf(release, 90.0f), "90.00 ms");
    EXPECT_EQ(fxtest::textOf(release, 90.0f, Ostra::kTextWithUnit), "90.00 ms");
    EXPECT_EQ(fxtest::textOf(release, 0.5f), "0.50 ms");
}

TEST_F(CFXLimiterTest, AnImpulseOverTheCeilingComesOutLateAtTheCeiling)
{
    EffectRef<Limiter> effect = make();
    effect->createEditor();
    auto* editor = static_cast<Merra::CFXLimiterEditor*>(effect->getEditor());
    // Two calls: the editor reads the gain 17 frames after the hold ended.
    std::vector<float> signal = testsupport::impulse(128, 0);
    // Twice the ceiling of 1.0, so the limiter needs a gain of 0.5 to bring the peak down to 1.0
    // when it leaves at frame 110.
    signal[0] = 2.0f;
    const fxtest::HarnessRender out = harness.run(effect.get(), signal);
    EXPECT_EQ(out.allocations, 0);
    for (size_t i = 0; i < out.left.size(); ++i) {
        SCOPED_TRACE(i);
        if (i == kLatency) {
            EXPECT_NEAR(out.left[i], 1.0f, 1e-6f);
            EXPECT_NEAR(out.right[i], 1.0f, 1e-6f);
        } else {
            ASSERT_EQ(out.left[i], 0.0f);
            ASSERT_EQ(out.right[i], 0.0f);
        }
    }
    // The editor still shows its starting gain after the render; it picks up the effect's gain
    // only when its timer fires.
    EXPECT_EQ(editor->getShownGain(), 1.0f);
    editor->onTimer();
    EXPECT_NEAR(editor->getShownGain(), 0.5f, 1e-3f);
}

TEST_F(CFXLimiterTest, UnderTheCeilingTheOutputIsTheInputDelayedAtEveryRateAndBlockSize)
{
    EffectRef<Limiter> effect = make();
    // Peaks of 0.4 stay under the default ceiling of 1.0, so no gain change mixes into the
    // comparison; different seeds per channel would expose swapped sides.
    const std::vector<float> left = testsupport::noise(2048, 3, 0.4f);
    const std::vector<float> right = testsupport::noise(2048, 4, 0.4f);
    const fxtest::HarnessRender first = harness.run(effect.get(), left, right);
    for (size_t i = 0; i + kLatency < left.size(); ++i) {
        ASSERT_NEAR(first.left[i + kLatency], left[i], 1e-6f) << i;
        ASSERT_NEAR(first.right[i + kLatency], right[i], 1e-6f) << i;
    }
    // A block-size change reaches nothing: the same signal gives the same output.
    effect->reset();
    effect->setBlockSize(16);
    EXPECT_EQ(effect->getBlockSize(), 512);
    const fxtest::HarnessRender second = harness.run(effect.get(), left, right, 7);
    EXPECT_EQ(second.left, first.left);
    EXPECT_EQ(second.right, first.right);
    // Latency is a fixed count of frames, not a fixed time: 110 frames last 2.5 ms at 44100 Hz and
    // 0.57 ms at 192000 Hz.
    for (float rate : {44100.0f, 48000.0f, 88200.0f, 192000.0f}) {
        effect->setSampleRate(rate);
        EXPECT_EQ(effect->getLatency(), 110) << rate;
    }
    // Bypassed, the input passes at once.
    effect->setBypass(true);
    const fxtest::HarnessRender bypassed = harness.run(effect.get(), left, right);
    EXPECT_EQ(bypassed.left, left);
    EXPECT_EQ(bypassed.right, right);
}

TEST_F(CFXLimiterTest, ThresholdReleaseAndGainsShapeALoudSine)
{
    EffectRef<Limiter> effect = make();
    const std::vector<float> loud = testsupport::sine(220.0, 44100.0, 16384, 0.9f);
    struct Case {
        const char* name;
        float threshold;
        float inputGain;
        float outputGain;
        float mix;
        float autoGain;
        float peak;
    } const cases[] = {
        {"at -6 dB", -6.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.50119f},
        {"input gain pushes into the ceiling", 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, 1.0f},
        {"output gain after the ceiling", -6.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.25059f},
        {"auto gain brings the ceiling back to full scale", -6.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {"mix 0 is the delayed input", -6.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.9f},
    };
    // Every case sets all five values, so no setting carries over from the case before. With
    // output gain 0.5 the -6 dB ceiling of 0.50119 drops to 0.25059; with auto gain it is scaled
    // back up to 1.0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(effect.get(), Limiter::kThreshold, c.threshold);
        set(effect.get(), Limiter::kInputGain, c.inputGain);
        set(effect.get(), Limiter::kOutputGain, c.outputGain);
        set(effect.get(), Limiter::kMix, c.mix);
        set(effect.get(), Limiter::kAutoGain, c.autoGain);
        effect->reset();
        const fxtest::HarnessRender out = harness.run(effect.get(), loud);
        // The first 8192 frames, about 186 ms or two of the default 90 ms release times, are
        // dropped so that only the settled gain is measured.
        const std::vector<float> settled(out.left.begin() + 8192, out.left.end());
        EXPECT_NEAR(testsupport::peak(settled), c.peak, 0.01f);
    }
}

TEST(CFXLimiterTargets, TheAutoGainSwitchIsNeitherAHostParameterNorAModulationTarget)
{
    CQuorvel core(nullptr);
    CFXManager& fx = *core.getDispatcher()->getFXManager();
    CModHandler& matrix = *core.getDispatcher()->getModHandler();
    CInsertFX* effect = fx.createEffect(16);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getPropertyManager().getAutomatableProperties().size(), size_t(5));
    fxtest::placeEffect(fx, 1, 2, effect, 16);
    const int32_t before = matrix.getNumTargets();
    fx.registerSlotTargets(1, 2, effect);
    EXPECT_EQ(matrix.getNumTargets(), before + 5);
    // The slot keeps one entry for each parameter index, the auto gain's included; that entry has
    // a null target, which is why only five targets were added.
    const SlotTargetEntry* entries = fx.getSlotRecord(1, 2)->targets;
    ASSERT_NE(entries, nullptr);
    for (int32_t i = 0; i < Limiter::kNumParameters; ++i)
        EXPECT_EQ(entries[i].target != nullptr, i != Limiter::kAutoGain) << i;
    fx.removeEffect(1, 2);
}

}  // namespace
