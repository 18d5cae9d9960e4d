// Value displays on the pixels of both draw contexts: fill, one-pixel frame, 3D lines, shadow,
// the no-text and no-draw styles, transparency and background bitmaps; then the setters' dirty
// rules, the default format, copies, type chains and the framework's own display.
#include "lib/Merra_CParamDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ColourRectChecks.h"
#include "support/DisplayCanvas.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFontDesc.h"

using displaytest::Backend;
using Merra::CColor;
using Merra::CParamDisplay;
using Merra::CPoint;
using Merra::CRect;
using libtest::same;

namespace {

// The test colours are far apart so that one pixel tells which part painted it: only the fill is
// mainly blue, only the frame mainly green, only the shadow mainly red. The grey canvas has equal
// channels of 50, well under the 150 that counts as ink.
const CColor kGrey(50, 50, 50, 255);
const CColor kBack(0, 0, 200, 255);
const CColor kFrame(0, 200, 0, 255);
const CColor kShadow(255, 0, 0, 255);
// Right and bottom are exclusive, so the display's own pixels run from x 10 to 59 and from y 10 to
// 29. The edge numbers in the pixel tests derive from this rectangle.
const CRect kRect(10, 10, 60, 30);

std::string text(const CColor& c)
{
    char out[48];
    std::snprintf(out, sizeof out, "(%d, %d, %d, %d)", c.red, c.green, c.blue, c.alpha);
    return out;
}

// Counts pixels that are mostly the white of the default font colour. An anti-aliased glyph edge
// that half covers the blue fill has a red of about 128 and is left out, so boxes around ink can
// be a pixel tighter than the glyphs.
bool isInk(const CColor& c) { return c.red > 150 && c.green > 150 && c.blue > 150; }
// Blue is not tested, because a soft shadow edge still holds some of the blue fill. The low green
// limit keeps white ink out.
bool isShadow(const CColor& c) { return c.red > 150 && c.green < 80; }

// Bounding box of the matching pixels. It starts inverted so that the first pixel added sets all
// four edges. Check count before the edges, since a box without pixels keeps the starting values.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    int count = 0;
    void add(int x, int y)
    {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
        ++count;
    }
};

// Runs each pixel test once per backend. The canvas keeps whatever was drawn on it, so a test that
// draws a second display first replaces it and paints it grey again.
class ParamDisplayPixels : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        canvas = displaytest::makeCanvas(GetParam());
        canvas->paint(kGrey);
    }
    // A display in the test colours with the value 0.5, drawn and the drawing finished.
    void drawDisplay(uint32_t style, bool transparent = false, Merra::CBitmap* background = nullptr,
                     int32_t alignment = Merra::kCenterText)
    {
        CParamDisplay display(kRect, nullptr, background, style);
        display.setBackColor(kBack);
        display.setFrameColor(kFrame);
        display.setShadowColor(kShadow);
        display.setHoriAlign(alignment);
        display.setTransparency(transparent);
        display.setValue(0.5f);
        display.draw(canvas->context());
        // Also holds for the no-draw style: draw() has to leave the display clean even when it
        // paints nothing, or it would stay marked for redrawing.
        EXPECT_FALSE(display.isDirty());
        // The helpers below read pixels straight from the canvas, so the drawing must be finished
        // before this function returns.
        canvas->finish();
    }
    template <typename Pred>
    Box find(Pred pred) const
    {
        // Scans the whole canvas and not just the display's rectangle, so a stray pixel outside it
        // widens the box and fails the edge checks.
        Box box;
        for (int y = 0; y < canvas->height; ++y)
            for (int x = 0; x < canvas->width; ++x)
                if (pred(canvas->at(x, y)))
                    box.add(x, y);
        return box;
    }
    // The largest green of the two pixels that a line on an integer coordinate straddles.
    int greenAcross(int x0, int y0, int x1, int y1) const
    {
        // A one-pixel line centred on x 10 covers half of pixel 9 and half of pixel 10. With a
        // frame green of 200 that gives about 125 over the grey and about 100 over the blue fill,
        // hence limits of 80 or 90. Taking the larger value also accepts a line that falls wholly
        // into one of the two pixels.
        return std::max(canvas->at(x0, y0).green, canvas->at(x1, y1).green);
    }
    bool unchanged(int x, int y) const { return same(canvas->at(x, y), kGrey); }

    std::unique_ptr<displaytest::Canvas> canvas;
};

TEST_P(ParamDisplayPixels, PlainStyleFillsFramesAndInksInsideTheRect)
{
    drawDisplay(0);
    // Both probes lie two pixels in from a corner, clear of the frame line and of the centred
    // text, so they must show the bare fill.
    EXPECT_TRUE(same(canvas->at(12, 12), kBack)) << text(canvas->at(12, 12));
    EXPECT_TRUE(same(canvas->at(57, 27), kBack)) << text(canvas->at(57, 27));
    // The frame runs along all four edges, anti-aliased across the edge pixels.
    EXPECT_GE(greenAcross(9, 20, 10, 20), 90) << "left";
    EXPECT_GE(greenAcross(59, 20, 60, 20), 90) << "right";
    EXPECT_GE(greenAcross(30, 9, 30, 10), 90) << "top";
    EXPECT_GE(greenAcross(30, 29, 30, 30), 90) << "bottom";
    EXPECT_TRUE(unchanged(5, 5));
    EXPECT_TRUE(unchanged(70, 35));
    const Box ink = find(isInk);
    // Has to stop the test here: an empty box has left at 1 << 30 and right at -1, which would
    // pass all four edge checks below.
    ASSERT_GT(ink.count, 10) << "\"0.50\" is drawn";
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 59);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 29);
    EXPECT_EQ(find(isShadow).count, 0);
}

TEST_P(ParamDisplayPixels, InsetAndRaisedFramesColourTheirSidesAndDropThePlainFrame)
{
    // Transparent, so that lines in the back colour show on the grey as well.
    const struct {
        // The style bit under test, and which pair of sides it draws in the frame colour. The
        // other pair takes the back colour.
        uint32_t style;
        bool topLeftGreen, bottomRightGreen;
    } rows[] = {{0x80, false, true}, {0x100, true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.style);
        // A fresh canvas for each row; otherwise the green lines of the first style would still be
        // there when the second is measured.
        canvas = displaytest::makeCanvas(GetParam());
        canvas->paint(kGrey);
        // Without text, the probe at (30, 20) shows only whether the rectangle was filled; a glyph
        // there could be mistaken for a fill.
        drawDisplay(row.style | Merra::kNoTextStyle, true);
        // Left at x 10, top at y 11, right at x 59, bottom at y 30.
        const int left = greenAcross(9, 20, 10, 20), top = greenAcross(30, 10, 30, 11);
        const int right = greenAcross(58, 20, 59, 20), bottom = greenAcross(30, 29, 30, 30);
        // A half-covering line in the back colour lifts blue from the grey's 50 to about 125, so a
        // limit of 90 tells a drawn line from bare grey.
        const int blueLeft = std::max(canvas->at(9, 20).blue, canvas->at(10, 20).blue);
        const int blueBottom = std::max(canvas->at(30, 29).blue, canvas->at(30, 30).blue);
        if (row.topLeftGreen) {
            EXPECT_GE(left, 80);
            EXPECT_GE(top, 80);
            // Below 60 accepts both the untouched grey, with a green of 50, and a line in the back
            // colour, which lowers green to about 25. That is why the blue check has to prove that
            // the line exists.
            EXPECT_LT(right, 60);
            EXPECT_LT(bottom, 60);
            EXPECT_GE(blueBottom, 90) << "bottom in the back colour";
        } else {
            EXPECT_LT(left, 60);
            EXPECT_LT(top, 60);
            EXPECT_GE(right, 80);
            EXPECT_GE(bottom, 80);
            EXPECT_GE(blueLeft, 90) << "left in the back colour";
        }
        // No fill, and nothing where the plain frame's top edge would run.
        EXPECT_TRUE(unchanged(30, 20));
        EXPECT_TRUE(unchanged(30, 9));
    }
    // Opaque: filled, still no plain frame above the top line.
    canvas = displaytest::makeCanvas(GetParam());
    canvas->paint(kGrey);
    drawDisplay(0x80);
    // Two pixels inside the left edge: past the 3D line and well left of the centred value text,
    // which this call does draw.
    EXPECT_TRUE(same(canvas->at(12, 20), kBack));
    EXPECT_TRUE(unchanged(30, 9));
}

TEST_P(ParamDisplayPixels, TheShadowLiesOnePixelRightAndDownAndIsClippedToTheRect)
{
    // Right alignment pushes the text against the edge so that clipping matters. The frame is
    // switched off because its line straddles the edge and would colour pixels outside the
    // rectangle, which the loop below forbids.
    drawDisplay(Merra::kShadowText | Merra::kNoFrame, false, nullptr, Merra::kRightText);
    const Box ink = find(isInk);
    const Box shadow = find(isShadow);
    ASSERT_GT(ink.count, 10);
    ASSERT_GT(shadow.count, 5);
    // The tolerance of one pixel allows for soft glyph edges that pass one colour test and miss
    // the other. With ink starting at x 40, a shadow starting at 40, 41 or 42 is accepted.
    EXPECT_NEAR(shadow.left, ink.left + 1, 1);
    EXPECT_NEAR(shadow.top, ink.top + 1, 1);
    EXPECT_NEAR(shadow.bottom, ink.bottom + 1, 1);
    // Right aligned, the shadow would reach one pixel past the right edge: clipped away.
    EXPECT_LE(shadow.right, 59);
    for (int y = 0; y < canvas->height; ++y) {
        for (int x = 0; x < canvas->width; ++x) {
            const bool outside = x < 10 || x >= 60 || y < 10 || y >= 30;
            // Reads as "outside implies unchanged". ASSERT ends the test at the first bad pixel,
            // so a spill reports one coordinate and not hundreds.
            ASSERT_TRUE(!outside || unchanged(x, y)) << x << ", " << y;
        }
    }
}

TEST_P(ParamDisplayPixels, NoTextAndNoDrawStyles)
{
    drawDisplay(Merra::kNoTextStyle);
    EXPECT_EQ(find(isInk).count, 0);
    // The centre of the rectangle, where centred text would fall, shows the fill: the style drops
    // the text but keeps the background.
    EXPECT_TRUE(same(canvas->at(35, 20), kBack));

    canvas = displaytest::makeCanvas(GetParam());
    canvas->paint(kGrey);
    drawDisplay(Merra::kNoDrawStyle);
    EXPECT_EQ(find([](const CColor& c) { return !same(c, kGrey); }).count, 0);
    // The constructor already looks at the style: a display that draws nothing starts clean, while
    // an ordinary one starts dirty and so gets its first drawing.
    EXPECT_FALSE(CParamDisplay(kRect, nullptr, nullptr, Merra::kNoDrawStyle).isDirty());
    EXPECT_TRUE(CParamDisplay(kRect, nullptr, nullptr, 0).isDirty());
}

TEST_P(ParamDisplayPixels, ABackgroundBitmapReplacesTheFillAndTheFrame)
{
    auto* bitmap = new Merra::CBitmap();
    // The same size as the display's rectangle, 50 by 20, so the bitmap covers it completely.
    bitmap->setSize(50, 20);
    bitmap->ctx.setFillColor(CColor(200, 0, 200, 255));
    bitmap->ctx.drawRect(CRect(0, 0, 50, 20), Merra::kDrawFilled);
    drawDisplay(Merra::kNoTextStyle, false, bitmap);
    // Only after drawDisplay() has returned: the display that used the bitmap is gone by then, and
    // the checks below read the canvas alone.
    bitmap->forget();
    const CColor inside = canvas->at(12, 12);
    EXPECT_NEAR(inside.red, 200, 2) << text(inside);
    EXPECT_NEAR(inside.blue, 200, 2) << text(inside);
    // These two pixels are the outer halves of the plain frame's left and top lines, so any frame
    // drawn over the bitmap would tint them.
    EXPECT_TRUE(unchanged(9, 20)) << "no frame";
    EXPECT_TRUE(unchanged(30, 9)) << "no frame";
}

// The lambda's result becomes the last part of each test's name, in place of an index. GoogleTest
// requires these names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(BothContexts, ParamDisplayPixels, testing::Values(Backend::kSoftware, Backend::kOpenGL),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::kSoftware ? "Software" : "OpenGL";
                         });

TEST(CParamDisplay, ValueTextComesFromTheFormattersOrTwoDecimals)
{
    // Overriding drawString() catches the text on its way to the context, so the formatting can be
    // checked as a string without a canvas or any pixels.
    struct Capture : Merra::CDrawContext_AGG {
        Capture() : CDrawContext_AGG(nullptr, nullptr, nullptr) {}
        float drawString(const char* t, const CRect&, bool, Merra::CTextAlignment) override
        {
            drawn = t;
            return 0.0f;
        }
        std::string drawn;
    } context;
    CParamDisplay display(kRect);
    display.setValue(0.5f);
    display.draw(&context);
    EXPECT_EQ(context.drawn, "0.50");

    display.setValueToStringFunction([](float v, char* out) { std::snprintf(out, 256, "plain %g", double(v)); });
    display.draw(&context);
    EXPECT_EQ(context.drawn, "plain 0.5");
    static int user = 7;
    // The plain function from the step before is still installed, so this draw shows which of the
    // two takes precedence. The user pointer is read during draw() and must stay valid until then.
    display.setValueToStringFunctionEx(
        [](float v, char* out, void* data) { std::snprintf(out, 256, "ex %g %d", double(v), *static_cast<int*>(data)); },
        &user);
    display.draw(&context);
    EXPECT_EQ(context.drawn, "ex 0.5 7") << "the function with user data wins";
}

TEST(CParamDisplay, EqualSettingsLeaveItCleanButSetFontAlwaysMarksDirty)
{
    // In each row the first call repeats the value a new display starts with, so the table also
    // pins the defaults, such as a white font, a red shadow and alignment 1. The second call
    // changes a single channel or setting, which catches a comparison that skips one; the font
    // colour row differs in alpha only.
    CParamDisplay display(kRect);
    const auto clean = [&] { display.setDirty(false); };
    const struct {
        const char* name;
        std::function<void()> same, changed;
    } rows[] = {
        {"font colour", [&] { display.setFontColor(CColor(255, 255, 255, 255)); },
         [&] { display.setFontColor(CColor(255, 255, 255, 254)); }},
        {"back colour", [&] { display.setBackColor(CColor(0, 0, 0, 255)); },
         [&] { display.setBackColor(CColor(1, 0, 0, 255)); }},
        {"frame colour", [&] { display.setFrameColor(CColor(0, 0, 0, 255)); },
         [&] { display.setFrameColor(CColor(0, 2, 0, 255)); }},
        {"shadow colour", [&] { display.setShadowColor(CColor(255, 0, 0, 255)); },
         [&] { display.setShadowColor(CColor(255, 0, 3, 255)); }},
        {"alignment", [&] { display.setHoriAlign(1); }, [&] { display.setHoriAlign(2); }},
        {"style", [&] { display.setStyle(0); }, [&] { display.setStyle(0x80); }},
        {"face", [&] { display.setTextFace(0); }, [&] { display.setTextFace(1); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new display is dirty, and so is one after the previous row's change, so the flag must
        // be cleared before the call that should leave it alone.
        clean();
        row.same();
        EXPECT_FALSE(display.isDirty());
        row.changed();
        EXPECT_TRUE(display.isDirty());
    }
    clean();
    // Passes back the font and size the display already has, yet it still becomes dirty: this
    // setter makes no comparison.
    display.setFont(display.getFont(), display.getFontSize());
    EXPECT_TRUE(display.isDirty());
    clean();
    // These three setters do not touch the dirty flag.
    display.setFlagA(0);
    display.setFlagB(0);
    display.setStringToValueData(&display);
    EXPECT_FALSE(display.isDirty());
}

TEST(CParamDisplay, ACopyTakesEverythingButTheFontSize)
{
    static Merra::CFontDesc* const font = &Merra::standardFontStyle3;
    // Nearly every setting gets its own distinct value, and the colour channels count from 1 to
    // 16, so a field that is skipped or swapped in copying shows up below.
    CParamDisplay display(kRect, nullptr, nullptr, 0x84);
    display.setFont(font, 14);
    display.setFontColor(CColor(1, 2, 3, 4));
    display.setBackColor(CColor(5, 6, 7, 8));
    display.setFrameColor(CColor(9, 10, 11, 12));
    display.setShadowColor(CColor(13, 14, 15, 16));
    display.setHoriAlign(2);
    display.setTextFace(1);
    display.setFlagA(0);
    display.setFlagB(7);
    display.setStringToValueData(&display);
    // The caller owns the copy, and the unique_ptr deletes it through the CView base; the cast
    // pointer below only borrows it.
    std::unique_ptr<Merra::CView> view(display.newCopy());
    auto* copy = dynamic_cast<CParamDisplay*>(view.get());
    ASSERT_NE(copy, nullptr);
    // The size set above was 14, but the copy goes back to 10. The font itself is carried over as
    // the same pointer.
    EXPECT_EQ(copy->getFontSize(), 10);
    EXPECT_EQ(copy->getFont(), font);
    EXPECT_EQ(copy->getStyle(), 0x84u);
    EXPECT_EQ(copy->getHoriAlign(), 2);
    EXPECT_EQ(copy->getTextFace(), 1);
    EXPECT_TRUE(same(copy->getFontColor(), CColor(1, 2, 3, 4)));
    EXPECT_TRUE(same(copy->getBackColor(), CColor(5, 6, 7, 8)));
    EXPECT_TRUE(same(copy->getFrameColor(), CColor(9, 10, 11, 12)));
    EXPECT_TRUE(same(copy->getShadowColor(), CColor(13, 14, 15, 16)));
    EXPECT_EQ(copy->getFlagA(), 0);
    EXPECT_EQ(copy->getFlagB(), 7);
    EXPECT_EQ(copy->getStringToValueData(), &display);
    EXPECT_STREQ(copy->getClassName(), "CParamDisplay");
}

TEST(CParamDisplay, ClassNamesAndTypeChains)
{
    CParamDisplay display(kRect);
    Merra::Merra_ParamDisplay own(kRect);
    EXPECT_STREQ(display.getClassName(), "CParamDisplay");
    EXPECT_STREQ(own.getClassName(), "Merra_ParamDisplay");
    // Each class answers to its own name and to those of its bases, so both displays match this
    // list. The reverse does not hold: the base display rejects the derived name below.
    for (const char* name : {"CParamDisplay", "CControl", "CView"}) {
        EXPECT_TRUE(display.isTypeOf(name)) << name;
        EXPECT_TRUE(own.isTypeOf(name)) << name;
    }
    EXPECT_TRUE(own.isTypeOf("Merra_ParamDisplay"));
    EXPECT_FALSE(display.isTypeOf("Merra_ParamDisplay"));
    // Names are compared with regard to case, and a null name gives false.
    EXPECT_FALSE(display.isTypeOf("cview"));
    EXPECT_FALSE(display.isTypeOf(nullptr));
}

TEST(Merra_ParamDisplay, ShowsItsOwnTextMovedUpInTwoLineModeAndCopiesAtSizeTen)
{
    struct Capture : Merra::CDrawContext_AGG {
        Capture() : CDrawContext_AGG(nullptr, nullptr, nullptr) {}
        float drawString(const char* t, const CRect& r, bool, Merra::CTextAlignment) override
        {
            // Appends where the other capture overwrites, so a second string drawn in the same
            // pass would show up in the comparison. The top edge is recorded to reveal a shift of
            // the text.
            drawn += std::string(t) + "@" + std::to_string(int(r.top)) + " ";
            return 0.0f;
        }
        std::string drawn;
    } context;
    Merra::Merra_ParamDisplay display(kRect);
    display.setValue(0.25f);
    // This text replaces the formatted value, which would otherwise read "0.25".
    display.setDisplayText("Gain");
    display.setFont(display.getFont(), 13);
    display.draw(&context);
    EXPECT_EQ(context.drawn, "Gain@10 ");
    context.drawn.clear();
    display.setOptionA(1);
    display.draw(&context);
    // Half of 13 is 6.5, cut to 6, so the top moves from 10 to 4; rounding up would give 3. The
    // single entry also shows that no second line was drawn.
    EXPECT_EQ(context.drawn, "Gain@4 ") << "up by half of 13, truncated; no parameter, no unit";
    EXPECT_FALSE(display.isDirty());

    std::unique_ptr<Merra::CView> copy(display.newCopy());
    auto* own = dynamic_cast<Merra::Merra_ParamDisplay*>(copy.get());
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->getDisplayText(), "Gain");
    // The copy keeps the text but not the size of 13, just as with the base display.
    EXPECT_EQ(own->getFontSize(), 10);
}

}  // namespace
