#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "InsertFXTestSupport.h"
#include "source/editor/fx/CFXClipperEditor.h"
#include "source/fx/effects/CFXClipper.h"

namespace {

using fxtest::EffectRef;
using fxtest::render;

constexpr float kMinus6dB = 0.50118723f;  // 10^(-6/20)

// Frames after which a glide of factor 0.001 is settled far below float resolution.
constexpr size_t kSettle = 40000;

class CFXClipperTest : public fxtest::ContentLocationTest {
protected:
    CFXClipperTest() : clipper(new CFXClipper) {}

    void set(int32_t parameter, float value) { clipper->getProperty(parameter)->setValue(value); }
    static std::vector<float> constant(size_t frames, float value) { return std::vector<float>(frames, value); }

    EffectRef<CFXClipper> clipper;
};

TEST_F(CFXClipperTest, ParameterRowsAndProperties)
{
    struct Row {
        const char* key;
        const char* name;
        const char* shortName;
        float min, max, defaultValue, skew;
        const char* unit;
    } const rows[] = {
        {"ClipThreshold", "Threshold", "Threshold", -20, 0, 0, 0, "dB"},
        {"ClipFilter", "Clip Filter", "DistFltr", 20, 22050, 22050, 10, "Hz"},
        {"ClipPostGain", "Clipper Gain", "Dist. Gain", -24, 24, 0, 0, "dB"},
        {"ClipMix", "Clipper Mix", "Dist. Mix", 0, 1, 1, 0, "%"},
    };
    ASSERT_EQ(clipper->getParameterCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.key);
        Ostra::ParameterProperty* property = clipper->getProperty(i);
        ASSERT_NE(property, nullptr);
        EXPECT_STREQ(property->getInternalNameText(), row.key);
        EXPECT_STREQ(property->getNameText(), row.name);
        EXPECT_STREQ(property->getShortName(), row.shortName);
        EXPECT_EQ(property->getMin(), row.min);
        EXPECT_EQ(property->getMax(), row.max);
        EXPECT_EQ(property->getDefault(), row.defaultValue);
        EXPECT_EQ(property->getSkew(), row.skew);
        EXPECT_STREQ(property->getUnitText(), row.unit);
        EXPECT_TRUE(property->isAutomatable());
        EXPECT_EQ(clipper->getParameterRow(i)->key, row.key);
        EXPECT_NE(clipper->getParameter(i), nullptr);
    }
    EXPECT_EQ(clipper->getParameterRow(4), nullptr);
    EXPECT_EQ(clipper->getParameter(4), nullptr);
    EXPECT_EQ(clipper->getTailLength(), 10);
    EXPECT_STREQ(clipper->getName(), "Clipper");
}

TEST_F(CFXClipperTest, MinusSixDecibelsFlattensAUnitSine)
{
    set(CFXClipper::kThreshold, -6.0f);
    const std::vector<float> input = testsupport::sine(441.0, 44100.0, 4410);
    const fxtest::StereoRender out = render(clipper.get(), input);
    // Coefficient 1 passes the clipped sample; the float round trip of the filter step may
    // move it by an ulp or so.
    EXPECT_NEAR(testsupport::peak(out.left), kMinus6dB, 1e-6);
    EXPECT_NEAR(testsupport::peak(out.right), kMinus6dB, 1e-6);
    size_t flat = 0;
    for (size_t i = 0; i < input.size(); ++i) {
        if (std::fabs(input[i]) > kMinus6dB) {
            ++flat;
            EXPECT_NEAR(out.left[i], std::copysign(kMinus6dB, input[i]), 1e-6) << i;
        } else {
            EXPECT_NEAR(out.left[i], input[i], 1e-6) << i;
        }
    }
    // A unit sine lies above 0.5012 in magnitude for 1 - 2 asin(0.5012) / pi, about 2/3, of the time.
    EXPECT_NEAR(double(flat) / double(input.size()), 1.0 - 2.0 * std::asin(double(kMinus6dB)) / M_PI, 0.01);
}

TEST_F(CFXClipperTest, ASettledMixOfZeroGivesTheInput)
{
    set(CFXClipper::kThreshold, -20.0f);
    set(CFXClipper::kFilter, 100.0f);
    set(CFXClipper::kPostGain, 24.0f);
    set(CFXClipper::kMix, 0.0f);
    const std::vector<float> input = testsupport::sine(997.0, 44100.0, kSettle + 2000, 0.9f);
    const fxtest::StereoRender out = render(clipper.get(), input);
    for (size_t i = kSettle; i < input.size(); ++i)
        ASSERT_NEAR(out.left[i], input[i], 1e-6) << i;
}

TEST_F(CFXClipperTest, SendModeForcesFullyWetAndLeavingItRestoresTheMix)
{
    clipper->createEditor();
    set(CFXClipper::kThreshold, -6.0f);
    set(CFXClipper::kMix, 0.3f);
    const std::vector<float> input = constant(kSettle, 1.0f);
    EXPECT_NEAR(render(clipper.get(), input).left.back(), 1.0f + (kMinus6dB - 1.0f) * 0.3f, 1e-5);

    clipper->setSendMode(true);
    EXPECT_EQ(clipper->getMixTarget(), 1.0f);
    EXPECT_FALSE(clipper->getProperty(CFXClipper::kMix)->isAutomatable());
    // The editor takes its mix pair away and draws no send marker.
    auto* editor = dynamic_cast<Merra::CFXClipperEditor*>(clipper->getEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getMixDial(), nullptr);
    EXPECT_FALSE(editor->isSendMode());
    // A glide stored as a float stops where a thousandth of the distance is below half a float
    // step: within 3e-5 of a target of 1.
    EXPECT_NEAR(render(clipper.get(), input).left.back(), kMinus6dB, 3e-5);
    // A mix change while in send mode stays fully wet.
    set(CFXClipper::kMix, 0.5f);
    EXPECT_EQ(clipper->getMixTarget(), 1.0f);
    set(CFXClipper::kMix, 0.3f);

    clipper->setSendMode(false);
    EXPECT_NEAR(clipper->getMixTarget(), 0.3f, 1e-7);
    EXPECT_FALSE(clipper->getProperty(CFXClipper::kMix)->isAutomatable());
    EXPECT_NEAR(render(clipper.get(), input).left.back(), 1.0f + (kMinus6dB - 1.0f) * 0.3f, 1e-5);
}

// Gain and mix steps glide by 0.001 of the distance per frame: 1 - 0.999^1000 = 63.2 % after
// 1,000 frames, at every block size.
TEST_F(CFXClipperTest, GainAndMixGlideSixtyThreePercentInOneThousandFrames)
{
    const double covered = 1.0 - std::pow(0.999, 1000.0);
    const double gainTarget = std::pow(10.0, 6.0 / 20.0);
    const float x = 0.25f;
    for (int32_t block : {1, 64, 77, 512}) {
        SCOPED_TRACE(block);
        EffectRef<CFXClipper> effect(new CFXClipper);
        effect->getProperty(CFXClipper::kPostGain)->setValue(6.0f);
        const fxtest::StereoRender gainStep = render(effect.get(), constant(kSettle, x), block);
        // Frame 999 comes after the glide's 1,000th step.
        EXPECT_NEAR(gainStep.left[999] / x, 1.0 + covered * (gainTarget - 1.0), 1e-4);
        EXPECT_NEAR(testsupport::largestJump(gainStep.left), x * (gainTarget - 1.0) * 0.001, 1e-6);

        effect->getProperty(CFXClipper::kMix)->setValue(0.0f);
        const fxtest::StereoRender mixStep = render(effect.get(), constant(2000, x), block);
        EXPECT_NEAR(mixStep.left[999] / x, 1.0 + (gainTarget - 1.0) * (1.0 - covered), 1e-4);
    }
}

TEST_F(CFXClipperTest, ThresholdAndFilterActAtOnce)
{
    const fxtest::StereoRender open = render(clipper.get(), constant(100, 0.8f));
    EXPECT_NEAR(open.left.back(), 0.8f, 1e-6);
    set(CFXClipper::kThreshold, -6.0f);
    EXPECT_NEAR(render(clipper.get(), constant(1, 0.8f)).left[0], kMinus6dB, 1e-6);

    // From a settled 0.8 (the clip level now 0.5012), a cutoff of 220.5 Hz moves the filter by
    // a hundredth of the distance in the very next frame.
    set(CFXClipper::kThreshold, 0.0f);
    render(clipper.get(), constant(10, 0.0f));
    set(CFXClipper::kFilter, 220.5f);
    EXPECT_NEAR(clipper->getFilterCoefficient(), 0.01f, 1e-6);
    EXPECT_NEAR(render(clipper.get(), constant(1, 1.0f)).left[0], 0.01f, 1e-6);
}

TEST_F(CFXClipperTest, TwentyHertzGivesTheSameCoefficientAtAnyRate)
{
    for (float rate : {22050.0f, 44100.0f, 48000.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        EffectRef<CFXClipper> effect(new CFXClipper);
        effect->setSampleRate(rate);
        effect->getProperty(CFXClipper::kFilter)->setValue(20.0f);
        EXPECT_NEAR(effect->getFilterCoefficient(), 20.0 / 22050.0, 1e-10);
        // A unit step's first frame is the coefficient itself. The mix stage subtracts the unit
        // input again, so the result is only as fine as a float step near 1 (6e-8).
        const fxtest::StereoRender out = render(effect.get(), constant(2, 1.0f));
        EXPECT_NEAR(out.left[0], 0.000907029f, 1e-7);
        EXPECT_NEAR(out.left[1], 0.000907029f + (1.0f - 0.000907029f) * 0.000907029f, 1e-7);
        EXPECT_EQ(effect->getSampleRate(), rate);
    }
    // Below 20 Hz the cutoff stays at 20.
    clipper->getProperty(CFXClipper::kFilter)->setMin(1.0f);
    set(CFXClipper::kFilter, 5.0f);
    EXPECT_NEAR(clipper->getFilterCoefficient(), 0.000907029f, 1e-9);
}

TEST_F(CFXClipperTest, TenSilentFramesEndTheTail)
{
    render(clipper.get(), constant(64, 0.5f));
    EXPECT_TRUE(clipper->isTailActive());
    EXPECT_EQ(clipper->getTailCounter(), 0);
    for (int32_t counted : {3, 6, 9}) {
        render(clipper.get(), constant(3, 0.0f));
        EXPECT_EQ(clipper->getTailCounter(), counted);
        EXPECT_TRUE(clipper->isTailActive());
    }
    render(clipper.get(), constant(1, 0.0f));
    EXPECT_EQ(clipper->getTailCounter(), 10);
    EXPECT_FALSE(clipper->isTailActive());

    // A louder frame anywhere in a block ends the count: the walk stops there.
    std::vector<float> block = constant(8, 0.0f);
    block[2] = 1e-9f;
    render(clipper.get(), block);
    EXPECT_EQ(clipper->getTailCounter(), 0);
    EXPECT_TRUE(clipper->isTailActive());
    render(clipper.get(), constant(10, 0.0f), 10);
    EXPECT_FALSE(clipper->isTailActive());
}

TEST_F(CFXClipperTest, BypassPassesTheInputAndResetsTheFilter)
{
    set(CFXClipper::kFilter, 20.0f);
    set(CFXClipper::kThreshold, -6.0f);
    render(clipper.get(), constant(500, 1.0f));
    clipper->setBypass(true);
    const std::vector<float> input = testsupport::sine(441.0, 44100.0, 200);
    const fxtest::StereoRender bypassed = render(clipper.get(), input);
    EXPECT_EQ(bypassed.left, input);
    EXPECT_EQ(bypassed.right, input);

    // The reset emptied the filter: the first frame after bypass starts from zero (within the
    // mix stage's float resolution near 1).
    clipper->setBypass(false);
    EXPECT_NEAR(render(clipper.get(), constant(1, 1.0f)).left[0], kMinus6dB * 0.000907029f, 1e-7);
}

TEST_F(CFXClipperTest, AModulationPairScalesTheParameter)
{
    // A depth of -0.5 takes half of the range's share above the minimum: 0 dB -> -10 dB.
    float* pair = clipper->getParameter(CFXClipper::kThreshold);
    pair[0] = -0.5f;
    set(CFXClipper::kThreshold, 0.0f);
    EXPECT_NEAR(render(clipper.get(), constant(4, 0.9f)).left[3], std::pow(10.0, -10.0 / 20.0), 1e-5);
    // An offset of -0.25 on the normalised position: 0 dB -> -5 dB, and with the depth -2.5 dB.
    pair[0] = 0.0f;
    pair[1] = -0.25f;
    set(CFXClipper::kThreshold, 0.0f);
    EXPECT_NEAR(clipper->getThreshold(), std::pow(10.0, -5.0 / 20.0), 1e-5);
    pair[0] = -0.5f;
    set(CFXClipper::kThreshold, 0.0f);
    EXPECT_NEAR(clipper->getThreshold(), std::pow(10.0, -12.5 / 20.0), 1e-5);
}

TEST_F(CFXClipperTest, ItsEditorIsTheClipperEditor)
{
    EXPECT_EQ(clipper->getEditor(), nullptr);
    clipper->createEditor();
    auto* editor = dynamic_cast<Merra::CFXClipperEditor*>(clipper->getEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getEffect(), clipper.get());
    clipper->createEditor();
    EXPECT_EQ(clipper->getEditor(), editor);
}

TEST_F(CFXClipperTest, ADefaultPresetShapesTheFirstBlock)
{
    set(CFXClipper::kThreshold, -6.0f);
    set(CFXClipper::kPostGain, 6.0f);
    const std::string path = (effectFolder("Clipper") / "Default Preset.fxPreset").string();
    ASSERT_TRUE(CInsertFX::savePresetFile(clipper.get(), path.c_str()));
    EffectRef<CFXClipper> fresh(new CFXClipper);
    // No glide from unity gain: the preset's gain applies from the first frame.
    const float expected = kMinus6dB * float(std::pow(10.0, 6.0 / 20.0));
    EXPECT_NEAR(render(fresh.get(), constant(1, 1.0f)).left[0], expected, 1e-5);
}

}  // namespace
