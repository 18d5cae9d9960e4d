// The drawing helpers: the drag-to-value gesture, curves and knob geometry, colour and rectangle
// glides, the animation step on the tick seam, hit tests, ramps and level tables, and the shapes
// and frame styles on their pixels.
#include "lib/Merra_DrawingHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ColourRectChecks.h"
#include "support/DisplayCanvas.h"
#include "CORE/TickCount.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CValueDragger.h"

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Merra::CValueDragger;
using libtest::same;

namespace {

// Checks the drawing helpers against numbers worked out by hand, first by return value and then by
// the ink they leave on a canvas. The dragger tests feed positions through beginDrag and drag and
// read getValue after each step, so the order of the calls is part of what they check. The tick
// test replaces the tick source with a fake one and has to take it out again at its end. The pixel
// tests draw on a black canvas made for one of two backends, and call finish before they read a
// pixel.
constexpr int32_t kLeft = 0x2, kRight = 0x8, kShift = 0x10;

// Returns a new dragger by value, so a section that starts from it carries over no steps, snap or
// inversion from the section before.
CValueDragger vertical()
{
    CValueDragger dragger;
    dragger.init(CValueDragger::kVertical);
    return dragger;
}

// A vertical drag from 0.25 at y 300 to where the value before snap and steps is the raw one.
float dragTo(CValueDragger& dragger, float raw)
{
    // beginDrag has to come first, because the next line reads the baseValue it leaves behind.
    dragger.beginDrag(0.25f, CPoint(50, 300), kLeft);
    // The full range takes 200 pixels and y grows downwards. With a base of 0.25, a raw value of
    // 0.1 is -0.15 * 200 = -30 pixels, so the pointer goes to y 330. Rounding to whole pixels
    // limits raw to multiples of 0.005 from the base.
    dragger.drag(CPoint(50, 300 - std::round(double(raw - dragger.baseValue) * 200.0)), kLeft);
    return dragger.getValue();
}

}  // namespace

TEST(CValueDragger, CoarseAndFineDrags)
{
    const struct {
        const char* name;
        int32_t buttons;
        // The drag goes 100 pixels up. Coarse, that is 100 / 200 = 0.5 on top of 0.25; fine is ten
        // times slower, 100 / 2000 = 0.05.
        float expected;
    } rows[] = {{"left", kLeft, 0.75f}, {"right: fine", kRight, 0.30f}, {"left with shift: fine", kLeft | kShift, 0.30f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CValueDragger dragger = vertical();
        dragger.beginDrag(0.25f, CPoint(40, 300), row.buttons);
        dragger.drag(CPoint(40, 200), row.buttons);
        EXPECT_NEAR(dragger.getValue(), row.expected, 1e-6f);
    }
    // Horizontal movement is ignored by a vertical dragger; a horizontal one counts rightwards.
    CValueDragger dragger = vertical();
    dragger.beginDrag(0.25f, CPoint(40, 300), kLeft);
    dragger.drag(CPoint(140, 300), kLeft);
    EXPECT_NEAR(dragger.getValue(), 0.25f, 1e-6f);
    // init turns the same dragger to the other axis. The drag below goes 50 pixels right and 50
    // up: 0.25 + 50 / 200 = 0.5, and the upward part must add nothing.
    dragger.init(CValueDragger::kHorizontal);
    dragger.beginDrag(0.25f, CPoint(40, 300), kLeft);
    dragger.drag(CPoint(90, 250), kLeft);
    EXPECT_NEAR(dragger.getValue(), 0.5f, 1e-6f);
    // Without a button nothing moves.
    dragger.drag(CPoint(140, 250), 0);
    EXPECT_NEAR(dragger.getValue(), 0.5f, 1e-6f);
}

// Changing the speed in the middle of a drag must not reapply the new speed to the distance
// already covered, or the value would jump. The distance before the switch keeps its old speed: 40
// pixels at 0.005 give 0.45, and the pixel that brings shift gives 0.455.
TEST(CValueDragger, ShiftMidDragKeepsTheValueAndSlowsItTenfold)
{
    CValueDragger dragger = vertical();
    dragger.beginDrag(0.25f, CPoint(0, 300), kLeft);
    dragger.drag(CPoint(0, 260), kLeft);
    EXPECT_NEAR(dragger.getValue(), 0.45f, 1e-6f);
    // The step that presses shift still moves one coarse pixel; from there on ten pixels move
    // as much as one did.
    dragger.drag(CPoint(0, 259), kLeft | kShift);
    EXPECT_NEAR(dragger.getValue(), 0.455f, 1e-5f) << "no jump";
    // Ten fine pixels of 0.0005 add 0.005.
    dragger.drag(CPoint(0, 249), kLeft | kShift);
    EXPECT_NEAR(dragger.getValue(), 0.46f, 1e-5f);
    // The step that releases shift is still a fine one, so it adds 0.0005; the next pixel adds
    // 0.005 again.
    dragger.drag(CPoint(0, 248), kLeft);
    EXPECT_NEAR(dragger.getValue(), 0.4605f, 1e-5f) << "back to coarse, again without a jump";
    dragger.drag(CPoint(0, 247), kLeft);
    EXPECT_NEAR(dragger.getValue(), 0.4655f, 1e-5f);
}

TEST(CValueDragger, StepsSnapInversionAndClamping)
{
    CValueDragger dragger = vertical();
    // Five steps lie at 0, 0.25, 0.5, 0.75 and 1, and the nearest one wins: 0.1 * 4 = 0.4 goes
    // down to 0, while 0.13 * 4 = 0.52 goes up to the first step.
    dragger.setSteps(true, 5);
    EXPECT_FLOAT_EQ(dragTo(dragger, 0.1f), 0.0f);
    EXPECT_FLOAT_EQ(dragTo(dragger, 0.13f), 0.25f);
    // One step would leave no interval between the ends of the range, so the count is raised to
    // two.
    dragger.setSteps(true, 1);
    EXPECT_EQ(dragger.steps, 2);

    dragger = vertical();
    // Raw values within 0.02 of 0.5 stick to 0.5. Outside that zone the value is shifted by 0.02
    // towards the snap point, so that it leaves the zone without a jump: 0.47 reads 0.49 and 0.53
    // reads 0.51.
    dragger.setSnap(true, 0.5f, 0.02f);
    EXPECT_NEAR(dragTo(dragger, 0.49f), 0.5f, 1e-5f);
    EXPECT_NEAR(dragTo(dragger, 0.47f), 0.49f, 1e-5f);
    EXPECT_NEAR(dragTo(dragger, 0.53f), 0.51f, 1e-5f);
    // The shift outside the snap zone must not show before the pointer has moved, or a mere click
    // would change the value. Neither beginDrag nor a drag of no distance may alter 0.25.
    dragger.beginDrag(0.25f, CPoint(0, 300), kLeft);
    EXPECT_FLOAT_EQ(dragger.getValue(), 0.25f) << "an unmoved drag keeps its value";
    dragger.drag(CPoint(0, 300), kLeft);
    EXPECT_FLOAT_EQ(dragger.getValue(), 0.25f);

    dragger = vertical();
    dragger.setInverted(true);
    dragger.beginDrag(0.5f, CPoint(0, 300), kLeft);
    // Inverted, 20 pixels up take 0.1 away instead of adding it.
    dragger.drag(CPoint(0, 280), kLeft);
    EXPECT_NEAR(dragger.getValue(), 0.4f, 1e-6f);
    // 200 pixels up would give 0.5 - 1 = -0.5, held at 0. The next position, 600 pixels below the
    // start, would give 3.5 and is held at 1, so an earlier clamp does not keep the value at its
    // end.
    dragger.drag(CPoint(0, 100), kLeft);
    EXPECT_FLOAT_EQ(dragger.getValue(), 0.0f);
    dragger.drag(CPoint(0, 900), kLeft);
    EXPECT_FLOAT_EQ(dragger.getValue(), 1.0f);
}

TEST(DrawingHelpers, CurvesAndPoints)
{
    // A bend of 0 leaves the straight line. A negative bend lifts the curve above it and a
    // positive one presses it below, and the two results at 0.5 mirror each other about 0.5.
    EXPECT_FLOAT_EQ(Merra::bendCurve(0.5f, 0.0), 0.5f);
    EXPECT_FLOAT_EQ(Merra::bendCurve(0.5f, -1.0), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(Merra::bendCurve(0.5f, 1.0), 1.0f / 3.0f);
    // At full strength the power curve is t squared, 0.25, and for the negative sign its mirror 1
    // - (1 - t)^2, 0.75.
    EXPECT_FLOAT_EQ(Merra::powerCurve(0.5f, 1.0), 0.25f);
    EXPECT_FLOAT_EQ(Merra::powerCurve(0.5f, -1.0), 0.75f);
    EXPECT_FLOAT_EQ(Merra::cubicCurve(0.5f, 1.0), 0.125f);
    // A strength of -0.5 goes halfway from the straight value 0.5 to the full mirrored cubic 1 -
    // 0.5^3 = 0.875, which gives 0.6875.
    EXPECT_FLOAT_EQ(Merra::cubicCurve(0.5f, -0.5), 0.5f + (0.875f - 0.5f) * 0.5f);

    CPoint p;
    // Only y follows the bend; x stays linear. Halfway, x is 10 + 20 / 2 = 20, while y has covered
    // 2/3 of the way from 100 to 0.
    Merra::interpolateBentPoint(p, CPoint(10, 100), CPoint(30, 0), -1.0, 0.5f);
    EXPECT_DOUBLE_EQ(p.x, 20.0);
    EXPECT_NEAR(p.y, 100.0 - 100.0 * 2.0 / 3.0, 1e-4);
    Merra::interpolatePowerPoint(p, CPoint(0, 0), CPoint(10, 10), 1.0, 0.5f);
    EXPECT_NEAR(p.y, 2.5, 1e-6);
    Merra::interpolateCubicPoint(p, CPoint(0, 0), CPoint(10, 10), 1.0, 0.5f);
    EXPECT_NEAR(p.y, 1.25, 1e-6);

    const struct {
        float value;
        // The knob sweeps 270 degrees clockwise from lower left over the top to lower right. The
        // ends lie 45 degrees off the vertical on a circle of radius 50 about (50, 50): 50 - 50 *
        // 0.7071 = 14.6 and 50 + 35.4 = 85.4.
        double x, y;
    } knob[] = {{0.5f, 50.0, 0.0}, {0.0f, 14.6, 85.4}, {1.0f, 85.4, 85.4}};
    for (const auto& row : knob) {
        Merra::knobValueToPoint(p, CRect(0, 0, 100, 100), row.value);
        EXPECT_NEAR(p.x, row.x, 0.05) << row.value;
        EXPECT_NEAR(p.y, row.y, 0.05) << row.value;
    }
}

TEST(DrawingHelpers, ColoursAndGlides)
{
    CColor out;
    // 127.5 is cut to 127, not rounded up.
    CColor::interpolate(out, CColor(0, 0, 0, 0), CColor(255, 255, 255, 255), 0.5f);
    EXPECT_TRUE(same(out, CColor(127, 127, 127, 127)));
    // Amounts outside 0 to 1 are held at the ends. Unclamped, 1.5 would overshoot the second
    // colour.
    CColor::interpolate(out, CColor(1, 2, 3, 4), CColor(9, 8, 7, 6), 1.5f);
    EXPECT_TRUE(same(out, CColor(9, 8, 7, 6)));
    CColor::interpolate(out, CColor(1, 2, 3, 4), CColor(9, 8, 7, 6), -2.0f);
    EXPECT_TRUE(same(out, CColor(1, 2, 3, 4)));
    // A falling channel needs a signed difference: 200 + (0 - 200) * 0.25 = 150.
    CColor::interpolate(out, CColor(200, 0, 0, 0), CColor(0, 0, 0, 0), 0.25f);
    EXPECT_EQ(out.red, 150) << "downwards too";
    // Flattening scales the channels by alpha / 255 and makes the result opaque: 200 * 128 / 255 =
    // 100.4, cut to 100.
    CColor::flattenAlpha(out, CColor(200, 100, 50, 128));
    EXPECT_TRUE(same(out, CColor(100, 50, 25, 255)));
    out.copyFrom(CColor(4, 3, 2, 1));
    EXPECT_TRUE(same(out, CColor(4, 3, 2, 1)));

    const CRect target(10, 20, 30, 40);
    CRect r(0, 20, 30, 40);
    // A step covers the given share of the distance that is left, so the glide slows down: from 0
    // to 5, then half of the remaining 5 to 7.5.
    r.moveTowards(target, 0.5f);
    EXPECT_DOUBLE_EQ(r.left, 5.0);
    r.moveTowards(target, 0.5f);
    EXPECT_DOUBLE_EQ(r.left, 7.5);
    r = CRect(9.5, 20, 30, 40);
    // Halving alone would give 9.75 and approach 10 without arriving; close to the target the edge
    // is set onto it. The edges already there stay put.
    r.moveTowards(target, 0.5f);
    EXPECT_DOUBLE_EQ(r.left, 10.0) << "lands within reach";
    EXPECT_DOUBLE_EQ(r.right, 30.0);
}

namespace {

// The tick source is a plain function pointer and can carry no state, so the time it returns has
// to live in a variable at namespace scope.
uint32_t fakeNow = 0;
uint32_t fakeTick() { return fakeNow; }

}  // namespace

// The step is the elapsed time over 60 ticks times the second argument, at most 1. The call also
// moves last up to the present tick, so the next step counts from there.
TEST(DrawingHelpers, AnimationStepFollowsTheTick)
{
    Merra::installTickCountSource(&fakeTick);
    fakeNow = 1000;
    uint32_t last = 970;
    EXPECT_FLOAT_EQ(Merra::getAnimationStep(last, 1.0f), 0.5f);
    EXPECT_EQ(last, 1000u);
    fakeNow = 1120;
    // 120 ticks have passed since 1000, which would be a step of 2; it is cut to 1.
    EXPECT_FLOAT_EQ(Merra::getAnimationStep(last, 1.0f), 1.0f);
    fakeNow = 1150;
    // 30 ticks with a duration factor of 2: 30 / 120 = 0.25.
    EXPECT_FLOAT_EQ(Merra::getAnimationStep(last, 2.0f), 0.25f);
    // Across the 32-bit wrap the difference stays small and positive.
    fakeNow = 20;
    // last is 10 ticks before the wrap and the present is 20 after it. Unsigned subtraction gives
    // 30 and thus 0.5, where a signed or wider difference would be hugely negative.
    last = 0xFFFFFFFFu - 9;
    EXPECT_FLOAT_EQ(Merra::getAnimationStep(last, 1.0f), 0.5f);
    // The source is shared by the whole process, so the fake must not stay installed for the tests
    // that follow.
    Merra::installTickCountSource(nullptr);
}

TEST(DrawingHelpers, HitTestsAndClamps)
{
    const CRect a(0, 0, 10, 10), b(10, 0, 20, 10);
    // Both rectangles contain x 10, because right and bottom edges count as inside; the lower
    // index wins.
    EXPECT_EQ(Merra::findRectIndex(CPoint(10, 5), 2, &a, &b), 0) << "the shared edge belongs to the first";
    EXPECT_EQ(Merra::findRectIndex(CPoint(15, 5), 2, &a, &b), 1);
    EXPECT_EQ(Merra::findRectIndex(CPoint(20, 10), 2, &a, &b), 1);
    EXPECT_EQ(Merra::findRectIndex(CPoint(25, 5), 2, &a, &b), -1);
    // The count decides how many rectangles are looked at: with 0 the point is not found, although
    // it lies inside a.
    EXPECT_EQ(Merra::findRectIndex(CPoint(5, 5), 0, &a), -1);

    CPoint p(-5, 50);
    // The point is changed in place and also returned: x rises from -5 to 0 and y falls from 50 to
    // 20.
    const CPoint copy = Merra::clampPointToRect(p, CRect(0, 0, 10, 20));
    EXPECT_DOUBLE_EQ(p.x, 0.0);
    EXPECT_DOUBLE_EQ(p.y, 20.0);
    EXPECT_DOUBLE_EQ(copy.y, 20.0);
}

TEST(DrawingHelpers, RampsAndLevelTables)
{
    // The -1 entries show which places a call has written.
    float values[5] = {-1, -1, -1, -1, -1};
    // The end value is exclusive: four entries go up in steps of 1 / 4, from 0 to 0.75.
    Merra::fillRamp(values, 0.0f, 1.0f, 4);
    EXPECT_FLOAT_EQ(values[0], 0.0f);
    EXPECT_FLOAT_EQ(values[3], 0.75f);
    EXPECT_FLOAT_EQ(values[4], -1.0f) << "the last value is never written";
    // A count of 0 writes nothing, otherwise the first entry would now be 5.
    Merra::fillRamp(values, 5.0f, 6.0f, 0);
    EXPECT_FLOAT_EQ(values[0], 0.0f);

    std::vector<float> table;
    const float level = 0.5f;
    // The table climbs to the level, rests there for entries 4 to 6 and climbs on to 1. The first
    // part rises by 0.5 / 4 = 0.125 an entry, the second by 0.5 / 3 = 1/6.
    Merra::buildLevelTable(table, 10, 1, &level, 1);
    const std::vector<float> expected = {0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.5f, 0.5f, 2.0f / 3.0f, 5.0f / 6.0f, 1.0f};
    // The loop below indexes the table without a check, so a wrong size has to end the test here.
    ASSERT_EQ(table.size(), 10u);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(table[i], expected[i]) << i;

    // Without levels the pointer may be null. What remains is a plain ramp with both ends
    // included, and the table shrinks from ten entries to five.
    Merra::buildLevelTable(table, 5, 1, nullptr, 0);
    const std::vector<float> ramp = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    EXPECT_EQ(table, ramp);
}

class HelperPixels : public testing::TestWithParam<displaytest::Backend> {
protected:
    void SetUp() override
    {
        canvas = displaytest::makeCanvas(GetParam());
        // The ground is opaque black, so any red, green or blue found later is ink from the test.
        canvas->paint(CColor(0, 0, 0, 255));
    }
    std::unique_ptr<displaytest::Canvas> canvas;
};

TEST_P(HelperPixels, ARoundedFrameStyleWithoutWidthFillsWithoutAnOutline)
{
    Merra::CSkinFile::frame_style_t style;
    style.type = 2;
    style.frameColour = CColor(0, 255, 0, 255);
    style.lineWidth = 0.0f;
    style.fillColour = CColor(0, 0, 255, 255);
    style.cornerRadius = 6.0f;
    style.draw(canvas->context(), CRect(10, 10, 50, 30));
    // The copy differs in line width alone, which shows that the missing outline comes from the
    // width of 0 and not from the frame colour.
    Merra::CSkinFile::frame_style_t outlined = style;
    outlined.lineWidth = 2.0f;
    outlined.draw(canvas->context(), CRect(55, 10, 75, 30));
    canvas->finish();
    EXPECT_TRUE(same(canvas->at(30, 20), CColor(0, 0, 255, 255)));
    EXPECT_TRUE(same(canvas->at(11, 20), CColor(0, 0, 255, 255)));
    EXPECT_TRUE(same(canvas->at(10, 10), CColor(0, 0, 0, 255))) << "rounded corner";
    // The scan reaches two pixels beyond the rectangle to catch an outline drawn outside it, and
    // ends at x 51, short of the outlined copy at x 55.
    for (int y = 8; y < 32; ++y)
        for (int x = 8; x < 52; ++x)
            ASSERT_EQ(canvas->at(x, y).green, 0) << x << ", " << y;
    EXPECT_GT(canvas->at(55, 20).green, 100) << "with a width the outline shows";
}

TEST_P(HelperPixels, CurvesAndShapesInkWhereTheyRun)
{
    Merra::CDrawContext* context = canvas->context();
    context->setFrameColor(CColor(255, 255, 255, 255));
    context->setLineWidth(1.0);
    // Bent down from (0, 30) to (40, 0): at x 20 the curve is at 30 - 30 / 3 = 20.
    Merra::drawBentCurve(context, CPoint(0, 30), CPoint(40, 0), 1.0);
    Merra::drawBentCurve(context, CPoint(40, 0), CPoint(40, 30), 1.0);  // no width: nothing
    Merra::drawFramedRect(context, CRect(50, 10, 70, 30), CColor(255, 0, 0, 255));
    canvas->finish();
    // y 20 is the border between two pixel rows, and the backends may ink either one, so the
    // brighter counts.
    EXPECT_GT(std::max(canvas->at(20, 19).red, canvas->at(20, 20).red), 100);
    EXPECT_EQ(canvas->at(20, 10).red, 0);
    // A closing line from (40, 0) back to (0, 30) would pass through (20, 15).
    EXPECT_EQ(canvas->at(20, 15).red, 0) << "left open: no chord";
    EXPECT_EQ(canvas->at(40, 20).red, 0);
    EXPECT_TRUE(same(canvas->at(60, 25), CColor(255, 0, 0, 255))) << "the flat lower half";
    EXPECT_EQ(canvas->at(50, 11).red, 0) << "the round top leaves the corner";
}

TEST_P(HelperPixels, APowerCurveIsClosedAndThePowerSymbolOpensAtTheTop)
{
    Merra::CDrawContext* context = canvas->context();
    context->setFrameColor(CColor(255, 255, 255, 255));
    context->setLineWidth(1.0);
    // t^2 from (0, 30) to (40, 0): at x 20 the curve is at 22.5; the chord back runs through (20, 15).
    Merra::drawPowerCurve(context, CPoint(0, 30), CPoint(40, 0), 1.0);
    Merra::drawPowerSymbol(CRect(44, 4, 74, 34), context, CColor(0, 255, 0, 255));
    canvas->finish();
    // Returns the brightest value in the 3 by 3 pixels around a point, so that a thin smoothed
    // line may fall a pixel to either side.
    const auto lit = [&](int x, int y, bool green) {
        int best = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const CColor c = canvas->at(x + dx, y + dy);
                best = std::max(best, int(green ? c.green : c.red));
            }
        return best;
    };
    EXPECT_GT(lit(20, 22, false), 100) << "the curve";
    EXPECT_GT(lit(20, 15, false), 100) << "the closing chord";
    EXPECT_EQ(lit(20, 5, false), 0);
    // Circle about (59, 19), radius 14: angles grow clockwise on screen, 270 degrees is up.
    const auto circle = [&](double degrees) {
        const double a = degrees * 3.14159265358979 / 180.0;
        return lit(int(std::lround(59 + 14 * std::cos(a))), int(std::lround(19 + 14 * std::sin(a))), true);
    };
    for (double degrees : {0.0, 90.0, 180.0, 200.0, 330.0})
        EXPECT_GT(circle(degrees), 100) << degrees;
    // The gap is probed at 255 degrees, because at 270 the stroke running up from the centre would
    // be hit.
    EXPECT_EQ(circle(255.0), 0) << "open between 240 and 300 degrees";
    EXPECT_GT(lit(59, 8, true), 100) << "the stroke from the centre up";
}

INSTANTIATE_TEST_SUITE_P(BothContexts, HelperPixels,
                         testing::Values(displaytest::Backend::kSoftware, displaytest::Backend::kOpenGL),
                         [](const testing::TestParamInfo<displaytest::Backend>& info) {
                             // The returned text becomes part of the test's name, so it has to be
                             // unique and made of letters, digits or underscores.
                             return info.param == displaytest::Backend::kSoftware ? "Software" : "OpenGL";
                         });

TEST(DrawingHelpers, TextStyleSelectsItsColourAndFont)
{
    displaytest::AggCanvas canvas;
    Merra::text_style_t style;
    EXPECT_EQ(style.font, &Merra::standardFont);
    EXPECT_FLOAT_EQ(style.size, 12.0f);
    style.colour = CColor(1, 2, 3, 4);
    style.style = 1;
    style.size = 17.0f;
    style.draw(canvas.context());
    EXPECT_TRUE(same(canvas.context()->getFontColor(), CColor(1, 2, 3, 4)));
    EXPECT_EQ(canvas.context()->getFontSize(), 17.0);
    // The face is looked up on the shared standardFont object, which the style points to by
    // default, and not on the context.
    EXPECT_EQ(Merra::standardFont.faceSelector, 1);
}
