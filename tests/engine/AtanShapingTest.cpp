#include "source/engine/dsp/AtanShaping.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(AtanShaping, SeriesClipIsContinuousAndFlatOutsideTheUnitRange)
{
    constexpr float kEdge = 0.744011521f;
    for (float sign : {1.0f, -1.0f}) {
        SCOPED_TRACE(sign);
        const float inside = atanSeriesClip(sign * 1.0f);
        const float justInside = atanSeriesClip(sign * std::nextafter(1.0f, 0.0f));
        const float justBeyond = atanSeriesClip(sign * std::nextafter(1.0f, 2.0f));
        // The series at 1 and the flat continuation agree to float rounding of the running sum.
        EXPECT_NEAR(inside, sign * kEdge, 2e-7f);
        EXPECT_NEAR(justInside, sign * kEdge, 5e-7f);
        EXPECT_EQ(justBeyond, sign * kEdge);
        EXPECT_EQ(atanSeriesClip(sign * 7.0f), sign * kEdge);
        EXPECT_EQ(atanSeriesClip(sign * 1e30f), sign * kEdge);
    }
    // Inside, the truncated series: x - x^3/3 + ... - x^11/11.
    for (float x : {-0.9f, -0.5f, -0.1f, 0.0f, 0.25f, 0.7f}) {
        SCOPED_TRACE(x);
        double expected = 0.0;
        for (int n = 0; n < 6; ++n)
            expected += (n % 2 ? -1.0 : 1.0) * std::pow(double(x), 2 * n + 1) / double(2 * n + 1);
        EXPECT_NEAR(atanSeriesClip(x), expected, 1e-6);
    }
    // Odd and monotonic across the whole range (the slope is 0 at the ends, where float
    // rounding of the running sum may wobble by an ulp or two).
    float previous = atanSeriesClip(-1.5f);
    for (int i = -1500; i <= 1500; ++i) {
        const float x = float(i) / 1000.0f;
        const float y = atanSeriesClip(x);
        EXPECT_EQ(y, -atanSeriesClip(-x));
        EXPECT_GE(y, previous - 2e-7f);
        previous = y;
    }
}

TEST(AtanShaping, FastAtanStaysWithinItsErrorBoundOverEveryOctave)
{
    // Ten points per octave from 2^-30 to 2^80, both signs, the octave edges included.
    double worst = 0.0;
    for (int octave = -30; octave < 80; ++octave) {
        for (int step = 0; step < 10; ++step) {
            const float a = std::ldexp(1.0f + float(step) / 10.0f, octave);
            for (float x : {a, -a}) {
                const double error = std::fabs(double(fastAtan(x)) - std::atan(double(x)));
                worst = std::max(worst, error);
                ASSERT_LE(error, 6e-4) << "x = " << x;
            }
        }
        const float below = std::nextafter(std::ldexp(1.0f, octave + 1), 0.0f);
        EXPECT_LE(std::fabs(double(fastAtan(below)) - std::atan(double(below))), 6e-4) << "x = " << below;
    }
    // The bound is the table's, not a loose one: the fit is coarser than float rounding.
    EXPECT_GT(worst, 1e-5);
}

TEST(AtanShaping, FastAtanEdgeCases)
{
    EXPECT_EQ(fastAtan(0.0f), 0.0f);
    EXPECT_NEAR(fastAtan(1.0f), 0.785398f, 3e-4f);
    EXPECT_NEAR(fastAtan(10.0f), 1.47099f, 6e-4f);
    for (float x : {0.001f, 0.3f, 1.0f, 3.5f, 10.0f, 1e5f}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(fastAtan(-x), -fastAtan(x));
    }
    for (float x : {std::ldexp(1.0f, 73), std::ldexp(1.7f, 90), 3e38f, INFINITY}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(fastAtan(x), 1.57079637f);
        EXPECT_EQ(fastAtan(-x), -1.57079637f);
    }
    // Not a number still gives a finite curve value.
    EXPECT_TRUE(std::isfinite(fastAtan(NAN)));
    // Tiny inputs come back as themselves.
    for (float x : {1e-30f, std::ldexp(1.5f, -27), std::ldexp(1.0f, -40)}) {
        SCOPED_TRACE(x);
        EXPECT_FLOAT_EQ(fastAtan(x), x);
    }
}

TEST(AtanShaping, CubicTableKeepsItsAnchorRows)
{
    const AtanCubicRow tiny = {0.0f, 1.0f, 1.0f, 1.0f};
    const AtanCubicRow unit = {0.00171578978f, 1.12720323f, -0.399798244f, 0.0562774427f};
    const AtanCubicRow flat = {1.57079637f, 0.0f, 0.0f, 0.0f};
    for (int e = 0; e <= 100; ++e)
        EXPECT_EQ(kAtanCubicTable[e], tiny) << e;
    EXPECT_EQ(kAtanCubicTable[127], unit);
    for (int e = 200; e <= 255; ++e)
        EXPECT_EQ(kAtanCubicTable[e], flat) << e;
    // Fitted rows never hold denormals, which would slow the audio path.
    for (const AtanCubicRow& row : kAtanCubicTable)
        for (float c : row)
            EXPECT_NE(std::fpclassify(c), FP_SUBNORMAL);
}
