// The envelope option bar's pixels on a software canvas: the children at their layout rectangles,
// the text colours with and without the skin's keys, the section brackets, the enable lamp by
// its modulation, and the speed value's modulated factor, hover and disabled looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "EnvelopeOptionBarFixtures.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CTextLabel.h"
#include "source/editor/EditorFonts.h"

namespace envelopeoptionbardrawtest {

namespace {

using envbartest::EnvelopeBarPage;
using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using modwidgettest::sameColour;

// Some pixel inside the rectangle (frame coordinates) within the tolerance of the colour.
bool hasInk(const displaytest::Canvas& canvas, const CRect& r, const CColor& colour, int tolerance = 24)
{
    // The right and bottom edges are left out, as in the layout rectangles, so the neighbouring
    // view's first column or row is never searched. An empty rectangle has no ink.
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x)
            if (sameColour(canvas.at(x, y), colour, tolerance))
                return true;
    return false;
}

CColor over(const CColor& backdrop, const CColor& colour, double alpha)
{
    // The bytes are promoted to int before the subtraction, so a colour darker than the backdrop
    // gives a negative step instead of wrapping. With b = 20, c = 220 and alpha 0.6 the channel
    // becomes 20 + 200 * 0.6 = 140. Rounding to nearest, not truncating, keeps the expectation
    // within the lamp test's small tolerance.
    auto mix = [&](uint8_t b, uint8_t c) { return uint8_t(std::lround(b + (c - b) * alpha)); };
    return CColor(mix(backdrop.red, colour.red), mix(backdrop.green, colour.green), mix(backdrop.blue, colour.blue), 255);
}

class EnvelopeBarDraw : public EnvelopeBarPage {};

// The same page built with the skin's two text colour keys present; the tests on the plain fixture
// rely on those keys being absent.
class EnvelopeBarDrawSkinColours : public EnvelopeBarPage {
protected:
    EnvelopeBarDrawSkinColours() : EnvelopeBarPage(true) {}
};

TEST_F(EnvelopeBarDraw, TheChildrenStandAtTheLayoutTablesRectangles)
{
    // The bar starts at (10, 10) in the frame, while the table below is in the bar's own
    // coordinates. The pixel tests add 10 to both axes: the SPEED: label at (247, 2, 279, 16) is
    // looked for at (257, 12, 289, 26).
    EXPECT_EQ(modwidgettest::rectText(bar->getViewSize()), modwidgettest::rectText(CRect(10, 10, 490, 28)));
    // The rows follow the child order, which the lookups of children 3, 6 and 7 below depend on
    // too. Each plain CView is one pixel larger on every side than the control listed inside it:
    // (284, 0, 345, 18) around (285, 1, 344, 17).
    const struct {
        const char* className;
        CRect rect;
    } rows[] = {
        {"CEnvelopeOnOffControl", CRect(0, 0, 61, 18)},   {"CLoopModeControl", CRect(119, 0, 219, 18)},
        {"CView", CRect(284, 0, 345, 18)},                {"CTextLabel", CRect(247, 2, 279, 16)},
        {"CTimeScaleControl", CRect(285, 1, 344, 17)},    {"CView", CRect(410, 0, 471, 18)},
        {"CTextLabel", CRect(375, 2, 403, 16)},           {"COptionMenu", CRect(411, 1, 470, 17)},
    };
    // Fatal on purpose: the loop indexes the table by child number, so an extra child would read
    // past its end.
    ASSERT_EQ(bar->getNbViews(), int32_t(std::size(rows)));
    for (int32_t i = 0; i < bar->getNbViews(); ++i) {
        SCOPED_TRACE(rows[i].className);
        Merra::CView* child = bar->getView(i);
        EXPECT_TRUE(child->isTypeOf(rows[i].className));
        EXPECT_EQ(modwidgettest::rectText(child->getViewSize()), modwidgettest::rectText(rows[i].rect));
    }
    EXPECT_STREQ(static_cast<Merra::CTextLabel*>(bar->getView(3))->getText(), "SPEED:");
    EXPECT_STREQ(static_cast<Merra::CTextLabel*>(bar->getView(6))->getText(), "SYNC:");
    Merra::CCustomOptionMenu* sync = bar->getSyncControl();
    EXPECT_EQ(bar->getView(7), sync);
    ASSERT_EQ(sync->getNbEntries(), 3);
    EXPECT_STREQ(sync->getEntry(0)->getTitle(), "OFF");
    EXPECT_STREQ(sync->getEntry(1)->getTitle(), "Quarter");
    EXPECT_STREQ(sync->getEntry(2)->getTitle(), "Triplet");
    // Only this one style bit is required; the mask leaves the others free to change.
    EXPECT_EQ(sync->getStyle() & 1024u, 1024u);
}

TEST_F(EnvelopeBarDraw, WithoutTheSkinKeysLabelsAreInDisplayColourFiveAndValuesInTheTextColour)
{
    auto canvas = modwidgettest::paintFrameCanvas(*frame);
    // "MODE:" and the mode's value are two parts of one control, which spans x 129 to 229, so they
    // get separate rectangles to check label and value ink apart. ENABLE starts at x 29, just
    // right of the 18-pixel switch box that begins at 10.
    const struct {
        const char* name;
        CRect rect;  // frame coordinates
        CColor ink;
    } rows[] = {
        {"ENABLE", CRect(29, 10, 71, 28), envbartest::kLabelInk},
        {"MODE:", CRect(129, 10, 159, 28), envbartest::kLabelInk},
        {"the mode", CRect(170, 11, 229, 27), envbartest::kValueInk},
        {"SPEED:", CRect(257, 12, 289, 26), envbartest::kLabelInk},
        {"the speed", CRect(295, 11, 354, 27), envbartest::kValueInk},
        {"SYNC:", CRect(385, 12, 413, 26), envbartest::kLabelInk},
        {"the sync entry", CRect(421, 11, 480, 27), envbartest::kValueInk},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(hasInk(*canvas, row.rect, row.ink));
        // The absent colours are tested with a wider tolerance than the default 24 used for the
        // present one. That makes the check stricter: even a pixel that only comes near a skin
        // colour, such as a blended glyph edge, fails it.
        EXPECT_FALSE(hasInk(*canvas, row.rect, envbartest::kSkinLabelInk, 60));
        EXPECT_FALSE(hasInk(*canvas, row.rect, envbartest::kSkinValueInk, 60));
    }
}

TEST_F(EnvelopeBarDrawSkinColours, TheSkinsKeysColourTheLabelsAndValuesButNotTheSwitch)
{
    // Tolerance 0, because these are the stored colours and not pixels blended by text drawing.
    EXPECT_TRUE(sameColour(bar->getLabelTextColor(), envbartest::kSkinLabelInk, 0));
    EXPECT_TRUE(sameColour(bar->getValueTextColor(), envbartest::kSkinValueInk, 0));
    auto canvas = modwidgettest::paintFrameCanvas(*frame);
    EXPECT_TRUE(hasInk(*canvas, CRect(29, 10, 71, 28), envbartest::kLabelInk)) << "ENABLE keeps display colour 5";
    EXPECT_TRUE(hasInk(*canvas, CRect(129, 10, 159, 28), envbartest::kSkinLabelInk)) << "MODE:";
    EXPECT_TRUE(hasInk(*canvas, CRect(257, 12, 289, 26), envbartest::kSkinLabelInk)) << "SPEED:";
    EXPECT_TRUE(hasInk(*canvas, CRect(170, 11, 229, 27), envbartest::kSkinValueInk)) << "the mode";
    EXPECT_TRUE(hasInk(*canvas, CRect(295, 11, 354, 27), envbartest::kSkinValueInk)) << "the speed";
    EXPECT_TRUE(hasInk(*canvas, CRect(421, 11, 480, 27), envbartest::kSkinValueInk)) << "the sync entry";
    // The skin's label colour has to replace the default one, not merely appear beside it.
    EXPECT_FALSE(hasInk(*canvas, CRect(129, 10, 159, 28), envbartest::kLabelInk, 60));
}

TEST_F(EnvelopeBarDraw, SectionsAndTheModeValueAreFramedByCornerBrackets)
{
    auto canvas = modwidgettest::paintFrameCanvas(*frame);
    // The speed section covers (294, 10) to (355, 28) with the far edges excluded, so its last
    // pixel is (354, 27). The 7-pixel arm runs over x 294 to 300 and the 4-pixel arm over y 10 to
    // 13, which is why 303 and 16 must be bare. The mode value's rectangle (170, 11, 229, 27)
    // grown by one puts its corner at (169, 10) and its last column at 229.
    const struct {
        const char* name;
        int x, y;
        bool bracket;
    } pixels[] = {
        {"speed: top-left corner", 294, 10, true},  {"speed: end of the 7-pixel arm", 300, 10, true},
        {"speed: past the arm", 303, 10, false},    {"speed: the 4-pixel arm", 294, 13, true},
        {"speed: past it", 294, 16, false},         {"speed: bottom-right corner", 354, 27, true},
        {"sync: top-left corner", 420, 10, true},   {"mode value: grown by one", 169, 10, true},
        {"mode value: its right arm", 229, 16, false}, {"switch box: top-right", 27, 10, true},
    };
    for (const auto& p : pixels) {
        SCOPED_TRACE(p.name);
        // Comparing the match with the flag lets one line check both the pixels that must be drawn
        // and those that must not.
        EXPECT_EQ(sameColour(canvas->at(p.x, p.y), envbartest::kBrackets, 30), p.bracket);
    }
}

TEST_F(EnvelopeBarDraw, TheLampShowsTheStateOrHowFarAModulationMovesTheSwitch)
{
    const CColor modulation = modwidgettest::kModulationColour;
    const CColor dark = modwidgettest::kBackdrop;
    // Base plus scaled amount is the modulated value, but the sum alone does not settle the lamp:
    // 1.0 - 0.7 and 0.0 + 0.3 both reach 0.3, yet the first gives the modulation colour at 0.6
    // strength and the second stays dark.
    const struct {
        const char* name;
        double base;
        float scaled;
        CColor lamp;
    } cases[] = {
        {"on, not modulated", 1.0, 0.0f, envbartest::kValueInk},
        {"off, not modulated", 0.0, 0.0f, dark},
        {"on, modulated down to 0.3", 1.0, -0.7f, over(dark, modulation, 153.0 / 255.0)},
        {"off, modulated up to 0.8", 0.0, 0.8f, modulation},
        {"off, modulated up to 0.3", 0.0, 0.3f, dark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass sets the base state and the modulation again, zero included, before it paints,
        // so no case inherits its lamp from the one before.
        onOff->setNormalized(c.base, 2);
        barEditor.parameterChanged(onOff, nullptr);
        modulate(onOff, c.scaled, 0.0f);
        auto canvas = modwidgettest::paintFrameCanvas(*frame);
        // The box is 18 x 18 at (10, 10); the lamp is its inner square, inset by 3.
        EXPECT_TRUE(sameColour(canvas->at(19, 19), c.lamp, 4));
        // With the inset of 3 the lamp begins at 13, so (14, 14) shows that the fill reaches its
        // corner and not just the middle.
        EXPECT_TRUE(sameColour(canvas->at(14, 14), c.lamp, 4));
        // Column 11 lies between the box's edge at 10 and the lamp at 13, and row 19 is clear of
        // the corner arms.
        EXPECT_TRUE(sameColour(canvas->at(11, 19), dark, 4)) << "outside the lamp";
    }
}

// The speed value as its draw shows "X2" in the modulation colour: the same string drawn alone.
std::unique_ptr<displaytest::Canvas> referenceText(const char* text, const CRect& rect, const CColor& colour,
                                                   int32_t alignment)
{
    // The canvas has the page's size, so a rectangle in frame coordinates lands on the same pixels
    // in both pictures.
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, envbartest::kPageWidth,
                                          envbartest::kPageHeight);
    Merra::CDrawContext* context = canvas->context();
    context->setClipRect(CRect(0, 0, envbartest::kPageWidth, envbartest::kPageHeight));
    // The backdrop goes down before the text because glyph edges blend with what is under them;
    // another ground would change those pixels.
    context->setFillColor(modwidgettest::kBackdrop);
    context->drawRect(CRect(0, 0, envbartest::kPageWidth, envbartest::kPageHeight), Merra::kDrawFilled);
    // Font, size and alignment must match what the speed control draws with. If its font changes,
    // this line has to follow or the comparisons fail.
    context->setFont(&Merra::kFontOswald, 13.0, 0, -1);
    context->setFontColor(colour);
    context->drawString(text, rect, true, alignment);
    canvas->finish();
    return canvas;
}

int differingPixels(const displaytest::Canvas& a, const displaytest::Canvas& b, const CRect& r)
{
    // Counts pixels instead of stopping at the first mismatch, so callers can allow a few: "less
    // than 3" accepts two stray pixels.
    int count = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x)
            count += sameColour(a.at(x, y), b.at(x, y), 8) ? 0 : 1;
    return count;
}

TEST_F(EnvelopeBarDraw, AModulatedSpeedShowsTheModulatedFactorUnlessHoveredOrDisabled)
{
    Merra::CTimeScaleControl* value = bar->getSpeedControl();
    // No voice sounds in the test: show the target's global modulation as an idle page would.
    value->setIdleMode(0);
    const CRect speedInFrame(295, 11, 354, 27);
    // The value's rectangle inset by one pixel, which keeps its outer edge out of the comparison.
    const CRect inside(296, 12, 353, 26);
    auto plain = modwidgettest::paintFrameCanvas(*frame);
    const auto plainReference = referenceText(value->getText(), speedInFrame, envbartest::kValueInk, value->getHoriAlign());
    EXPECT_LT(differingPixels(*plain, *plainReference, inside), 3) << value->getText();

    // Twice the speed: a scaled amount of 1/9 over the middle.
    modulate(speed, 1.0f / 9.0f, 0.0f);
    // Going up from the middle, factor 1, to the top, factor 10, adds 9. One ninth of that way
    // adds 1, hence the factor 2 and the text "X2".
    auto modulated = modwidgettest::paintFrameCanvas(*frame);
    const auto x2 = referenceText("X2", speedInFrame, modwidgettest::kModulationColour, value->getHoriAlign());
    EXPECT_LT(differingPixels(*modulated, *x2, inside), 3);
    // The modulated factor must take the plain value's place; the two may not be drawn over each
    // other.
    EXPECT_FALSE(hasInk(*modulated, inside, envbartest::kValueInk, 30));

    // The modulation is still active here, so the return of the plain value can only come from the
    // hover.
    send(gui::RawInput::kMotion, centreOf(inFrame(bar->getSpeedRect())));
    auto hovered = modwidgettest::paintFrameCanvas(*frame);
    EXPECT_LT(differingPixels(*hovered, *plainReference, inside), 3) << "the plain value while hovered";
    // Moves the pointer off the bar, which ends at x 490 and y 28, so the disabled picture is not
    // taken in the hovered state.
    send(gui::RawInput::kMotion, CPoint(500, 200));

    clearModulation(speed);
    value->setEnabled(false);
    auto disabled = modwidgettest::paintFrameCanvas(*frame);
    // The same amount comes off both sums, so the limit compares what remains of each. With 400
    // left for the enabled text, the disabled one must stay below 400 * 55 / 100 = 220, and above
    // 0 so that text which vanished altogether fails.
    const int enabledInk = modwidgettest::inkIn(*plain, inside) - 3 * 23;
    const int disabledInk = modwidgettest::inkIn(*disabled, inside) - 3 * 23;
    EXPECT_GT(disabledInk, 0);
    EXPECT_LT(disabledInk, enabledInk * 55 / 100) << "drawn at reduced alpha";
    value->setEnabled(true);
}

}  // namespace

}  // namespace envelopeoptionbardrawtest
