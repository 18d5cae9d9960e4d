/*
 * Checks how CModMatrixShapeEnv renders a start level and a list of points into a lookup table,
 * and how lookups read that table back. Tests change points or the start level and then call
 * updateAllPoints, which clamps the point values in place and fills the table. A point's time is
 * the length of the segment leading to it, as a fraction of the input range, not its position.
 */
#include "source/modmatrix/CModMatrixShapeEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A shape with a table of its own, reset to the straight line and rendered.
struct OwnShape {
    OwnShape()
    {
        shape.setTable(table.data());
        shape.resetToLinear();
        shape.updateAllPoints();
    }

    // Declared before shape, so the buffer outlives the object that was given its address. The
    // fill value -9 lies outside the level range 0 to 1, so an entry the render skipped fails the
    // comparisons.
    std::vector<float> table = std::vector<float>(CModMatrixShapeEnv::kTableSize, -9.0f);
    CModMatrixShapeEnv shape;
};

libFX::NPoint point(double time, float level, float curve = 0.0f)
{
    libFX::NPoint p;
    p.timeMs = time;
    p.level = level;
    p.curve = curve;
    return p;
}

}  // namespace

TEST(CModMatrixShapeEnv, DefaultShapeRendersTheStraightLine)
{
    OwnShape s;
    // The last step is uneven: entry 510 holds 510/512, but 511 is already 1.0, so an input of
    // 1.0, which lands on entry 511, gives exactly 1.0.
    for (int i = 0; i <= 510; ++i)
        ASSERT_EQ(s.table[i], i / 512.0f) << i;
    EXPECT_EQ(s.table[511], 1.0f);
    EXPECT_EQ(s.table[512], 1.0f);
}

TEST(CModMatrixShapeEnv, DefaultLookups)
{
    OwnShape s;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        double x;
        float expected;
    };
    // The magnitude of x is scaled by 511 and interpolated: 0.5 lands on 255.5 and gives
    // 255.5/512. The sign is put back afterwards, and NaN reads as 0.
    const Row rows[] = {
        {0.0, 0.0f},  {0.5, 0.5f * 511 / 512},    {-0.5, -(0.5f * 511 / 512)}, {1.0, 1.0f},
        {3.0, 1.0f},  {510.0 / 511, 510.0f / 512}, {nan, 0.0f},                 {inf, 1.0f},
        {-inf, -1.0f},
    };
    for (const Row& row : rows)
        EXPECT_FLOAT_EQ(s.shape.lookup(row.x), row.expected) << row.x;

    const float inputs[4] = {0.5f, -1.0f, 2.0f, 0.0f};
    float outputs[4];
    s.shape.lookupBlock(inputs, outputs, 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(outputs[k], s.shape.lookup(inputs[k]));
}

TEST(CModMatrixShapeEnv, PointOfHalfTimeReachesItsLevelHalfWay)
{
    OwnShape s;
    s.shape.getPoint(0)->timeMs = 0.5;
    s.shape.updateAllPoints();
    for (int i = 0; i <= 254; ++i)
        ASSERT_EQ(s.table[i], i / 256.0f) << i;
    // Entry 255, the last of the 256 in this segment, already holds the target level instead of
    // 255/256. The level is then held to the end.
    for (int i = 255; i < 513; ++i)
        ASSERT_EQ(s.table[i], 1.0f) << i;
}

TEST(CModMatrixShapeEnv, SegmentsFollowTheCurveFormulaFromTheStartLevel)
{
    OwnShape s;
    s.shape.clearPoints();
    s.shape.startLevel = 0.2f;
    s.shape.insertPoint(-1, point(0.25, 1.0f, 5.0f));
    // The segments span 0.25 * 512 = 128 and 0.75 * 512 = 384 entries, so entry 200 lies at (200 -
    // 128) / 384 = 0.1875 of the second one.
    s.shape.insertPoint(-1, point(0.75, 0.0f, -3.0f));
    s.shape.updateAllPoints();
    EXPECT_EQ(s.table[0], 0.2f);
    for (int i : {10, 64, 100}) {
        const float w = i / 128.0f;
        EXPECT_NEAR(s.table[i], 0.2f + 0.8f * libFX::CNPointEnvelope::curveShape(w, 5.0f), 1e-6) << i;
    }
    for (int i : {200, 300, 500}) {
        const float w = (i - 128) / 384.0f;
        EXPECT_NEAR(s.table[i], 1.0f - libFX::CNPointEnvelope::curveShape(w, -3.0f), 1e-5) << i;
    }
    EXPECT_FALSE(s.shape.isLinear());
}

TEST(CModMatrixShapeEnv, LinearityLooksAtEverythingButTheTime)
{
    OwnShape s;
    EXPECT_TRUE(s.shape.isLinear());
    s.shape.getPoint(0)->timeMs = 0.3;
    s.shape.updateAllPoints();
    EXPECT_TRUE(s.shape.isLinear());
    s.shape.startLevel = 0.1f;
    s.shape.updateAllPoints();
    EXPECT_FALSE(s.shape.isLinear());
    s.shape.resetToLinear();
    // A second point breaks linearity even with zero length and an unchanged end level.
    s.shape.insertPoint(-1, point(0.0, 1.0f));
    EXPECT_FALSE(s.shape.isLinear());
}

TEST(CModMatrixShapeEnv, PointValuesAreClampedIntoTheRanges)
{
    OwnShape s;
    libFX::NPoint* p = s.shape.getPoint(0);
    p->timeMs = 1.7;
    p->level = -0.3f;
    p->curve = 35.0f;
    s.shape.updateAllPoints();
    EXPECT_EQ(p->timeMs, 1.0);
    EXPECT_EQ(p->level, 0.0f);
    EXPECT_EQ(p->curve, 20.0f);
    p->timeMs = std::numeric_limits<double>::quiet_NaN();
    p->level = std::numeric_limits<float>::quiet_NaN();
    s.shape.startLevel = std::numeric_limits<float>::quiet_NaN();
    s.shape.updateAllPoints();
    EXPECT_EQ(p->timeMs, 0.0);
    EXPECT_EQ(p->level, 0.0f);
    for (float v : s.table)
        ASSERT_FALSE(std::isnan(v));
}

TEST(CModMatrixShapeEnv, TimeIsFormattedAsAnInputPercentage)
{
    OwnShape s;
    s.shape.getPoint(0)->timeMs = 0.25;
    char text[libFX::CNPointEnvelope::kFormatTextCapacity];
    s.shape.formatTime(s.shape.getPoint(0), 0.5f, text);
    EXPECT_STREQ(text, "75.00% ->");
    s.shape.formatLevel(0.25f, text);
    EXPECT_STREQ(text, "25.00%");
}

TEST(CModMatrixShapeEnv, SegmentAtAnInputPosition)
{
    OwnShape s;
    s.shape.clearPoints();
    s.shape.insertPoint(-1, point(0.25, 1.0f));
    s.shape.insertPoint(-1, point(0.5, 0.0f));
    s.shape.updateAllPoints();
    struct Row {
        double x;
        int32_t index;
        double phase;
    };
    // A boundary belongs to the segment ending there. Past the last point, at 0.75, the rest
    // counts as segment 2: (0.875 - 0.75) / 0.25 = 0.5.
    const Row rows[] = {{0.125, 0, 0.5}, {0.25, 0, 1.0}, {0.5, 1, 0.5}, {0.875, 2, 0.5}};
    for (const Row& row : rows) {
        double phase = -1.0;
        int32_t index = -1;
        s.shape.getSegmentAt(row.x, &phase, &index);
        EXPECT_EQ(index, row.index) << row.x;
        EXPECT_DOUBLE_EQ(phase, row.phase) << row.x;
    }
}

TEST(CModMatrixShapeEnv, ShapesWithoutATableShareOne)
{
    CModMatrixShapeEnv a;
    CModMatrixShapeEnv b;
    EXPECT_EQ(a.getTable(), b.getTable());
    a.resetToLinear();
    a.updateAllPoints();
    // Rendering through one shape changes what the other reads, so a shape that needs its own
    // contents must call setTable first.
    EXPECT_FLOAT_EQ(b.lookup(0.5), 0.5f * 511 / 512);
}
