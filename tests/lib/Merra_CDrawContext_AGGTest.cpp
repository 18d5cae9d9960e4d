// The software draw context on its pixels: state, clipping, shapes by style, paints, text
// placement, blurs and the context's own bitmap.
#include "lib/Merra_CDrawContext_AGG.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <string>
#include <vector>

#include "ColourRectChecks.h"
#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CWin32Bitmap.h"
#include "support/AllocationCounter.h"
#include "support/BuiltinResource.h"

using Merra::CAggRenderer;
using Merra::CColor;
using Merra::CDrawContext_AGG;
using Merra::CPoint;
using Merra::CRect;
using libtest::same;

namespace {

// A context bound to a buffer of its own, as a bitmap binds its context; cleared to opaque
// black, the clip reset so that it covers the buffer.
struct Surface {
    // The renderer gets its memory before the context is bound, and resetClipRect follows the
    // binding because it takes the clip from the attached buffer. The stride is positive, so row 0
    // is the first row in memory.
    explicit Surface(int w = 100, int h = 100) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0)
    {
        renderer.attach(pixels.data(), uint32_t(w), uint32_t(h), w * 4);
        context.setRenderer(&renderer);
        context.resetClipRect();
        context.clear(CColor(0, 0, 0, 255));
    }
    // The standard font is shared: whatever a test selected, the next one starts from the default.
    ~Surface()
    {
        Merra::standardFont.size = 12.0;
        Merra::standardFont.faceSelector = 0;
    }
    CColor at(int x, int y) const
    {
        const uint8_t* p = renderer.pixel(x, y);
        return CColor(p[0], p[1], p[2], p[3]);
    }
    // Looks at red alone, which is enough for white or red on the black background. Tests that
    // draw in pure green or blue read the pixel with at() instead.
    bool inked(int x, int y) const { return at(x, y).red > 0; }

    int width, height;
    // Comes before the renderer and the context, which work on this memory, so it is built before
    // them and destroyed after them.
    std::vector<uint8_t> pixels;
    CAggRenderer renderer;
    CDrawContext_AGG context{nullptr, nullptr, nullptr};
};

struct InkBox {
    // Starts inside out, with right less than left, which is what empty() tests. The first add
    // sets all four: a lone pixel (5, 7) gives left = right = 5 and top = bottom = 7.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    bool empty() const { return right < left; }
    void add(int x, int y)
    {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
};

InkBox inkOf(const Surface& surface)
{
    InkBox box;
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            if (surface.inked(x, y))
                box.add(x, y);
    return box;
}

// The rows that hold ink.
std::vector<int> inkRows(const Surface& surface)
{
    std::vector<int> rows;
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            if (surface.inked(x, y)) {
                // One inked pixel is enough, so a row is listed once and the rows come out in
                // rising order, ready to be compared with a list of expected rows.
                rows.push_back(y);
                break;
            }
    return rows;
}

const CColor kWhite(255, 255, 255, 255);

}  // namespace

// -------------------------------------------------------------------------------------------------
// State.

TEST(CDrawContext_AGG, DefaultsAfterConstruction)
{
    // Three null arguments give a context without a frame, so its clip is one unit wide and high,
    // and it has a renderer of its own that also serves as the path storage.
    CDrawContext_AGG context(nullptr, nullptr, nullptr);
    EXPECT_TRUE(same(context.getFrameColor(), kWhite));
    EXPECT_TRUE(same(context.getFillColor(), CColor(0, 0, 0, 255)));
    EXPECT_TRUE(same(context.getFontColor(), kWhite));
    EXPECT_EQ(context.getLineStyle(), 0);
    EXPECT_EQ(context.getLineWidth(), 1.0);
    EXPECT_EQ(context.getDrawMode(), 0);
    EXPECT_EQ(context.getFont(), &Merra::standardFont);
    EXPECT_EQ(context.getFontSize(), Merra::standardFont.size);
    EXPECT_EQ(context.getGlobalAlpha(), 1.0f);
    EXPECT_EQ(context.offset.x, 0.0);
    const CRect clip = context.getClipRectLocal();
    EXPECT_EQ(clip.right, 1.0);
    EXPECT_EQ(clip.bottom, 1.0);
    EXPECT_EQ(context.getPathStorage(), context.getRenderer());
    EXPECT_EQ(context.getFrame(), nullptr);
}

// Without a frame the context owns a bitmap of the clip's size, drawn with the stride negated.
TEST(CDrawContext_AGG, OwnBitmapWithoutAFrame)
{
    CDrawContext_AGG context(nullptr, nullptr, nullptr);
    auto* bitmap = dynamic_cast<Merra::CWin32Bitmap*>(context.getOSBitmap());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 1u);
    EXPECT_EQ(bitmap->height, 1u);
    ASSERT_NE(context.getRenderer(), nullptr);
    // A negative stride means that the rows run from the bottom of the memory upwards.
    EXPECT_LT(context.getRenderer()->renderingBuffer().stride(), 0);
    context.clear(CColor(1, 2, 3, 4));
    // The bitmap has a single row, so its first bytes are pixel (0, 0) whichever way the rows run.
    // They hold the colour in the order red, green, blue, alpha.
    const uint8_t* pixels = static_cast<const uint8_t*>(bitmap->getPixels());
    EXPECT_EQ(pixels[0], 1);
    EXPECT_EQ(pixels[3], 4);
    EXPECT_TRUE(same(context.getPointColour(0, 0), CColor(1, 2, 3, 4)));

    // Another renderer replaces what the context owned; the context never frees it.
    CAggRenderer renderer;
    // Two rows of two pixels at four bytes each, hence 16 bytes and a stride of 8. The renderer
    // and this memory are destroyed before the context, which was declared first, so its
    // destructor has to leave a renderer it was given alone.
    std::vector<uint8_t> memory(16, 0);
    renderer.attach(memory.data(), 2, 2, 8);
    context.setRenderer(&renderer);
    EXPECT_EQ(context.getOSBitmap(), nullptr);
    EXPECT_EQ(context.getPathStorage(), &renderer);
}

TEST(CDrawContext_AGG, WithoutARendererNothingHappens)
{
    CDrawContext_AGG context(nullptr, nullptr, nullptr);
    context.setRenderer(nullptr);
    context.setGlobalAlpha(0.5f);
    // The setting is dropped, and the getter reports 0 rather than the default of 1, since there
    // is no renderer to have an alpha.
    EXPECT_EQ(context.getGlobalAlpha(), 0.0f);
    EXPECT_EQ(context.getGlobalAlphaByte(), 0);
    // Dropped as well: the fill colour still reads as the default opaque black further down.
    context.setFillColor(kWhite);
    context.drawRect(CRect(0, 0, 10, 10), Merra::kDrawFilled);
    context.drawString("text", CRect(0, 0, 10, 10), true, Merra::kLeftText);
    EXPECT_EQ(context.getStringWidth("text"), 0.0f);
    EXPECT_TRUE(same(context.getPointColour(0, 0), CColor(0, 0, 0, 0)));
    EXPECT_EQ(context.getPathStorage(), nullptr);
    // The state stays as it was, and the clip reads empty.
    context.setLineWidth(3.0);
    EXPECT_EQ(context.getLineWidth(), 1.0);
    context.setDrawMode(Merra::kAdditiveDrawMode);
    EXPECT_EQ(context.getDrawMode(), 0);
    EXPECT_TRUE(same(context.getFillColor(), CColor(0, 0, 0, 255)));
    // getClipRect returns the clip that was in force, so this checks the old clip and the next
    // line the one just asked for; both are empty.
    EXPECT_TRUE(context.getClipRect(CRect(0, 0, 5, 5)).isEmpty());
    EXPECT_TRUE(context.getClipRectLocal().isEmpty());
}

TEST(CDrawContext_AGG, InterfaceStateTable)
{
    Surface s;
    // Alpha byte 128 reads 128/255; 0.5 reads back as byte 127.
    s.context.setGlobalAlphaByte(128);
    EXPECT_FLOAT_EQ(s.context.getGlobalAlpha(), 128.0f / 255.0f);
    // 0.5 x 255 is 127.5, and the byte drops the fraction.
    s.context.setGlobalAlpha(0.5f);
    EXPECT_EQ(s.context.getGlobalAlphaByte(), 127);
    s.context.setGlobalAlpha(1.0f);
    EXPECT_EQ(s.context.getGlobalAlphaByte(), 255);

    struct ClipCase {
        const char* name;
        CPoint offset;
    };
    // The rows share their expected numbers because the clip is set and read in the context's
    // local coordinates: the offset goes in and comes out again.
    for (const ClipCase& row : {ClipCase{"no offset", {0, 0}}, ClipCase{"offset", {7, 5}}}) {
        SCOPED_TRACE(row.name);
        s.context.offset = row.offset;
        s.context.setClipRect(CRect(10, 10, 80, 70));
        // getClipRect hands back the clip it replaces; setting that restores it.
        const CRect previous = s.context.getClipRect(CRect(0, 0, 5, 5));
        EXPECT_EQ(previous.left, 10);
        EXPECT_EQ(previous.bottom, 70);
        EXPECT_EQ(s.context.getClipRectLocal().right, 5);
        s.context.setClipRect(previous);
        CRect restored = s.context.getClipRectLocal();
        EXPECT_EQ(restored.left, 10);
        EXPECT_EQ(restored.top, 10);
        EXPECT_EQ(restored.right, 80);
        EXPECT_EQ(restored.bottom, 70);
        // Inset (2, 3) of a rectangle inside the clip.
        const CRect before = s.context.getClipRectRelative(CRect(20, 20, 60, 50), CPoint(2, 3));
        // The returned rectangle is again the clip before the call, so its right edge is still 80.
        EXPECT_EQ(before.right, 80);
        const CRect relative = s.context.getClipRectLocal();
        // The inset applies to all four sides: 20 + 2 = 22, 20 + 3 = 23, 60 - 2 = 58 and 50 - 3 =
        // 47.
        EXPECT_EQ(relative.left, 22);
        EXPECT_EQ(relative.top, 23);
        EXPECT_EQ(relative.right, 58);
        EXPECT_EQ(relative.bottom, 47);
        // Sticking out of the clip, the result stays inside it.
        s.context.setClipRect(CRect(10, 10, 80, 70));
        s.context.getClipRectRelative(CRect(0, 0, 100, 100), CPoint(2, 3));
        // The inset alone would give (2, 3, 98, 97), and the clip then limits it to 10 on the left
        // and 80 on the right.
        EXPECT_EQ(s.context.getClipRectLocal().left, 10);
        EXPECT_EQ(s.context.getClipRectLocal().right, 80);
    }
    // The clip is read relative to the offset, so with (7, 5) still set the whole buffer would end
    // at 93 and 95 instead of 100.
    s.context.offset = CPoint();
    // Without a frame the whole buffer.
    s.context.resetClipRect();
    EXPECT_EQ(s.context.getClipRectLocal().right, 100);
    EXPECT_EQ(s.context.getClipRectLocal().bottom, 100);

    s.context.setLineStyle(3);
    EXPECT_EQ(s.context.getLineStyle(), 3);
    // The width comes back in full precision.
    s.context.setLineWidth(0.1);
    // Exact equality is meant: a width that had passed through a float would come back as about
    // 0.1000000015.
    EXPECT_EQ(s.context.getLineWidth(), 0.1);
    s.context.setDrawMode(Merra::kAdditiveDrawMode);
    EXPECT_EQ(s.renderer.getBlendMode(), CAggRenderer::kBlendAdd);
    s.context.setDrawMode(7);
    // An unknown mode is reported back as it was given, while the renderer returns to normal alpha
    // blending.
    EXPECT_EQ(s.context.getDrawMode(), 7);
    EXPECT_EQ(s.renderer.getBlendMode(), CAggRenderer::kBlendAlpha);
    EXPECT_EQ(s.context.setBlendMode(10), 0);
    EXPECT_EQ(s.context.getSystemContext(), nullptr);
    int windowHandle = 0;
    s.context.setWindow(&windowHandle);
    EXPECT_EQ(s.context.getWindow(), &windowHandle);
}

// -------------------------------------------------------------------------------------------------
// Pixels.

TEST(CDrawContext_AGG, ClearPointsAndPixelReads)
{
    Surface s;
    s.context.clear(CColor(255, 0, 0, 255));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_TRUE(same(s.at(x, y), CColor(255, 0, 0, 255))) << x << ", " << y;
    // The clear ignores the clip.
    s.context.setClipRect(CRect(0, 0, 10, 10));
    // The global alpha does reach a clear: 255 at one half is stored as 127. The red stays 255,
    // because the pixel is replaced and not blended with what was there.
    s.context.setGlobalAlpha(0.5f);
    s.context.clear(CColor(255, 0, 0, 255));
    EXPECT_TRUE(same(s.at(99, 99), CColor(255, 0, 0, 127)));
    s.context.clearTransparent();
    EXPECT_TRUE(same(s.at(50, 50), CColor(0, 0, 0, 0)));

    // Full alpha has to come back before the clear; otherwise the background would be stored half
    // transparent and the opaque black checks below would fail.
    s.context.setGlobalAlpha(1.0f);
    s.context.clear(CColor(0, 0, 0, 255));
    s.context.resetClipRect();
    // Column 100 and row -1 lie just outside. Such reads give transparent black, which the alpha
    // tells apart from the opaque black inside.
    EXPECT_TRUE(same(s.context.getPointColour(100, 0), CColor(0, 0, 0, 0)));
    EXPECT_TRUE(same(s.context.getPointColour(0, -1), CColor(0, 0, 0, 0)));
    EXPECT_TRUE(same(s.context.getPointColour(99, 0), CColor(0, 0, 0, 255)));

    // drawPointXY (10, 10) changes the pixel in row 9 and nothing else.
    const std::vector<uint8_t> before = s.pixels;
    s.context.drawPointXY(10, 10, CColor(0, 200, 0, 255));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (x != 10 || y != 9) {
                ASSERT_TRUE(same(s.at(x, y), CColor(0, 0, 0, 255))) << x << ", " << y;
            }
    EXPECT_TRUE(same(s.at(10, 9), CColor(0, 200, 0, 255)));
    // With the offset, and outside the clip nothing.
    s.context.offset = CPoint(5, 5);
    s.context.drawPoint(CPoint(1.7, 1.2), CColor(0, 0, 90, 255));
    // 1.7 + 5 and 1.2 + 5 fall in column 6 and row 6, and the point lands one row higher, at (6,
    // 5).
    EXPECT_EQ(s.at(6, 5).blue, 90);
    s.context.setClipRect(CRect(0, 0, 3, 3));
    s.context.drawPointXY(30, 30, CColor(0, 0, 91, 255));
    // Without the clip the point would have landed at 30 + 5 = 35 across and 30 + 5 - 1 = 34 down.
    EXPECT_EQ(s.at(35, 34).blue, 0);
}

TEST(CDrawContext_AGG, ClipStopsAtItsRightAndBottomEdge)
{
    Surface s;
    s.context.setClipRect(CRect(0, 0, 10, 10));
    s.context.setFillColor(kWhite);
    s.context.drawRect(CRect(0, 0, 20, 20), Merra::kDrawFilled);
    // The clip's right and bottom are exclusive: column 9 is inked, column 10 is not. Looking at
    // 30 x 30 pixels also covers the part of the rectangle that was cut off.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(s.inked(x, y), x < 10 && y < 10) << x << ", " << y;
    // A fractional edge lets the covered part of its pixel through.
    s.context.clear(CColor(0, 0, 0, 255));
    s.context.setClipRect(CRect(20.5, 20, 30.25, 30));
    s.context.drawRect(CRect(0, 0, 100, 100), Merra::kDrawFilled);
    // Pixel 20 is covered from 20.5 on, one half of 255. Pixel 30 is covered up to 30.25, one
    // quarter, about 64.
    EXPECT_NEAR(s.at(20, 25).red, 128, 2);
    EXPECT_EQ(s.at(21, 25).red, 255);
    EXPECT_NEAR(s.at(30, 25).red, 64, 2);
    EXPECT_FALSE(s.inked(31, 25));
    EXPECT_FALSE(s.inked(25, 30));
    // An empty clip lets nothing through.
    s.context.setClipRect(CRect(50, 50, 50, 60));
    // The clip has a height but no width, and that alone must stop the drawing.
    s.context.drawRect(CRect(0, 0, 100, 100), Merra::kDrawFilled);
    EXPECT_FALSE(s.inked(50, 55));
}

TEST(CDrawContext_AGG, AdditiveDrawModeAddsColours)
{
    Surface s;
    s.context.setDrawMode(Merra::kAdditiveDrawMode);
    s.context.setFillColor(CColor(100, 0, 0, 255));
    // Over black the two passes add up to 0 + 100 + 100 = 200. The alpha was 255 already and stays
    // there.
    for (int k = 0; k < 2; ++k)
        s.context.drawRect(CRect(0, 0, 10, 10), Merra::kDrawFilled);
    EXPECT_TRUE(same(s.at(5, 5), CColor(200, 0, 0, 255)));
    s.context.setDrawMode(Merra::kNormalDrawMode);
    s.context.drawRect(CRect(0, 0, 10, 10), Merra::kDrawFilled);
    // In normal mode an opaque colour replaces the 200, so 100 shows that the additive mode was
    // really left.
    EXPECT_EQ(s.at(5, 5).red, 100);
}

TEST(CDrawContext_AGG, OffsetMovesEverything)
{
    Surface s;
    s.context.offset = CPoint(40, 30);
    s.context.setFillColor(kWhite);
    s.context.drawRect(CRect(0, 0, 10, 10), Merra::kDrawFilled);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(s.inked(x, y), x >= 40 && x < 50 && y >= 30 && y < 40) << x << ", " << y;
    // The clip still covers the same pixels, and in local coordinates the buffer's left edge is
    // now 0 - 40.
    EXPECT_EQ(s.context.getClipRectLocal().left, -40);
}

TEST(CDrawContext_AGG, ShapesByStyle)
{
    const CColor frame(0, 255, 0, 255), fill(255, 0, 0, 255);
    struct Case {
        Merra::CDrawStyle style;
        bool filled, stroked;
        bool fillKept;  // by the style, for a following shape of style 3
    };
    // Style 9 is outside the named styles: it draws neither part itself, yet a shape of style 3
    // after it is filled. Only the stroked style switches the fill off.
    const Case cases[] = {{Merra::kDrawStroked, false, true, false},
                          {Merra::kDrawFilled, true, false, true},
                          {Merra::kDrawFilledAndStroked, true, true, true},
                          {9, false, false, true}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.style);
        // A new surface for each row, since the fill and stroke switches outlast a shape and would
        // carry over into the next row.
        Surface s;
        s.context.setFrameColor(frame);
        s.context.setFillColor(fill);
        // A line of width 2 centred on x = 20 runs from 19 to 21 and covers pixel 20 completely. A
        // width of 1 would cover half of it, and the green would not reach 255.
        s.context.setLineWidth(2.0);
        s.context.drawRect(CRect(20, 20, 60, 60), row.style);
        EXPECT_EQ(s.at(40, 40).red, row.filled ? 255 : 0);
        EXPECT_EQ(s.at(20, 40).green, row.stroked ? 255 : 0);
        // Style 3 keeps what the previous shape switched on.
        s.context.drawEllipse(CRect(70, 70, 90, 90), Merra::kDrawAsBefore);
        EXPECT_EQ(s.at(80, 80).red, row.fillKept ? 255 : 0);
    }
    // Arcs: degrees, clockwise on screen from the right.
    Surface s;
    s.context.setFillColor(fill);
    s.context.drawArc(CRect(0, 0, 100, 100), 0.0f, 180.0f, Merra::kDrawFilled);
    // y grows downwards, so going clockwise from the right, the first 180 degrees pass through the
    // bottom.
    EXPECT_EQ(s.at(50, 80).red, 255);  // the lower half
    EXPECT_EQ(s.at(50, 20).red, 0);
}

TEST(CDrawContext_AGG, PolylinesAndPolygons)
{
    Surface s;
    s.context.setFrameColor(kWhite);
    s.context.setFillColor(kWhite);
    const CPoint points[] = {{10, 10}, {90, 10}, {90, 90}};
    const std::vector<uint8_t> blank = s.pixels;
    // A count of zero or less draws nothing, although the pointer is a good one; the whole buffer
    // is compared with the picture taken before.
    for (int32_t count : {0, -1}) {
        s.context.drawPolyline(points, count);
        s.context.drawPolygon(points, count, Merra::kDrawFilled, true, false);
    }
    EXPECT_EQ(s.pixels, blank);
    s.context.drawPolygon(points, 3, Merra::kDrawFilled, true, false);
    // The triangle lies on the upper right of the diagonal from (10, 10) to (90, 90), so (80, 20)
    // is inside and (20, 80) outside.
    EXPECT_TRUE(s.inked(80, 20));
    EXPECT_FALSE(s.inked(20, 80));
    // Lines after a filled shape still take the frame colour.
    s.context.clear(CColor(0, 0, 0, 255));
    s.context.drawPolyline(points, 3);
    EXPECT_TRUE(s.inked(50, 10));
    // This point was filled by the polygon before, so its absence shows that a polyline is stroked
    // only.
    EXPECT_FALSE(s.inked(80, 20));
    // lineTo draws from the pen, which moves along.
    s.context.clear(CColor(0, 0, 0, 255));
    s.context.moveTo(CPoint(0, 50));
    s.context.lineTo(CPoint(50, 50));
    s.context.lineTo(CPoint(50, 99));
    EXPECT_TRUE(s.inked(25, 50));
    // This is on the second line, which starts at (50, 50) only if the first lineTo moved the pen
    // there.
    EXPECT_TRUE(s.inked(50, 75));
}

TEST(CDrawContext_AGG, PolygonInRectMapsTheUnitSquare)
{
    // A square with a square hole, both in the same direction.
    const double pairs[] = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0.25, 0.25, 0.75, 0.25, 0.75, 0.75, 0.25, 0.75, 0.25, 0.25};
    // On the rectangle from 20 to 60 the inner square runs from 30 to 50. Both squares turn the
    // same way, so its middle has winding number 2: filled by the non-zero rule, a hole by the
    // even-odd rule.
    for (bool evenOdd : {false, true}) {
        Surface s;
        s.context.setFillColor(kWhite);
        s.context.drawPolygonInRect(pairs, 10, true, CRect(20, 20, 60, 60), Merra::kDrawFilled, evenOdd);
        EXPECT_TRUE(s.inked(22, 22));
        EXPECT_FALSE(s.inked(62, 40));
        EXPECT_EQ(s.inked(40, 40), !evenOdd);
        // The rule holds for the one call; left switched on, it would punch holes into later
        // shapes.
        EXPECT_FALSE(s.renderer.getFillEvenOdd());
    }
}

TEST(CDrawContext_AGG, RoundedCorners)
{
    Surface s;
    s.context.setFillColor(kWhite);
    s.context.drawRoundRectCorners(CRect(10, 10, 60, 60), 8, 8, 0, 0, Merra::kDrawFilled);
    // The first two radii belong to the top corners. With radius 8 the top-left arc is centred on
    // (18, 18), and the middle of pixel (11, 11) is about 9.2 away, outside the arc.
    EXPECT_FALSE(s.inked(11, 11));
    EXPECT_FALSE(s.inked(59, 11));
    EXPECT_TRUE(s.inked(11, 59));
    EXPECT_TRUE(s.inked(59, 59));
    EXPECT_TRUE(s.inked(35, 11));
    // The third radius goes to the bottom-right corner, the fourth to the bottom-left.
    s.context.clear(CColor(0, 0, 0, 255));
    s.context.drawRoundRectCorners(CRect(10, 10, 60, 60), 0, 0, 8, 0, Merra::kDrawFilled);
    EXPECT_FALSE(s.inked(59, 59));
    EXPECT_TRUE(s.inked(11, 59));
    s.context.clear(CColor(0, 0, 0, 255));
    s.context.drawRoundRect(CRect(10, 10, 60, 60), 8, Merra::kDrawFilled);
    // One radius serves the whole rectangle, checked here at one bottom and one top corner.
    EXPECT_FALSE(s.inked(11, 59));
    EXPECT_FALSE(s.inked(59, 11));
}

// -------------------------------------------------------------------------------------------------
// Paints.

TEST(CDrawContext_AGG, GradientStaysThePaintUntilTheFillColour)
{
    Surface s;
    s.context.fillRectLinearGradient(CRect(0, 0, 100, 100), CColor(255, 0, 0, 255), CColor(0, 0, 255, 255), 1.0);
    // The gradient call chooses the paint, and the filled shapes after it show it.
    s.context.drawRect(CRect(0, 0, 100, 100), Merra::kDrawFilled);
    const CColor start = s.at(2, 2), end = s.at(97, 97);
    EXPECT_GT(start.red, 240);
    EXPECT_GT(end.blue, 240);
    // Still the paint after a stroked shape.
    s.context.drawRect(CRect(5, 5, 10, 10), Merra::kDrawStroked);
    // Clearing first makes sure that the equal pixel below comes from the new drawing and is not
    // left from the earlier one.
    s.context.clear(CColor(0, 0, 0, 255));
    s.context.drawRect(CRect(0, 0, 100, 100), Merra::kDrawFilled);
    EXPECT_TRUE(same(s.at(2, 2), start));
    s.context.setFillColor(CColor(0, 99, 0, 255));
    s.context.drawRect(CRect(0, 0, 100, 100), Merra::kDrawFilled);
    EXPECT_TRUE(same(s.at(2, 2), CColor(0, 99, 0, 255)));
    // Two far corners are checked, because a gradient still in use would differ between them.
    EXPECT_TRUE(same(s.at(97, 97), CColor(0, 99, 0, 255)));

    // The global alpha reaches colours and gradients set after it only.
    s.context.fillRectLinearGradient(CRect(0, 0, 100, 100), CColor(255, 0, 0, 255), CColor(0, 0, 255, 255), 1.0);
    s.context.setGlobalAlpha(0.5f);
    s.context.drawRect(CRect(0, 0, 100, 100), Merra::kDrawFilled);
    // The alpha was halved after the gradient was set, so the gradient still paints at full
    // strength.
    EXPECT_TRUE(same(s.at(2, 2), start));
    s.context.setFillColor(CColor(0, 200, 0, 255));
    s.context.drawRect(CRect(0, 0, 10, 10), Merra::kDrawFilled);
    EXPECT_EQ(s.at(5, 5).green, 100);  // 200 x 128 / 255: half of 255 is alpha 128
}

TEST(CDrawContext_AGG, ThreeColourGradientOverTheRectangle)
{
    Surface s;
    // The offset cancels the -1 of the rectangles: the gradient runs from 0 to 99 on the surface,
    // and its middle at 49.5 is the centre of row 49, the pixel row read below.
    s.context.offset = CPoint(1, 1);
    s.context.fillRectLinearGradientVertical(CRect(-1, -1, 98, 98), CColor(255, 0, 0, 255), CColor(0, 255, 0, 255),
                                             CColor(0, 0, 255, 255));
    s.context.drawRect(CRect(-1, -1, 99, 99), Merra::kDrawFilled);
    // Between the table's two middle entries: within a level of the middle colour.
    const CColor middle = s.at(49, 49);
    EXPECT_LE(middle.red, 1);
    EXPECT_GE(middle.green, 254);
    EXPECT_EQ(middle.blue, 0);
    EXPECT_GT(s.at(1, 1).red, 240);
    EXPECT_GT(s.at(97, 97).blue, 240);
}

TEST(CDrawContext_AGG, EmptyOperationsOfTheSoftwareContext)
{
    Surface s;
    s.context.setFillColor(CColor(1, 2, 3, 255));
    // These calls draw nothing and also leave the paint alone, as does the null bitmap, so the
    // rectangle at the end still comes out in the fill colour set first.
    s.context.fillRectGradient2(CRect(0, 0, 100, 100), 4, 4, kWhite, kWhite);
    s.context.fillRadialGradient(CPoint(50, 50), 40, kWhite, kWhite);
    s.context.drawBitmap(CRect(0, 0, 100, 100), nullptr, CPoint(), 255);
    // The return value is the text's width, 0 because nothing is drawn.
    EXPECT_EQ(s.context.drawStringRotated("text", CRect(0, 0, 100, 100), 1.0, Merra::kLeftText), 0.0f);
    s.context.drawRect(CRect(0, 0, 10, 10), Merra::kDrawFilled);
    EXPECT_TRUE(same(s.at(5, 5), CColor(1, 2, 3, 255)));
}

TEST(CDrawContext_AGG, ABitmapPaintShowsThePartFromTheSourceOffsetUntilTheFillColour)
{
    Surface s;
    Merra::CBitmap bitmap;
    bitmap.setSize(4, 2);
    auto* p = static_cast<uint8_t*>(bitmap.getPixelBuffer());
    // Walks the eight pixels as one run of memory, row after row. In each row of four, columns 0
    // and 1 become opaque red and columns 2 and 3 opaque blue.
    for (int k = 0; k < 8; ++k, p += 4) {
        const bool left = k % 4 < 2;
        p[0] = left ? 255 : 0, p[1] = 0, p[2] = left ? 0 : 255, p[3] = 255;
    }
    // From column 2 on: only the blue half, twice as large, at half strength.
    s.context.drawBitmap(CRect(10, 10, 14, 14), &bitmap, CPoint(2, 0), 128);
    s.context.drawRect(CRect(10, 10, 14, 14), Merra::kDrawFilled);
    // Opacity 128 over black turns the blue of 255 into 128. Column 10 is left out of the loop
    // because the filter mixes in some red there.
    for (int x = 11; x < 14; ++x)
        EXPECT_TRUE(same(s.at(x, 12), CColor(0, 0, 128, 255))) << x;
    EXPECT_GT(s.at(10, 12).red, 0) << "the red texel beside the offset, filtered in";
    // The whole picture without an offset; the paint stays until the fill colour is set.
    s.context.drawBitmap(CRect(20, 10, 28, 14), &bitmap, CPoint(), 255);
    // Four by two texels over eight by four pixels: columns 20 to 23 show red, 24 to 27 blue.
    s.context.drawRect(CRect(20, 10, 28, 14), Merra::kDrawFilled);
    EXPECT_TRUE(same(s.at(20, 12), CColor(255, 0, 0, 255)));
    EXPECT_TRUE(same(s.at(27, 12), CColor(0, 0, 255, 255)));
    s.context.setFillColor(CColor(0, 90, 0, 255));
    s.context.drawRect(CRect(40, 10, 44, 14), Merra::kDrawFilled);
    EXPECT_TRUE(same(s.at(42, 12), CColor(0, 90, 0, 255)));
    // An offset past the picture leaves nothing to show.
    s.context.drawBitmap(CRect(50, 10, 54, 14), &bitmap, CPoint(4, 0), 255);
    // The source offset equals the picture's width of 4, so no column is left. The pixel stays
    // black and not green, so an empty bitmap paint does not fall back to the last fill colour.
    s.context.drawRect(CRect(50, 10, 54, 14), Merra::kDrawFilled);
    EXPECT_TRUE(same(s.at(52, 12), CColor(0, 0, 0, 255)));
}

// -------------------------------------------------------------------------------------------------
// Blurs.

namespace {

// Starts each blur from the same picture: a white square from 40 to 60 on opaque black. The clear
// ignores the clip, but the square does not, so this has to come before a clip is set.
void square(Surface& s)
{
    s.context.clear(CColor(0, 0, 0, 255));
    s.context.setFillColor(kWhite);
    s.context.drawRect(CRect(40, 40, 60, 60), Merra::kDrawFilled);
}

}  // namespace

TEST(CDrawContext_AGG, BlurRadii)
{
    // Radii above 254 act as 254, shown by comparing whole buffers. The third surface, at 100,
    // must differ; otherwise two blurs that did nothing would pass as equal.
    Surface at300, at254, at100;
    for (auto [surface, radius] : {std::pair{&at300, 300.0f}, std::pair{&at254, 254.0f}, std::pair{&at100, 100.0f}}) {
        square(*surface);
        surface->context.fillRectGradientStyle(CRect(0, 0, 100, 100), radius, radius, 0);
    }
    EXPECT_EQ(at300.pixels, at254.pixels);
    EXPECT_NE(at254.pixels, at100.pixels);

    // Kinds 0 and 1 both blur. A radius of 0.4 leaves every byte as it was, while 3 spreads the
    // white outwards.
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        Surface s;
        square(s);
        const std::vector<uint8_t> before = s.pixels;
        s.context.fillRectGradientStyle(CRect(0, 0, 100, 100), 0.4f, 0.4f, kind);
        EXPECT_EQ(s.pixels, before);
        s.context.fillRectGradientStyle(CRect(0, 0, 100, 100), 3.0f, 3.0f, kind);
        EXPECT_NE(s.pixels, before);
        // Two pixels left of the square's edge, black before the blur.
        EXPECT_GT(s.at(38, 50).red, 0);
    }
    // Limited to the clip; other kinds do nothing.
    Surface s;
    square(s);
    s.context.setClipRect(CRect(0, 0, 45, 100));
    s.context.fillRectGradientStyle(CRect(0, 0, 100, 100), 6.0f, 6.0f, 0);
    // Both points lie right of the clip's edge at 45. The one inside the square keeps its full
    // white, and the one just past it stays black, where a radius of 6 would have spread some ink.
    EXPECT_EQ(s.at(55, 50).red, 255);
    EXPECT_EQ(s.at(60, 50).red, 0);
    const std::vector<uint8_t> before = s.pixels;
    s.context.fillRectGradientStyle(CRect(0, 0, 100, 100), 6.0f, 6.0f, 2);
    EXPECT_EQ(s.pixels, before);
}

// -------------------------------------------------------------------------------------------------
// Text.

namespace {

// FreeType's own rendering of the text's outlines as designed, the face scaled so that its
// height from descender to ascender is 1.2 times the size: pen from x, the baseline where the
// middle of ascender and descender meets the anchor y, both at their fractions of a pixel.
InkBox freeTypeInk(const std::string& font, const char* text, double size, double x, double anchorY, int width,
                   int height, long& inkSum)
{
    InkBox box;
    // Set before anything is added, so the caller's old value does not count.
    inkSum = 0;
    FT_Library library;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    // The face reads from the caller's bytes and makes no copy, so the font string has to live
    // until FT_Done_Face below.
    EXPECT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.data()), FT_Long(font.size()), 0, &face),
              0);
    // Font units per pixel. A face with ascender 900 and descender -300 at size 12 gives 1200 /
    // 14.4 = 83.3; with 1000 units per em the next line then asks for an em of 12 pixels.
    const double unitsPerPixel = double(face->ascender - face->descender) / (1.2 * size);
    // The size is passed in 64ths of a point, and at 72 dots per inch a point is a pixel.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(face->units_per_EM / unitsPerPixel * 64)), 72, 72);
    // The descender is negative, so the sum is the distance by which the middle lies above the
    // baseline, doubled. With 900 and -300 at 83.3 units per pixel, the baseline is 3.6 pixels
    // below the anchor.
    const double baseline = anchorY + (face->ascender + face->descender) * 0.5 / unitsPerPixel;
    double pen = x;
    for (const char* c = text; *c; ++c) {
        // Hinting would move the outlines onto whole pixels. Each byte is taken as one character,
        // so the text has to be plain ASCII.
        FT_Load_Char(face, FT_ULong(*c), FT_LOAD_NO_HINTING);
        // Moves the outline by the fractions that a bitmap position cannot hold, in 64ths: a pen
        // at 5.25 gives 16. FreeType's y points upwards, so the baseline's fraction is negated.
        FT_Outline_Translate(&face->glyph->outline, FT_Pos(std::lround((pen - std::floor(pen)) * 64)),
                             -FT_Pos(std::lround((baseline - std::floor(baseline)) * 64)));
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // The whole pixels left over from the shift above. bitmap_top counts upwards from the
        // baseline and is therefore subtracted.
        const int left = int(std::floor(pen)) + face->glyph->bitmap_left;
        const int top = int(std::floor(baseline)) - face->glyph->bitmap_top;
        for (int row = 0; row < int(bitmap.rows); ++row)
            for (int column = 0; column < int(bitmap.width); ++column) {
                // Rows are stepped by the pitch, since it may be larger than the width.
                const int value = bitmap.buffer[row * bitmap.pitch + column];
                const int px = left + column, py = top + row;
                // Ink beyond the surface is left out of the box and the sum, because the picture
                // it is compared with cannot hold it either.
                if (value > 0 && px >= 0 && py >= 0 && px < width && py < height) {
                    box.add(px, py);
                    inkSum += value;
                }
            }
        // The unhinted advance in 16.16 fixed point, so the pen keeps its fraction from glyph to
        // glyph instead of gathering rounding errors.
        pen += face->glyph->linearHoriAdvance / 65536.0;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return box;
}

}  // namespace

TEST(CDrawContext_AGG, TextInkMatchesFreeType)
{
    const std::string font = testsupport::builtinResource(Ostra::BuiltinArchive::kFonts, "arial.ttf");
    ASSERT_FALSE(font.empty());
    struct Case {
        const char* text;
        double size;
    };
    for (const Case& row : {Case{"Quorvel 42", 12}, Case{"Hxg", 20}}) {
        SCOPED_TRACE(row.text);
        Surface s(200, 60);
        s.context.setFont(nullptr, row.size, 0);
        s.context.setFontColor(kWhite);
        s.context.drawString(row.text, CRect(5, 10, 195, 50), true, Merra::kLeftText);
        const InkBox drawn = inkOf(s);
        long expectedSum = 0;
        // The pen starts at the rectangle's left edge, 5, and the anchor is its vertical middle,
        // (10 + 50) / 2 = 30.
        const InkBox expected = freeTypeInk(font, row.text, row.size, 5, 30, 200, 60, expectedSum);
        // Without ink the box would hold its starting values, and the comparisons below would say
        // nothing useful.
        ASSERT_FALSE(expected.empty());
        EXPECT_NEAR(drawn.left, expected.left, 1);
        EXPECT_NEAR(drawn.right, expected.right, 1);
        EXPECT_NEAR(drawn.top, expected.top, 1);
        EXPECT_NEAR(drawn.bottom, expected.bottom, 1);
        // White over black: each pixel is 255 x coverage / 256, so the sums agree within 2 %.
        long sum = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                sum += s.at(x, y).red;
        // The factor 255 / 256 takes off about 0.4 %, well within the limit; the rest is room for
        // differences between the two rasterisers.
        EXPECT_NEAR(double(sum), double(expectedSum), 0.02 * double(expectedSum));
    }
}

TEST(CDrawContext_AGG, TextAlignmentAnchors)
{
    const char* text = "HEH";
    Surface left(120, 40);
    left.context.setFont(nullptr, 12, 0);
    left.context.drawString(text, CRect(10, 0, 110, 20), true, Merra::kLeftText);
    const InkBox leftInk = inkOf(left);
    const float width = left.context.getStringWidth(text);
    ASSERT_GT(width, 10.0f);
    // The pen starts at 10, and the space a glyph keeps on its left may take up to two pixels.
    EXPECT_GE(leftInk.left, 10);
    EXPECT_LE(leftInk.left, 12);

    // Right-aligned: anchored at 109, so the pen starts at 109 - width and nothing lies right
    // of column 109.
    Surface right(120, 40);
    right.context.setFont(nullptr, 12, 0);
    right.context.drawString(text, CRect(10, 0, 110, 20), true, Merra::kRightText);
    const InkBox rightInk = inkOf(right);
    // The distance between the two pens: 109 - width for this text, 10 for the left-aligned one. A
    // width of 30 would give 79 - 10 = 69.
    const double shift = 109.0 - width - 10.0;
    EXPECT_LE(rightInk.right, 109);
    EXPECT_NEAR(rightInk.left, leftInk.left + shift, 1.0);
    EXPECT_NEAR(rightInk.right, leftInk.right + shift, 1.0);
    // The horizontal alignment leaves the vertical place as it was.
    EXPECT_EQ(rightInk.top, leftInk.top);

    Surface centred(120, 40);
    centred.context.setFont(nullptr, 12, 0);
    centred.context.drawString(text, CRect(10, 0, 110, 20), true, Merra::kCenterText);
    const InkBox centredInk = inkOf(centred);
    // The middle of the rectangle is (60, 10). The limits allow for uneven space beside the glyphs
    // and for capitals that do not sit centred between ascender and descender.
    EXPECT_NEAR((centredInk.left + centredInk.right) * 0.5, 60.0, 1.5);
    EXPECT_NEAR((centredInk.top + centredInk.bottom) * 0.5, 10.0, 2.0);
}

TEST(CDrawContext_AGG, TextClipAndColours)
{
    Surface s;
    s.context.setFont(nullptr, 12, 0);
    s.context.setFontColor(CColor(255, 0, 255, 255));
    s.context.setGlobalAlpha(0.5f);
    s.context.setFillColor(CColor(10, 20, 30, 200));
    s.context.setFrameColor(CColor(40, 50, 60, 210));
    // Taken from the renderer, whose colours already include the global alpha: 200 at one half is
    // 100.
    const CColor fill = s.renderer.getFillColor(), line = s.renderer.getLineColor();
    EXPECT_EQ(fill.alpha, 100);
    s.context.drawString("HHHH", CRect(0, 0, 100, 30), true, Merra::kLeftText);
    // The font colour drew the text; the fill and line colours came back unchanged.
    EXPECT_GT(inkOf(s).right, 0);
    EXPECT_TRUE(same(s.renderer.getFillColor(), fill));
    EXPECT_TRUE(same(s.renderer.getLineColor(), line));
    // The context's own getter gives the colour as it was set, with alpha 200 and not 100.
    EXPECT_TRUE(same(s.context.getFillColor(), CColor(10, 20, 30, 200)));
    s.context.setGlobalAlpha(1.0f);

    // Clipped to the text rectangle, and the clip restored afterwards.
    Surface clipped;
    clipped.context.setFont(nullptr, 20, 0);
    clipped.context.setClipRect(CRect(0, 0, 90, 90));
    // Eight capitals at 20 pixels are far wider than the 20 columns of the rectangle, so the clip
    // has something to cut.
    clipped.context.drawString("HHHHHHHH", CRect(10, 10, 30, 40), true, Merra::kLeftText);
    const InkBox ink = inkOf(clipped);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 30);
    // The full 90 is back; a clip left at the text rectangle would read 30.
    EXPECT_EQ(clipped.context.getClipRectLocal().right, 90);
    // A rectangle outside the clip draws nothing and leaves the clip alone.
    Surface outside;
    outside.context.setClipRect(CRect(0, 0, 50, 50));
    outside.context.drawString("HHHH", CRect(60, 60, 100, 100), true, Merra::kLeftText);
    EXPECT_TRUE(inkOf(outside).empty());
    // Text and clip do not meet, and this way out must leave the clip at 50 too.
    EXPECT_EQ(outside.context.getClipRectLocal().right, 50);
    outside.context.drawString(nullptr, CRect(0, 0, 50, 50), true, Merra::kLeftText);
    EXPECT_TRUE(inkOf(outside).empty());
}

TEST(CDrawContext_AGG, FontSelection)
{
    Surface s;
    // The size before the test, used for the ratio below and to put the standard font back.
    const double keep = Merra::standardFont.size;
    s.context.setFont(nullptr, 0, 1);
    EXPECT_EQ(s.context.getFont(), &Merra::standardFont);
    EXPECT_EQ(Merra::standardFont.faceSelector, 1);
    // A size of 0 keeps the current one, so only the face changes; it is written into the shared
    // description and not into the context alone.
    EXPECT_EQ(s.context.getFontSize(), keep);
    EXPECT_STREQ(Merra::standardFont.getName(), "arialbd.ttf");
    // Bold is wider than regular.
    const float bold = s.context.getStringWidth("Quorvel Quorvel");
    s.context.setFont(nullptr, 0, 0);
    const float regular = s.context.getStringWidth("Quorvel Quorvel");
    EXPECT_GT(bold, regular);
    // A size is stored into the description.
    s.context.setFont(&Merra::standardFont, 24.5, 0);
    EXPECT_EQ(Merra::standardFont.size, 24.5);
    EXPECT_EQ(s.context.getFontSize(), 24.5);
    // The whole-number getter drops the fraction.
    EXPECT_EQ(s.context.getFontSizeInt(), 24);
    // Widths grow with the size: from 12 to 24.5 the ratio is about 2.04, and the tolerance leaves
    // room for rounding.
    EXPECT_NEAR(s.context.getStringWidth("Quorvel Quorvel") / regular, 24.5 / keep, 0.08);
    // The size must be back at the one `regular` was measured with, because the last width check
    // below compares against it.
    s.context.setFont(&Merra::standardFont, keep, 0);

    // A description without data keeps the renderer's font.
    Merra::CFontDesc empty("none.ttf", nullptr, 1);
    s.context.setFont(&empty, 30, 0);
    // The context takes over the description and its size of 30, but the renderer still measures
    // with the font before it, so the width equals the regular one.
    EXPECT_EQ(s.context.getFont(), &empty);
    EXPECT_EQ(s.context.getFontSize(), 30);
    EXPECT_NEAR(s.context.getStringWidth("Quorvel Quorvel"), regular, 0.01);
    EXPECT_EQ(s.context.getStringWidth(nullptr), 0.0f);
}

TEST(CDrawContext_AGG, MultiLineText)
{
    // Where one line's ink lies in a line box starting at the top.
    Surface single;
    single.context.setFont(nullptr, 10, 0);
    // A single H gives the ink rows relative to the top of its line, so the cases below need only
    // the tops of their lines.
    single.context.drawString("H", CRect(0, 0, 100, 14), true, Merra::kLeftText);
    const InkBox line = inkOf(single);
    ASSERT_FALSE(line.empty());

    struct Case {
        const char* name;
        double height;
        std::vector<int> boxTops;  // of the lines drawn
    };
    // Lines advance by the font size, 10, so three need 30. In 25 they do not fit: they start at
    // the top and only two whole lines are drawn. In 50 the rest of 20 is halved, and the first
    // line starts at 10.
    const Case cases[] = {
        {"25 px: two lines from the top", 25, {0, 10}},
        {"50 px: all three centred", 50, {10, 20, 30}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Surface s;
        s.context.setFont(nullptr, 10, 0);
        s.context.drawStringMultiLine("H\nH\nH", CRect(0, 0, 100, row.height), true, Merra::kLeftText);
        std::vector<int> expected;
        for (int top : row.boxTops)
            for (int y = line.top; y <= line.bottom; ++y)
                expected.push_back(top + y);
        // Compares every inked row, so a line too many, a missing one or a shift by one pixel
        // shows up.
        EXPECT_EQ(inkRows(s), expected);
    }
    // Lines are aligned one by one.
    Surface right;
    right.context.setFont(nullptr, 10, 0);
    right.context.drawStringMultiLine("H\nHHHH", CRect(0, 0, 100, 60), true, Merra::kRightText);
    // The lines differ in length, but both end at the same right edge, one pixel inside the
    // rectangle.
    EXPECT_LE(inkOf(right).right, 99);
    EXPECT_GE(inkOf(right).right, 97);
    Surface none;
    none.context.drawStringMultiLine(nullptr, CRect(0, 0, 100, 60), true, Merra::kLeftText);
    EXPECT_TRUE(inkOf(none).empty());
}

// Once a drawing has run, drawing it again allocates nothing: the renderer keeps its path,
// stroke, span and glyph storage.
TEST(CDrawContext_AGG, RepeatedDrawingAllocatesNothing)
{
    const CPoint points[] = {{10, 10}, {90, 10}, {90, 90}, {10, 60}};
    // Goes through fills, strokes, curves, a polygon, a gradient and both kinds of text, so each
    // of these must find its storage ready on the second run. The calls are the same both times,
    // as larger shapes could make the storage grow again.
    const auto draw = [&](Surface& s) {
        s.context.setFont(nullptr, 14, 0);
        s.context.setFrameColor(CColor(0, 255, 0, 255));
        s.context.setFillColor(CColor(255, 0, 0, 200));
        s.context.drawRect(CRect(5, 5, 50, 50), Merra::kDrawFilledAndStroked);
        s.context.drawRoundRect(CRect(20, 20, 80, 80), 6, Merra::kDrawFilled);
        s.context.drawEllipse(CRect(30, 30, 70, 60), Merra::kDrawStroked);
        s.context.drawPolygon(points, 4, Merra::kDrawFilledAndStroked, true, true);
        s.context.fillRectLinearGradient(CRect(0, 0, 100, 100), CColor(0, 0, 0, 255), kWhite, 1.0);
        s.context.drawRect(CRect(60, 60, 90, 90), Merra::kDrawFilled);
        s.context.drawString("Quorvel", CRect(0, 0, 100, 30), true, Merra::kCenterText);
        s.context.drawStringMultiLine("one\ntwo", CRect(0, 40, 100, 90), true, Merra::kLeftText);
    };
    // One surface serves both runs because the storage belongs to its renderer. It is built before
    // either counter, so its own buffer is not counted.
    Surface s;
    {
        // The first drawing fills the storage (and shows that the counter sees it).
        testsupport::AllocationCounter first;
        draw(s);
        EXPECT_GT(first.count(), 0);
    }
    // Begins after the inner block has ended the first counter, so it sees the second drawing
    // alone.
    testsupport::AllocationCounter counter;
    draw(s);
    EXPECT_EQ(counter.count(), 0);
}
