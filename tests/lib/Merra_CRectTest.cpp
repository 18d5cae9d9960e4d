// Rectangles, points and colours of the GUI framework.
#include <gtest/gtest.h>

#include <limits>

#include "ColourRectChecks.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using libtest::expectRect;

namespace {

// Compares channel by channel, so a failure names the channel that is wrong.
void expectColor(const CColor& c, int red, int green, int blue, int alpha)
{
    EXPECT_EQ(c.red, red);
    EXPECT_EQ(c.green, green);
    EXPECT_EQ(c.blue, blue);
    EXPECT_EQ(c.alpha, alpha);
}

}  // namespace

// Left and top belong to the rectangle, right and bottom do not, so two rectangles that share an
// edge never both claim a point on it.
TEST(CRect, PointInsideIsHalfOpen)
{
    struct Case {
        const char* name;
        CRect rect;
        CPoint point;
        bool inside;
    };
    // The last two rows follow from the same rule: in {5, 5, 5, 5} no x is both at least 5 and
    // below 5, and in the inverted rectangle 5 is already left of 10. Neither contains any point.
    const Case cases[] = {
        {"left edge", {0, 0, 10, 10}, {0, 5}, true},
        {"top edge", {0, 0, 10, 10}, {5, 0}, true},
        {"top-left corner", {0, 0, 10, 10}, {0, 0}, true},
        {"right edge", {0, 0, 10, 10}, {10, 5}, false},
        {"bottom edge", {0, 0, 10, 10}, {5, 10}, false},
        {"just inside the right edge", {0, 0, 10, 10}, {9.999, 9.999}, true},
        {"left of it", {0, 0, 10, 10}, {-0.001, 5}, false},
        {"empty rectangle at its corner", {5, 5, 5, 5}, {5, 5}, false},
        {"inverted rectangle", {10, 10, 0, 0}, {5, 5}, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.rect.pointInside(row.point), row.inside);
    }
}

TEST(CRect, IsEmptyForZeroOrNegativeExtent)
{
    EXPECT_TRUE(CRect(3, 0, 3, 10).isEmpty());
    EXPECT_TRUE(CRect(0, 4, 10, 4).isEmpty());
    EXPECT_TRUE(CRect(5, 0, 2, 10).isEmpty());
    // Coordinates are fractional; an extent cut to whole numbers would wrongly make this rectangle
    // empty.
    EXPECT_FALSE(CRect(0, 0, 0.5, 0.5).isEmpty());
}

TEST(CRect, BoundNeverInverts)
{
    struct Case {
        const char* name;
        CRect a, b, expected;
    };
    // bound() intersects: the larger left and top, the smaller right and bottom. In the first row
    // that gives left 20 and right 10, so right is raised to 20. Each axis collapses by itself: in
    // the last row x shrinks to 20..20 while y keeps 0..10.
    const Case cases[] = {
        {"disjoint", {0, 0, 10, 10}, {20, 20, 30, 30}, {20, 20, 20, 20}},
        {"overlapping", {0, 0, 10, 10}, {5, -5, 15, 5}, {5, 0, 10, 5}},
        {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {"disjoint to the left", {20, 0, 30, 10}, {0, 0, 10, 10}, {20, 0, 20, 10}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CRect r = row.a;
        r.bound(row.b);
        expectRect(r, row.expected.left, row.expected.top, row.expected.right, row.expected.bottom);
        EXPECT_GE(r.right, r.left);
        EXPECT_GE(r.bottom, r.top);
    }
}

TEST(CRect, UniteTakesEmptyRectanglesEdgesToo)
{
    CRect r(0, 0, 10, 10);
    // A rectangle without area still counts: its corner at (20, 30) stretches the result. A caller
    // that wants empty rectangles ignored has to test isEmpty() first.
    r.unite(CRect(20, 30, 20, 30));
    expectRect(r, 0, 0, 20, 30);
    r.unite(CRect(-5, 2, 3, 4));
    expectRect(r, -5, 0, 20, 30);
}

TEST(CRect, MoveInsideReturnsTheOffset)
{
    struct Case {
        const char* name;
        CRect rect, bounds, expected;
        CPoint shift;
    };
    // Each axis gets at most one correction, and the near edge comes first. In the third row left
    // is at -20, so the rectangle moves by 20 to 0..200 and is left sticking out on the right. The
    // size never changes.
    const Case cases[] = {
        {"sticks out left", {-5, 0, 5, 10}, {0, 0, 100, 100}, {0, 0, 10, 10}, {5, 0}},
        {"sticks out bottom right", {95, 98, 105, 108}, {0, 0, 100, 100}, {90, 90, 100, 100}, {-5, -8}},
        {"wider than the bounds", {-20, 0, 180, 10}, {0, 0, 100, 100}, {0, 0, 200, 10}, {20, 0}},
        // Starting inside, only the far edge sticks out, and that edge is pulled in.
        {"wider, starting inside", {50, 0, 250, 10}, {0, 0, 100, 100}, {-100, 0, 100, 10}, {-150, 0}},
        {"taller, sticking out the top", {0, -20, 10, 180}, {0, 0, 100, 100}, {0, 0, 10, 200}, {0, 20}},
        {"already inside", {10, 10, 20, 20}, {0, 0, 100, 100}, {10, 10, 20, 20}, {0, 0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // moveInside() changes the rectangle it is called on and returns the shift it applied, so
        // it works on a copy of the row.
        CRect r = row.rect;
        const CPoint shift = r.moveInside(row.bounds);
        expectRect(r, row.expected.left, row.expected.top, row.expected.right, row.expected.bottom);
        EXPECT_EQ(shift.x, row.shift.x);
        EXPECT_EQ(shift.y, row.shift.y);
    }
}

TEST(CRect, CornerAndSizeOperations)
{
    // Each step starts from the result of the one before, so changing or reordering one alters the
    // numbers that follow. Setting a corner leaves the opposite one in place and so resizes;
    // setSize() keeps the top left; offset() and moveTo() keep the size.
    CRect r(0, 0, 10, 10);
    r.setTopLeft(CPoint(4, 4));
    expectRect(r, 4, 4, 10, 10);
    r.setBottomRight(CPoint(20, 12));
    expectRect(r, 4, 4, 20, 12);
    r.setSize(CPoint(3, 5));
    expectRect(r, 4, 4, 7, 9);
    r.offset(CPoint(-1, 2));
    expectRect(r, 3, 6, 6, 11);
    r.moveTo(CPoint(100, 200));
    expectRect(r, 100, 200, 103, 205);

    CPoint p;
    // The getters both fill the point passed in and return it, so x is read from the result and y
    // from p to cover both ways.
    EXPECT_EQ(r.getTopRight(p).x, 103);
    EXPECT_EQ(p.y, 200);
    EXPECT_EQ(r.getBottomLeft(p).x, 100);
    EXPECT_EQ(p.y, 205);
    EXPECT_EQ(r.getBottomRight(p).x, 103);
    EXPECT_EQ(r.getTopLeft(p).y, 200);
    r.getCenter(p);
    // The midpoint of 100 and 103 keeps its half.
    EXPECT_EQ(p.x, 101.5);
    EXPECT_EQ(p.y, 202.5);
}

TEST(CColor, ScalingTruncatesAndClamps)
{
    struct Case {
        const char* name;
        CColor colour;
        float factor;
        CColor expected;
    };
    // Only red, green and blue are scaled; alpha passes through. Doubling 200 gives 400, held at
    // 255, and halving 3, 5 and 255 gives 1.5, 2.5 and 127.5, cut to 1, 2 and 127. NaN needs its
    // own row because converting it to an integer is undefined in C++; the expected result is 0.
    const Case cases[] = {
        {"doubled", {200, 100, 0, 50}, 2.0f, {255, 200, 0, 50}},
        {"negative", {200, 100, 7, 50}, -1.0f, {0, 0, 0, 50}},
        {"truncated", {3, 5, 255, 9}, 0.5f, {1, 2, 127, 9}},
        {"not a number", {3, 5, 255, 9}, std::numeric_limits<float>::quiet_NaN(), {0, 0, 0, 9}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const CColor copy = row.colour.scaled(row.factor);
        expectColor(copy, row.expected.red, row.expected.green, row.expected.blue, row.expected.alpha);
        CColor inPlace = row.colour;
        inPlace.scaleBrightness(row.factor);
        // scaled() returns a new colour and scaleBrightness() changes its own object; both must
        // give the same result for every factor.
        EXPECT_FALSE(inPlace.differs(copy));
    }
}

TEST(CColor, PremultipliedAndDiffers)
{
    // Each channel is multiplied by alpha / 255: 200 * 128 / 255 is about 100.4, stored as 100.
    // The result is opaque whatever the alpha was, even for an alpha of 0, which turns black.
    expectColor(CColor(200, 100, 50, 128).premultiplied(), 100, 50, 25, 255);
    expectColor(CColor(200, 100, 50, 255).premultiplied(), 200, 100, 50, 255);
    expectColor(CColor(200, 100, 50, 0).premultiplied(), 0, 0, 0, 255);
    EXPECT_TRUE(CColor(1, 2, 3, 4).differs(CColor(1, 2, 3, 5)));
    EXPECT_FALSE(CColor(1, 2, 3, 4).differs(CColor(1, 2, 3, 4)));
}

TEST(CColor, StandardColours)
{
    struct Case {
        const char* name;
        const CColor& colour;
        CColor expected;
    };
    // Transparent is white with an alpha of 0, not all zeros. Since differs() also compares alpha,
    // it is unequal both to white and to a zeroed colour.
    const Case cases[] = {
        {"transparent", Merra::kColorTransparent, {255, 255, 255, 0}},
        {"black", Merra::kColorBlack, {0, 0, 0, 255}},
        {"white", Merra::kColorWhite, {255, 255, 255, 255}},
        {"grey", Merra::kColorGrey, {127, 127, 127, 255}},
        {"red", Merra::kColorRed, {255, 0, 0, 255}},
        {"green", Merra::kColorGreen, {0, 255, 0, 255}},
        {"blue", Merra::kColorBlue, {0, 0, 255, 255}},
        {"yellow", Merra::kColorYellow, {255, 255, 0, 255}},
        {"magenta", Merra::kColorMagenta, {255, 0, 255, 255}},
        {"cyan", Merra::kColorCyan, {0, 255, 255, 255}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.colour.differs(row.expected));
    }
}
