#include "source/fx/CImpulseRenderer.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

struct Rendered {
    std::vector<float> left, right;
};

// Renders the whole output of a source; a constant source of 1 shows the envelope itself.
Rendered render(const std::vector<float>& left, const std::vector<float>& right, const ImpulseShape& shape)
{
    CImpulseRenderer renderer;
    renderer.setup(left.data(), right.data(), int32_t(left.size()), shape);
    const int32_t length = renderer.getOutputLength();
    Rendered out{std::vector<float>(size_t(length), -1.0f), std::vector<float>(size_t(length), -1.0f)};
    renderer.render(out.left.data(), out.right.data(), length);
    return out;
}

ImpulseShape linearShape(float start, float attackTime, float attackLevel, float releaseTime, float releaseLevel)
{
    ImpulseShape shape;
    shape.startLevel = start;
    shape.attackTime = attackTime;
    shape.attackLevel = attackLevel;
    shape.releaseTime = releaseTime;
    shape.releaseLevel = releaseLevel;
    shape.attackCurve = shape.releaseCurve = 0.0f;
    return shape;
}

// The phase adds a float increment per frame, so levels drift by a few ulps per step.
constexpr float kLevelTolerance = 1e-4f;

}  // namespace

TEST(CImpulseRenderer, LinearAttackAndReleaseRiseAndFallOverHalfTheFramesEach)
{
    const std::vector<float> ones(1000, 1.0f), halves(1000, 0.5f);
    const Rendered out = render(ones, halves, linearShape(0.0f, 0.5f, 1.0f, 1.0f, 0.0f));
    ASSERT_EQ(out.left.size(), 1000u);
    for (size_t i = 0; i < 500; i += 25) {
        EXPECT_NEAR(out.left[i], float(i) / 500.0f, kLevelTolerance) << i;
        EXPECT_NEAR(out.right[i], 0.5f * float(i) / 500.0f, kLevelTolerance) << i;
    }
    for (size_t i = 500; i < 999; i += 25)
        EXPECT_NEAR(out.left[i], 1.0f - float(i - 500) / 500.0f, kLevelTolerance) << i;
    // The denormal guard lifts even the silent start.
    EXPECT_GT(out.left[0], 0.0f);
    // The last frame has no pair to interpolate with.
    EXPECT_EQ(out.left[999], 0.0f);
    EXPECT_EQ(out.right[999], 0.0f);
}

TEST(CImpulseRenderer, EnvelopeEdgeCases)
{
    // 128 frames and an attack of 64: the phase steps by 1/64, exact in binary, so the release
    // begins exactly at frame 64.
    const std::vector<float> ones(128, 1.0f);
    struct Case {
        const char* name;
        ImpulseShape shape;
        std::vector<std::pair<size_t, float>> expected;  // frame, level
    };
    const Case cases[] = {
        // No attack: the first frame is already the release, at the attack level.
        {"attack 0", linearShape(0.2f, 0.0f, 0.8f, 0.5f, 0.4f), {{0, 0.8f}, {32, 0.6f}, {64, 0.4f}, {126, 0.4f}}},
        // 0.64 release frames: the release takes one output frame, then the hold.
        {"release of less than a frame", linearShape(0.0f, 0.5f, 1.0f, 0.01f, 0.3f),
         {{32, 0.5f}, {64, 1.0f}, {65, 0.3f}, {126, 0.3f}}},
        {"release of one frame", linearShape(0.0f, 0.5f, 1.0f, 1.0f / 64.0f, 0.3f), {{64, 1.0f}, {65, 0.3f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rendered out = render(ones, ones, c.shape);
        for (auto [frame, level] : c.expected)
            EXPECT_NEAR(out.left[frame], level, kLevelTolerance) << frame;
        EXPECT_EQ(out.left[127], 0.0f);
    }
}

TEST(CImpulseRenderer, CurvesBendTheSegmentButKeepItsEnds)
{
    const std::vector<float> ones(200, 1.0f);
    ImpulseShape shape = linearShape(0.0f, 0.5f, 1.0f, 1.0f, 1.0f);
    EXPECT_NEAR(render(ones, ones, shape).left[50], 0.5f, kLevelTolerance);
    // Halfway through the attack: a positive curve starts slowly (1/12 at curve 10), a negative
    // one quickly (11/12 at curve -10).
    struct Case {
        float curve, halfway;
    };
    for (const Case& c : {Case{10.0f, 1.0f / 12.0f}, Case{-10.0f, 11.0f / 12.0f}}) {
        SCOPED_TRACE(c.curve);
        shape.attackCurve = c.curve;
        const Rendered out = render(ones, ones, shape);
        EXPECT_NEAR(out.left[50], c.halfway, 1e-3f);
        EXPECT_NEAR(out.left[0], 0.0f, 1e-6f);
        EXPECT_NEAR(out.left[101], 1.0f, kLevelTolerance);
    }
}

TEST(CImpulseRenderer, ReadStepResamplesAndStretchesTheEnvelopeOverTheSource)
{
    std::vector<float> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 1000.0f;
    const std::vector<float> ones(1000, 1.0f);

    // Step 2: half the frames; the attack lasts 250 output frames, covering 500 source frames.
    ImpulseShape shape = linearShape(0.0f, 0.25f, 1.0f, 1.0f, 0.0f);
    shape.readStep = 2.0f;
    const Rendered stepped = render(ones, ramp, shape);
    ASSERT_EQ(stepped.left.size(), 500u);
    EXPECT_NEAR(stepped.left[125], 0.5f, kLevelTolerance);
    EXPECT_NEAR(stepped.left[250], 1.0f, kLevelTolerance);
    // The release counts 750 source frames, but only 249 output frames remain.
    EXPECT_NEAR(stepped.left[250 + 75], 0.9f, kLevelTolerance);
    EXPECT_NEAR(stepped.right[100], 0.2f * 0.4f, kLevelTolerance);

    // Fractional steps interpolate linearly between neighbours.
    ImpulseShape flat = linearShape(1.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    for (float step : {0.5f, 1.5f, 0.3f}) {
        SCOPED_TRACE(step);
        flat.readStep = step;
        const Rendered out = render(ramp, ramp, flat);
        EXPECT_EQ(out.left.size(), size_t(1000.0 / double(step)));
        for (size_t i = 0; i + 1 < out.left.size(); i += 37) {
            const double position = double(i) * double(step);
            if (position + 1.0 < 1000.0) {
                EXPECT_NEAR(out.left[i], float(position / 1000.0), 1e-6f) << i;
            } else {
                EXPECT_EQ(out.left[i], 0.0f) << i;
            }
        }
    }
}

TEST(CImpulseRenderer, DegenerateSettingsGiveNoFrames)
{
    const std::vector<float> ones(10, 1.0f);
    CImpulseRenderer renderer;
    ImpulseShape shape;
    for (float step : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        shape.readStep = step;
        renderer.setup(ones.data(), ones.data(), 10, shape);
        EXPECT_EQ(renderer.getOutputLength(), 0) << step;
    }
    shape.readStep = 1.0f;
    renderer.setup(nullptr, nullptr, 10, shape);
    EXPECT_EQ(renderer.getOutputLength(), 0);
    std::vector<float> l(3, 5.0f), r(3, 5.0f);
    renderer.render(l.data(), r.data(), 3);
    EXPECT_EQ(r, std::vector<float>(3, 0.0f));
}
