// The tooltip box on the software context and the fake tick: its size from the texts, its place
// under, above or beside the target inside the frame, the fill and the headline ink through the
// fade in and out, and the texts clear of the frame line at either zoom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CenterAreaFixtures.h"
#include "ToolTipFixtures.h"

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using tooltiptest::TextParameter;
using tooltiptest::TipWorld;

namespace {

const CColor kTipBackdrop(30, 33, 38, 255);

// The box fill over a page colour at the fade's alpha: the fill is drawn at 200/255 of it.
CColor expectedTipFill(int alpha, const CColor& page = kTipBackdrop)
{
    const double a = double(alpha * 200 / 255) / 255.0;
    auto mix = [a](int under, int over) { return uint8_t(std::lround(under * (1.0 - a) + over * a)); };
    return CColor(mix(page.red, 44), mix(page.green, 44), mix(page.blue, 48), 255);
}

// The software context, counting the text widths asked of it.
class WidthCountingContext : public Merra::CDrawContext_AGG {
public:
    explicit WidthCountingContext(Merra::CFrame* frame) : CDrawContext_AGG(frame, nullptr, nullptr) {}
    float getStringWidth(const char* text) override
    {
        ++widthsAsked;
        return CDrawContext_AGG::getStringWidth(text);
    }
    int widthsAsked = 0;
};

int widthsAskedByOnePaint(CFrameHack& frame)
{
    const CRect& size = frame.getViewSize();
    auto* context = new WidthCountingContext(&frame);
    context->setClipRect(CRect(0, 0, size.getWidth(), size.getHeight()));
    frame.draw(context);
    const int asked = context->widthsAsked;
    context->forget();
    return asked;
}

// The bounds, in frame units, of the light text ink on the picture drawn at the zoom.
CRect inkBounds(const testsupport::RgbaImage& image, double zoom)
{
    int left = image.width, top = image.height, right = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            if (std::min({p[0], p[1], p[2]}) > 120) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    return right < 0 ? CRect() : CRect(left / zoom, top / zoom, right / zoom, bottom / zoom);
}

void expectNearColour(const CColor& seen, const CColor& expected, int tolerance = 3)
{
    EXPECT_NEAR(seen.red, expected.red, tolerance);
    EXPECT_NEAR(seen.green, expected.green, tolerance);
    EXPECT_NEAR(seen.blue, expected.blue, tolerance);
}

}  // namespace

TEST(CToolTipWindowDraw, TheBoxSizesItselfToTheTextsAndSitsUnderTheTarget)
{
    TipWorld w("\"Split\"=\"one|two|three\"\r\n");
    TextParameter split("Split", "Split", "a\nb");
    auto* control = w.addControl(CRect(200, 100, 260, 130), &split);
    w.tip->setTarget(control, false);
    ASSERT_EQ(w.tip->getDescription(), "one\ntwo\nthree");
    tooltiptest::paintFrame(*w.frame);

    // 14 x (1 headline break + 3 lines) + 30 and a rim of 4 above and below the description = 94
    // high before the snap takes one pixel off.
    const CRect& box = w.tip->getViewSize();
    EXPECT_EQ(box.top, 134.0) << "4 pixels below the target";
    EXPECT_EQ(box.getHeight(), 93.0);
    EXPECT_GE(box.getWidth(), 11.0 * 2 + 22 - 1) << "the headline's longest line has 2 characters";
    EXPECT_NEAR((box.left + box.right + 1) / 2.0, 230.0, 1.0) << "centred under the target";
}

TEST(CToolTipWindowDraw, TheDescriptionIsMeasuredOncePerTextAndTheBoxStillFollowsTheValue)
{
    TipWorld w("\"Cutoff\"=\"the filter's corner|in hertz\"\r\n\"Drive\"=\"how hard|the stage is driven\"\r\n");
    TextParameter cutoff("Cutoff", "Cutoff", "1");
    TextParameter drive("Drive", "Drive", "0 dB");
    auto* cutoffKnob = w.addControl(CRect(200, 100, 260, 130), &cutoff);
    auto* driveKnob = w.addControl(CRect(300, 100, 360, 130), &drive);
    w.tip->setTarget(cutoffKnob, false);
    ASSERT_EQ(w.tip->getDescription(), "the filter's corner\nin hertz");
    EXPECT_EQ(widthsAskedByOnePaint(*w.frame), 2) << "one width per description line";
    const double narrow = w.tip->getViewSize().getWidth();

    // The value moves as a knob turns: the box lays out again without measuring anything.
    cutoff.setDisplay("1000000000000000000000 Hz");
    w.tip->refresh();
    EXPECT_EQ(widthsAskedByOnePaint(*w.frame), 0);
    EXPECT_GT(w.tip->getViewSize().getWidth(), narrow) << "the longer headline widens the box";
    EXPECT_EQ(widthsAskedByOnePaint(*w.frame), 0) << "a paint without a change";

    // Another control's description is measured.
    w.tip->setTarget(driveKnob, false);
    ASSERT_EQ(w.tip->getDescription(), "how hard\nthe stage is driven");
    EXPECT_EQ(widthsAskedByOnePaint(*w.frame), 2);
    EXPECT_NEAR((w.tip->getViewSize().left + w.tip->getViewSize().right + 1) / 2.0, 330.0, 1.0) << "under its target";
}

TEST(CToolTipWindowDraw, NearTheFrameEdgesTheBoxMovesInsideOrAboveTheTarget)
{
    TipWorld w;
    auto* low = w.addControl(CRect(300, 370, 340, 395), nullptr, "near the bottom");
    w.tip->setTarget(low, false);
    tooltiptest::paintFrame(*w.frame);
    const CRect above = w.tip->getViewSize();
    EXPECT_EQ(above.bottom, 370.0 - 2.0) << "2 pixels above the target";
    EXPECT_EQ(above.getHeight(), 24.0);

    // 16 characters: 11 x 16 + 22 = 198 wide, centred on x = 10 it would start at -89.
    auto* left = w.addControl(CRect(0, 100, 20, 120), nullptr, "a long hint text");
    w.tip->setTarget(left, false);
    tooltiptest::paintFrame(*w.frame);
    const CRect shifted = w.tip->getViewSize();
    EXPECT_EQ(shifted.left, 0.0);
    EXPECT_EQ(shifted.getWidth(), 197.0);
    EXPECT_EQ(shifted.top, 124.0) << "still below the target";
}

TEST(CToolTipWindowDraw, FillAndHeadlineFadeInOverTwoHundredMillisecondsAndOut)
{
    TipWorld w("\"Cutoff\"=\"cutoff|the frequency where the filter starts|to work on the sound\"\r\n");
    TextParameter cutoff("Cutoff", "Cutoff", "8888 Hz");
    auto* control = w.addControl(CRect(200, 100, 260, 130), &cutoff);
    w.tip->setTarget(control, false);
    tooltiptest::paintFrame(*w.frame);  // the layout
    const CRect box = w.tip->getViewSize();
    const CRect headline(box.left + 3, box.top + 3, box.right - 3, box.top + 21);
    const int fillX = int(box.left) + 6, fillY = int(box.bottom) - 6;

    w.advance(100);
    auto half = tooltiptest::paintCanvas(*w.frame, kTipBackdrop);
    EXPECT_EQ(w.tip->getAlpha(), 127);
    expectNearColour(half->at(fillX, fillY), expectedTipFill(127));
    const int halfInk = tooltiptest::brightest(*half, headline);

    w.advance(100);
    auto full = tooltiptest::paintCanvas(*w.frame, kTipBackdrop);
    EXPECT_EQ(w.tip->getAlpha(), 255);
    expectNearColour(full->at(fillX, fillY), expectedTipFill(255));
    const int fullInk = tooltiptest::brightest(*full, headline);
    EXPECT_GT(fullInk, 235) << "light headline ink at full alpha";
    const int fillRed = expectedTipFill(255).red;
    EXPECT_NEAR(halfInk - expectedTipFill(127).red, (fullInk - fillRed) / 2, 25) << "about half at 100 ms";

    w.tip->setTarget(nullptr, false);
    w.advance(100);
    auto fading = tooltiptest::paintCanvas(*w.frame, kTipBackdrop);
    EXPECT_EQ(w.tip->getAlpha(), 128);
    EXPECT_TRUE(w.tip->isVisible());
    w.advance(101);
    tooltiptest::paintCanvas(*w.frame, kTipBackdrop);
    EXPECT_FALSE(w.tip->isVisible()) << "invisible once faded out";
    auto gone = tooltiptest::paintCanvas(*w.frame, kTipBackdrop);
    expectNearColour(gone->at(fillX, fillY), kTipBackdrop, 0);
    EXPECT_EQ(tooltiptest::brightest(*gone, headline), kTipBackdrop.red);
}

TEST(CToolTipWindowDraw, TheBoxHoldsItsTextsClearOfItsFrameLineAtEitherZoom)
{
    TipWorld w("\"Cutoff\"=\"cutoff|the frequency where the filter starts to work\"\r\n");
    TextParameter cutoff("Cutoff", "Cutoff", "2588.75Hz");
    auto* control = w.addControl(CRect(200, 100, 260, 130), &cutoff);
    w.tip->setTarget(control, false);
    w.advance(200);  // faded in
    // A red page: no light ink of its own.
    const CColor page(230, 40, 40, 255);
    w.frame->setBackgroundColor(page);
    for (const double zoom : {1.0, 0.5}) {
        SCOPED_TRACE(zoom);
        w.tip->refresh();  // laid out again on this zoom's context
        const testsupport::RgbaImage image = centerareatest::drawOnCanvas(
            w.frame.get(), zoom, [&w](Merra::CDrawContext& context) { w.frame->draw(&context); });
        const CRect box = w.tip->getViewSize();

        // The frame line is 2 wide on the rect 2.5 inside the box; the ink keeps a pixel clear of it.
        const CRect ink = inkBounds(image, zoom);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.getWidth(), 150.0) << "the long description line is drawn";
        EXPECT_GE(ink.left, box.left + 4.5);
        EXPECT_LE(ink.right, box.right - 4.5);
        EXPECT_GE(ink.top, box.top + 4.5);
        EXPECT_LE(ink.bottom, box.bottom - 4.5);

        // Inside the frame line, clear of the texts, the fill over the page.
        for (const CPoint corner : {CPoint(box.left + 6, box.top + 6), CPoint(box.right - 7, box.bottom - 7)}) {
            const uint8_t* fill = image.at(int(corner.x * zoom), int(corner.y * zoom));
            expectNearColour(CColor(fill[0], fill[1], fill[2], 255), expectedTipFill(255, page), 2);
        }
    }
}
