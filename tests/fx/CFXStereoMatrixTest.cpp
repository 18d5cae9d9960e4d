/*
 * Renders known signals through a stereo effect and compares the output with a mid and side
 * formula worked out from the input. Every test takes a fresh effect from make(), changes its
 * values through set() and feeds it through the shared harness. A new value is a target: processed
 * samples move the working value towards it by 0.5 % of the gap, and reset() jumps there at once.
 * Tests that compare settled levels therefore call reset() or run enough samples first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "source/editor/fx/CFXStereoMatrixEditor.h"
#include "source/fx/effects/CFXStereoMatrix.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;
using Matrix = CFXStereoMatrix;

class CFXStereoMatrixTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<Matrix> make() { return harness.make<Matrix>(15); }

    void set(CInsertFX* effect, int32_t id, float value) { effect->getProperty(id)->setValue(value); }

    // Sample i of a channel delayed by one sample (0 before the first).
    static float previous(const std::vector<float>& signal, size_t i) { return i == 0 ? 0.0f : signal[i - 1]; }

    fxtest::EffectHarness harness;
    // Left and right must be different signals: with equal ones the side part would be zero and a
    // swap of the channels would not show.
    const std::vector<float> left = testsupport::noise(2048, 11, 0.5f);
    const std::vector<float> right = testsupport::noise(2048, 12, 0.5f);
};

TEST_F(CFXStereoMatrixTest, TheFactoryMakesItWithItsTableAndRows)
{
    EffectRef<Matrix> effect = make();
    ASSERT_NE(effect.get(), nullptr);
    EXPECT_STREQ(effect->getName(), "Stereo Matrix");
    fxtest::expectRows(effect.get(), {
        {"DelayLeft", "Left DelayTime", "LeftDlyTime", 0.0f, 25.0f, 0.0f, 0.0f, 0},
        {"DelayRight", "Right DelayTime", "RightDlyTime", 0.0f, 25.0f, 0.0f, 0.0f, 0},
        {"MonoLevel", "Mono Level", "MonoLevel", 0.0f, 200.0f, 100.0f, 0.0f, 2},
        {"StereoLevel", "Stereo Level", "StereoLevel", 0.0f, 200.0f, 100.0f, 0.0f, 2},
        {"MatrixMix", "Matrix Mix", "RevMix", 0.0f, 1.0f, 1.0f, 0.0f, 1},
    });
    EXPECT_STREQ(Matrix::getParameterRow(4)->key.c_str(), "MatrixMix");
    // The valid rows are 0 to 4; an index just past either end gives null.
    EXPECT_EQ(Matrix::getParameterRow(5), nullptr);
    EXPECT_EQ(Matrix::getParameterRow(-1), nullptr);
    EXPECT_TRUE(effect->isTailActive());
    EXPECT_EQ(effect->getLatency(), 0);
    // Construction ends every glide.
    EXPECT_EQ(effect->getMonoLevel(), 1.0f);
    // Levels are set in percent and read back as factors, so the default of 100 shows as 1.0.
    EXPECT_EQ(effect->getStereoLevel(), 1.0f);
    EXPECT_EQ(effect->getMix(), 1.0f);
    effect->createEditor();
    EXPECT_NE(dynamic_cast<Merra::CFXStereoMatrixEditor*>(effect->getEditor()), nullptr);
}

TEST_F(CFXStereoMatrixTest, AtItsDefaultsTheOutputIsTheInputOneSampleLate)
{
    EffectRef<Matrix> effect = make();
    const fxtest::HarnessRender out = harness.run(effect.get(), left, right, 37);
    EXPECT_EQ(out.allocations, 0);
    for (size_t i = 0; i < left.size(); ++i) {
        // Mid plus side gives the channel back: l = 0.4 and r = 0.2 make a mid of 0.3 and a left
        // side of 0.1. The tolerance covers the rounding.
        ASSERT_NEAR(out.left[i], previous(left, i), 1e-6f) << i;
        ASSERT_NEAR(out.right[i], previous(right, i), 1e-6f) << i;
    }
}

TEST_F(CFXStereoMatrixTest, MonoAndStereoLevelsScaleMidAndSides)
{
    // The shares are the levels divided by 100. In the wider case l = 0.4 and r = 0.2 have the mid
    // 0.3, so the left becomes 0.3 + 2 x 0.1 = 0.5 and the right 0.3 - 2 x 0.1 = 0.1.
    struct Case {
        const char* name;
        float mono;
        float stereo;
        float midShare;
        float sideShare;
    } const cases[] = {
        {"sides only", 0.0f, 100.0f, 0.0f, 1.0f},
        {"mid only", 100.0f, 0.0f, 1.0f, 0.0f},
        {"wider", 100.0f, 200.0f, 1.0f, 2.0f},
        {"both at half", 50.0f, 50.0f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectRef<Matrix> effect = make();
        set(effect.get(), Matrix::kMonoLevel, c.mono);
        set(effect.get(), Matrix::kStereoLevel, c.stereo);
        // Without the reset the levels would still be gliding from 1.0 and the first samples would
        // miss the 1e-6 limit.
        effect->reset();
        const fxtest::HarnessRender out = harness.run(effect.get(), left, right);
        for (size_t i = 0; i < left.size(); ++i) {
            const float l = previous(left, i);
            const float r = previous(right, i);
            const float mid = (l + r) * 0.5f;
            ASSERT_NEAR(out.left[i], c.midShare * mid + c.sideShare * (l - mid), 1e-6f) << i;
            ASSERT_NEAR(out.right[i], c.midShare * mid + c.sideShare * (r - mid), 1e-6f) << i;
        }
        if (c.stereo == 0.0f) {
            for (size_t i = 0; i < left.size(); ++i)
                ASSERT_NEAR(out.left[i], out.right[i], 1e-6f) << i;
        }
    }
}

TEST_F(CFXStereoMatrixTest, LevelsAndMixGlideAndSettle)
{
    EffectRef<Matrix> effect = make();
    set(effect.get(), Matrix::kMix, 0.0f);
    // Without a reset the mix glides: 0.995 per sample, so about 37 % is left after 200.
    (void)harness.run(effect.get(), std::vector<float>(200, 0.0f));
    EXPECT_NEAR(effect->getMix(), std::pow(0.995, 200.0), 1e-3);
    const std::vector<float> longLeft = testsupport::noise(8192, 21, 0.5f);
    const std::vector<float> longRight = testsupport::noise(8192, 22, 0.5f);
    // The mix has glided for 200 + 6144 samples when the check starts; 0.995 to that power is
    // about 1.5e-14, far below the tolerance. Input and output are compared at the same index,
    // since the dry path has no one-sample delay.
    const fxtest::HarnessRender out = harness.run(effect.get(), longLeft, longRight);
    // Once settled the dry input passes unchanged.
    for (size_t i = 6144; i < longLeft.size(); ++i) {
        ASSERT_NEAR(out.left[i], longLeft[i], 1e-6f) << i;
        ASSERT_NEAR(out.right[i], longRight[i], 1e-6f) << i;
    }
    // A level change glides too: the first sample moves only 0.5 % of the way.
    set(effect.get(), Matrix::kMix, 1.0f);
    effect->reset();
    set(effect.get(), Matrix::kMonoLevel, 0.0f);
    (void)harness.run(effect.get(), std::vector<float>(1, 0.0f));
    EXPECT_NEAR(effect->getMonoLevel(), 0.995f, 1e-6f);
}

TEST_F(CFXStereoMatrixTest, ADelayChangeGlidesInsteadOfJumping)
{
    EffectRef<Matrix> effect = make();
    // 441 samples are 2.5 periods: a jump of the delay would flip the tone's sign.
    const std::vector<float> tone = testsupport::sine(250.0, 44100.0, 16384, 0.5f);
    const fxtest::HarnessRender before = harness.run(effect.get(), std::vector<float>(tone.begin(), tone.begin() + 8192));
    set(effect.get(), Matrix::kDelayLeft, 10.0f);
    EXPECT_EQ(effect->getLeftDelay(), 0.0);
    const std::vector<float> head(tone.begin() + 8192, tone.begin() + 8256);
    const std::vector<float> tail(tone.begin() + 8256, tone.end());
    const fxtest::HarnessRender first = harness.run(effect.get(), head);
    // 10 ms at 44100 Hz are 441 samples. After 64 samples 1 - 0.995^64 = 0.274 of the way is done,
    // about 121 samples.
    EXPECT_NEAR(effect->getLeftDelay(), 441.0 * (1.0 - std::pow(0.995, 64.0)), 1e-3);
    EXPECT_NEAR(effect->getRightDelay(), 0.0, 1e-12);
    EXPECT_EQ(first.allocations, 0);
    const fxtest::HarnessRender rest = harness.run(effect.get(), tail);
    EXPECT_NEAR(effect->getLeftDelay(), 441.0, 0.1);
    // A jump of 441 samples would break the tone; the glide only bends its pitch.
    // The glide bends the pitch by at most 1 + 441 x 0.005 = 3.2 times.
    std::vector<float> joined(before.left);
    joined.insert(joined.end(), first.left.begin(), first.left.end());
    joined.insert(joined.end(), rest.left.begin(), rest.left.end());
    // The steepest step of this tone is about 0.0178 per sample, so the glide may reach 0.059,
    // while a jump by half a period could reach 1.0.
    const float toneStep = 0.5f * float(2.0 * M_PI * 250.0 / 44100.0);
    EXPECT_LT(testsupport::largestJump(joined), 3.3f * toneStep);
    EXPECT_LT(testsupport::largestJump(rest.right), 1.01f * toneStep);

    // Settled, an impulse comes out 442 samples late on the left, 1 on the right.
    (void)harness.run(effect.get(), std::vector<float>(1024, 0.0f));
    // 442 is the delay of 441 plus the fixed one sample. The 1024 zeros run before this outlast
    // the delay, so no tone is left to disturb the pulse.
    const fxtest::HarnessRender pulse = harness.run(effect.get(), testsupport::impulse(1024, 0));
    for (size_t i = 0; i < pulse.left.size(); ++i) {
        ASSERT_NEAR(pulse.left[i], i == 442 ? 1.0f : 0.0f, 1e-3f) << i;
        ASSERT_NEAR(pulse.right[i], i == 1 ? 1.0f : 0.0f, 1e-6f) << i;
    }
    // The delays follow the rate from the next block on.
    effect->setSampleRate(88200.0f);
    (void)harness.run(effect.get(), std::vector<float>(64, 0.0f));
    // At the doubled rate 10 ms are 882 samples, so the delay glides again until reset() puts it
    // on the new target.
    EXPECT_GT(effect->getLeftDelay(), 441.0 + 10.0);
    effect->reset();
    EXPECT_NEAR(effect->getLeftDelay(), 882.0, 1e-9);
}

TEST_F(CFXStereoMatrixTest, ResetSnapsTheGlidesButKeepsTheLine)
{
    EffectRef<Matrix> effect = make();
    (void)harness.run(effect.get(), left, right);
    set(effect.get(), Matrix::kStereoLevel, 0.0f);
    set(effect.get(), Matrix::kDelayRight, 1.0f);
    effect->reset();
    EXPECT_EQ(effect->getStereoLevel(), 0.0f);
    EXPECT_NEAR(effect->getRightDelay(), 44.1, 1e-9);
    // The line still holds the noise: the first outputs are its end, mixed to mono.
    const fxtest::HarnessRender out = harness.run(effect.get(), std::vector<float>(64, 0.0f));
    // Output 0 reads one sample plus the delay back: 1 on the left and 45.1 on the right, taken
    // here as 45. The limit of 1e-2 leaves room for the missing 0.1 sample.
    const float mid = (left.back() + right[right.size() - 45]) * 0.5f;
    EXPECT_NEAR(out.left[0], mid, 1e-2f);
    EXPECT_NE(out.left[0], 0.0f);
    // Bypassed, the input passes at once.
    effect->setBypass(true);
    const fxtest::HarnessRender bypassed = harness.run(effect.get(), left, right);
    // Exact equality holds because bypass skips even the fixed one-sample delay.
    EXPECT_EQ(bypassed.left, left);
    EXPECT_EQ(bypassed.right, right);
}

}  // namespace
