/*
 * Renders drawn envelopes into the lookup table that an LFO reads, and checks the table entry by
 * entry. Levels of 0..1 become outputs of -1..+1, segment times are fractions of the table, and
 * one extra entry at the end repeats the first. setShape is the usual path: replace the points,
 * update them, then render; the tests read the result through getShapeTable. The last two tests
 * take a shape through the preset store and through a whole engine, where an oscillator holds a
 * pointer to the table.
 */
#include "source/modmatrix/CCustomLFOShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/NPointEnvelopeBlock.h"
#include "support/engine/EngineTestHarness.h"

namespace {

using Shape = CCustomLFOShape::envelope_t;

// The time is the length of the segment that ends in this point, not a position: {0.25, ...}
// followed by {0.75, ...} fills the whole table.
struct PointSpec {
    double time;
    float level;
    float curve;
};

// Replaces the shape's points and renders it.
void setShape(Shape& shape, float start, const std::vector<PointSpec>& points)
{
    shape.clearPoints();
    for (const PointSpec& p : points) {
        libFX::NPoint point;
        point.timeMs = p.time;
        point.level = p.level;
        point.curve = p.curve;
        // Index -1 appends, so getPoint(0) is the first entry of the list.
        shape.insertPoint(-1, point);
    }
    shape.startLevel = start;
    shape.updateAllPoints();
    // Only this call renders the table; until then getShapeTable still shows the previous shape.
    shape.updateShapeTable();
}

// Copies one entry beyond kTableSize, so that the wrap entry is compared as well.
std::vector<float> tableOf(const Shape& shape)
{
    return std::vector<float>(shape.getShapeTable(), shape.getShapeTable() + Shape::kTableSize + 1);
}

TEST(CCustomLFOShape, TheDefaultShapeRisesFromJustAboveMinusOneToPlusOne)
{
    Shape shape;
    shape.updateShapeTable();
    const float* t = shape.getShapeTable();
    // Entry i is the level at (i + 1) / 1023: a float ramp, so a few ulps of slack.
    EXPECT_NEAR(t[0], -1.0f + 2.0f / 1023.0f, 1e-6f);
    // Entry 511 is level 512 / 1023, so it lies about 0.001 above the middle and not on it.
    EXPECT_NEAR(t[511], -1.0f + 2.0f * 512.0f / 1023.0f, 1e-5f);
    // The ramp is complete at entry 1022, (1022 + 1) / 1023 = 1, and entry 1023 holds the top.
    // That is why the check for a strict rise ends at 1022.
    EXPECT_EQ(t[1022], 1.0f);
    EXPECT_EQ(t[1023], 1.0f);
    EXPECT_EQ(t[1024], t[0]);
    for (int32_t i = 1; i <= 1022; ++i)
        ASSERT_GT(t[i], t[i - 1]) << i;
}

TEST(CCustomLFOShape, ANewShapeKeepsItsFirstRenderUntilTheNextOne)
{
    Shape shape;
    for (int32_t i = 0; i <= Shape::kTableSize; ++i)
        ASSERT_EQ(shape.getShapeTable()[i], -1.0f) << "the empty envelope rests at level 0";
    // The default point is already there, although the table does not show it before a render.
    EXPECT_EQ(shape.numPoints, 1);
    EXPECT_EQ(shape.startLevel, 0.0f);
}

TEST(CCustomLFOShape, LevelsMapToMinusOneToPlusOneAndAreClamped)
{
    // Start and point clamp to the same level in each row, so the whole table is flat and any
    // entry can be checked. Level 0.5 gives 2 x 0.5 - 1 = 0.
    const struct {
        const char* name;
        float start, level;
        float expected;
    } kCases[] = {
        {"half renders 0", 0.5f, 0.5f, 0.0f},
        {"below 0 renders -1", 0.0f, -0.4f, -1.0f},
        {"above 1 renders +1", 1.0f, 3.0f, 1.0f},
        {"NaN renders -1", 0.0f, std::numeric_limits<float>::quiet_NaN(), -1.0f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Shape shape;
        setShape(shape, c.start, {{1.0, c.level, 0.0f}});
        for (int32_t i : {0, 300, 1023, 1024})
            EXPECT_EQ(shape.getShapeTable()[i], c.expected) << i;
    }
}

TEST(CCustomLFOShape, SegmentTimesAreFractionsOfTheTable)
{
    Shape shape;
    // The second segment stays at full level, so the entries below 1 are those of the first
    // segment alone.
    setShape(shape, 0.0f, {{0.25, 1.0f, 0.0f}, {0.75, 1.0f, 0.0f}});
    int32_t rising = 0;
    for (int32_t i = 0; i < Shape::kTableSize; ++i)
        rising += shape.getShapeTable()[i] < 1.0f ? 1 : 0;
    // 0.25 x 1023 steps; where the segment's last partial step lands moves it by one.
    EXPECT_NEAR(rising, 256, 1);
}

TEST(CCustomLFOShape, ZeroAndTinyTimesStepInOneEntry)
{
    for (double time : {0.0, 1e-11, -0.5, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(time);
        Shape shape;
        // The middle point is the jump: low for half the table, then high. Half of 1023 steps
        // leaves about 511 low entries.
        setShape(shape, 0.0f, {{0.5, 0.0f, 0.0f}, {time, 1.0f, 0.0f}, {0.5, 1.0f, 0.0f}});
        // Zero, tiny, negative and NaN times all end up as the same smallest length, which is
        // shorter than one table step.
        EXPECT_DOUBLE_EQ(shape.getPoint(1)->timeMs, double(Shape::kMinSegmentTime));
        int32_t between = 0;
        int32_t low = 0;
        for (int32_t i = 0; i < Shape::kTableSize; ++i) {
            const float v = shape.getShapeTable()[i];
            between += v > -1.0f && v < 1.0f ? 1 : 0;
            low += v == -1.0f ? 1 : 0;
        }
        EXPECT_EQ(between, 0) << "no entry lies inside the jump";
        EXPECT_NEAR(low, 511, 1);
    }
}

TEST(CCustomLFOShape, PointsAreClampedToTheRanges)
{
    Shape shape;
    setShape(shape, 0.0f, {{2.0, 0.5f, 30.0f}, {0.5, 0.5f, -25.0f}});
    EXPECT_DOUBLE_EQ(shape.getPoint(0)->timeMs, 1.0);
    EXPECT_EQ(shape.getPoint(0)->curve, 20.0f);
    EXPECT_EQ(shape.getPoint(1)->curve, -20.0f);
}

TEST(CCustomLFOShape, CurvedShapesStayWithinRangeAndWrap)
{
    Shape shape;
    setShape(shape, 0.2f, {{0.3, 0.9f, 8.0f}, {0.3, 0.1f, -12.0f}, {0.4, 0.6f, 0.0f}});
    const std::vector<float> table = tableOf(shape);
    for (float v : table) {
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 1.0f);
    }
    // The curve ends at level 0.6 but starts at 0.2: the extra entry copies entry 0 and does not
    // continue the end.
    EXPECT_EQ(table[1024], table[0]);
}

TEST(CCustomLFOShape, TextsShowTheOutputLevelAndTheFraction)
{
    Shape shape;
    char text[libFX::CNPointEnvelope::kFormatTextCapacity];
    shape.formatLevel(0.75f, text);
    EXPECT_STREQ(text, "0.50");
    shape.formatLevel(0.0f, text);
    EXPECT_STREQ(text, "-1.00");
    libFX::NPoint point;
    point.timeMs = 0.25;
    // The second argument is added to the point's own time: 0.5 + 0.25 = 0.75.
    shape.formatTime(&point, 0.5f, text);
    EXPECT_STREQ(text, "0.75");
}

TEST(CCustomLFOShape, ASavedAndLoadedShapeRendersTheSameTable)
{
    Shape shape;
    // The block stores times in single precision; these survive it exactly.
    setShape(shape, 0.3f, {{0.25, 0.9f, 5.0f}, {0.0, 0.1f, 0.0f}, {0.5, 0.7f, -3.0f}, {0.125, 0.4f, 0.0f}});
    Core::CDataStore store(0);
    store.set_folder("custom_lfo_shape_1");
    saveNPointEnvelope(&shape, &store, false);

    Shape loaded;
    store.set_folder("custom_lfo_shape_1");
    ASSERT_TRUE(loadNPointEnvelope(&loaded, &store, false));
    loaded.updateShapeTable();
    // Four and not five: loading replaces the default point of the new shape.
    EXPECT_EQ(loaded.numPoints, 4);
    EXPECT_EQ(loaded.startLevel, shape.startLevel);
    for (int32_t p = 0; p < 4; ++p)
        EXPECT_EQ(loaded.getPoint(p)->timeMs, shape.getPoint(p)->timeMs) << p;
    const std::vector<float> a = tableOf(loaded), b = tableOf(shape);
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << i;
}

TEST(CCustomLFOShape, TheOscillatorsReadTheDispatchersShapesAsEdited)
{
    enginetest::EngineTestHarness engine;
    Shape* shape = engine.core().getCustomLFOShape(1);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(engine.core().getCustomLFOShape(3), nullptr);
    EXPECT_EQ(engine.core().getCustomLFOShape(-1), nullptr);
    // The oscillator keeps the address of the table, so rendering has to write in place; a table
    // that moved would leave this pointer behind.
    const float* read = engine.oscillator(4).manipulator.customShapeData[1];
    ASSERT_EQ(read, shape->getShapeTable());
    setShape(*shape, 1.0f, {{1.0, 1.0f, 0.0f}});
    EXPECT_EQ(read[100], 1.0f);
    setShape(*shape, 0.5f, {{1.0, 0.5f, 0.0f}});
    EXPECT_EQ(read[100], 0.0f) << "the edit is heard without handing the table out again";
}

}  // namespace
