// The shaper pop-up on a CPU canvas over the factory skin: opened by a knob's edit gesture, its
// grid, its response curves and its fade on the stepped GUI clock.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ShaperPanelFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/engine/voices/voice_t.h"

namespace shapereqplottest {

using Merra::CColor;
using Merra::CRect;
using shaperpaneltest::brightness;

// Opens the shaper pop-up the way a user does, by pressing and dragging a knob on the first shaper
// page, and then reads both its drawn pixels and its curve points. While the button is held the
// edit is open and the pop-up counts as shown; endDrag closes the edit and the wait before the
// fade starts. The tests draw the pop-up first and read the plot points afterwards. Time moves
// only when a test advances the stepped clock, so the limits of the fade can be checked to the
// millisecond.
class ShaperPopUp : public shaperpaneltest::ShaperPanelInEditor {
protected:
    // A drag on the page's knob of the parameter: begin, a move, end.
    void dragKnobOf(const char* key, int32_t dy = -20)
    {
        CRect r = Merra::getSkinFile()->getRect(key, ".pos");
        Merra::CRect page0 = page(0)->getViewSize();
        Merra::convertRectToAncestor(nullptr, page(0), page0);
        // The skin rectangle is relative to the page, so the page's frame origin is added to the
        // knob's centre. A page at 100 and a knob from 20 to 60 give x = 100 + 40 = 140.
        const int x = int(page0.left + (r.left + r.right) / 2), y = int(page0.top + (r.top + r.bottom) / 2);
        // The button is still down when this helper returns, which lets a test look at the pop-up
        // in the middle of an edit. Each call needs a matching endDrag.
        world->press(x, y);
        world->move(x, y + dy);
        fake->pump();
    }
    void endDrag() { world->release(0, 0), fake->pump(); }
    // Opens the pop-up with a gesture on the EQ 1 gain knob and lets it go.
    void openWithAGesture()
    {
        dragKnobOf("shaper.dial.eq1gain");
        // A failed ASSERT returns from this helper only, which is why the helper is void.
        ASSERT_TRUE(shaperPopUp->isVisible());
        endDrag();
    }
    // The highest point of the main response: its column and row.
    Merra::CPoint peakOfMainPlot() const
    {
        const auto& points = shaperPopUp->getMainPlot().getPoints();
        // Rows grow downwards, so the highest point has the smallest y, and 1e9 lets the first
        // inner point win. The first and last points are skipped. With fewer than three points the
        // loop does not run and (0, 1e9) comes back. On a flat curve the strict comparison keeps
        // the leftmost inner point.
        Merra::CPoint top(0, 1e9);
        for (size_t i = 1; i + 1 < points.size(); ++i)
            if (points[i].y < top.y)
                top = points[i];
        return top;
    }
    // The line shows at the peak: brighter than the background a few rows above it.
    static void expectLineAt(const displaytest::Canvas& canvas, const Merra::CPoint& at)
    {
        // The row is rounded to the nearest one: a peak at y = 41.6 is sampled at row 42 and
        // compared with row 37.
        const int x = int(at.x), y = int(std::lround(at.y));
        EXPECT_GT(brightness(canvas.at(x, y)), brightness(canvas.at(x, y - 5)) + 60) << "line at " << x << "," << y;
    }
};

TEST_F(ShaperPopUp, AKnobGestureOpensItAndTheVelocityAmountOpensNothing)
{
    EXPECT_FALSE(shaperPopUp->isVisible()) << "hidden until a gesture";
    dragKnobOf("shaper.dial.eq1gain");
    EXPECT_TRUE(shaperPopUp->isVisible());
    EXPECT_TRUE(shaperPopUp->isShown());
    EXPECT_EQ(shaperPopUp->getShownParameter(), shaperParameter(CShaperModule::kEq1Gain));
    EXPECT_EQ(shaperPopUp->getShaper(), core().getShaperModule(0));
    EXPECT_EQ(shaperpaneltest::rectText(shaperPopUp->getViewSize()),
              shaperpaneltest::rectText(Merra::getSkinFile()->getRect("popup.shaper.pos")));
    EXPECT_EQ(shaperPopUp->getTestLength(), int64_t(shaperPopUp->getViewSize().getWidth()));
    endDrag();
    // isShown turns false as soon as the edit ends, while isVisible stays true until the fade is
    // over.
    EXPECT_FALSE(shaperPopUp->isShown()) << "the end of the edit starts the wait";

    auto fresh = std::make_unique<Merra::CShaperEQPlot>(frame(), &core());
    editor()->beginEdit(shaperParameter(CShaperModule::kVelocity, 2));
    EXPECT_NE(shaperPopUp->getShownParameter(), shaperParameter(CShaperModule::kVelocity, 2))
        << "the drive's velocity amount opens nothing";
    editor()->endEdit(shaperParameter(CShaperModule::kVelocity, 2));
}

TEST_F(ShaperPopUp, GridLinesSitAtTheirFrequenciesAndThePlusHundredRowTwoThirdsUp)
{
    openWithAGesture();
    const CRect d = shaperPopUp->getDisplayRect();
    auto canvas = drawAlone(shaperPopUp, "shaper-popup");
    const int probeY = int(d.top) + 10;
    for (float f : {32.0f, 16000.0f}) {
        // gridX counts from the left edge of the display, so d.left is added to reach a canvas
        // column. The column three to the right serves as the background to compare with.
        const int x = int(d.left + Merra::CShaperEQPlot::gridX(f, float(d.getWidth())));
        EXPECT_GT(brightness(canvas->at(x, probeY)), brightness(canvas->at(x + 3, probeY)) + 20) << f << " Hz at " << x;
    }
    // 22 Hz at the left edge, 18 kHz at the right.
    EXPECT_NEAR(Merra::CShaperEQPlot::gridX(22.0f, 338.69702f), 0.5f, 1.0f);
    EXPECT_NEAR(Merra::CShaperEQPlot::gridX(18000.0f, 400.0f), 400.5f, 1.0f);

    const double centre = d.top + d.getHeight() / 2;
    // Two thirds of the half height is a third of the full height. A display 120 high with its top
    // at 0 has its centre at 60, so the row is int(60 - 40 - 0.5) = 19.
    const int row = int(centre - d.getHeight() / 3 - 0.5);
    const int x = int(d.right) - 12;
    EXPECT_GT(brightness(canvas->at(x, row)), brightness(canvas->at(x, row + 3)) + 20) << "the +24 dB row";
    // The label is looked for at the left end of the row, in a window of 12 rows by 28 columns,
    // while the line itself was sampled near the right edge.
    int ink = 0;
    for (int y = row - 6; y < row + 6; ++y)
        for (int lx = int(d.left) + 2; lx < int(d.left) + 30; ++lx)
            ink += brightness(canvas->at(lx, y)) > 300;
    EXPECT_GT(ink, 5) << "the row carries its \"+100\" label";
}

TEST_F(ShaperPopUp, ABandAtFullGainPeaksAtFourFifthsAndAQuietBandLiesOnTheCentre)
{
    openWithAGesture();
    // The opening gesture dragged the EQ 1 gain knob, so both gains are put back to the middle
    // before a flat curve can be expected.
    shaperParameter(CShaperModule::kEq2Gain)->setNormalized(0.5, 1);
    shaperParameter(CShaperModule::kEq1Gain)->setNormalized(0.5, 1);
    const CRect d = shaperPopUp->getDisplayRect();
    const double half = d.getHeight() / 2;
    auto flat = drawAlone(shaperPopUp, "shaper-popup-flat");
    EXPECT_NEAR(peakOfMainPlot().y, d.top + half, 1.0);
    expectLineAt(*flat, peakOfMainPlot());

    shaperParameter(CShaperModule::kEq1Gain)->setNormalized(1.0, 1);
    auto peak = drawAlone(shaperPopUp, "shaper-popup-peak");
    // With the display's top at 0 and a height of 200, half is 100 and the peak belongs at 100 -
    // 80 = 20.
    EXPECT_NEAR(peakOfMainPlot().y, d.top + half - 0.8 * half, 1.0) << "+24 dB at four fifths of the half height";
    expectLineAt(*peak, peakOfMainPlot());
    EXPECT_FALSE(shaperPopUp->isGhostShown()) << "no voice plays";
}

TEST_F(ShaperPopUp, AHeldVoiceWithoutModulationPutsTheGhostUnderTheMainCurve)
{
    openWithAGesture();
    CShaperModule* shaper = core().getShaperModule(0);
    voice_t held{};
    // The pool position is the number under which the shaper knows the voice, and it also picks
    // the voice's entry in the modulation amounts below.
    held.poolPosition = 5;
    shaper->noteOn(&held);
    const int32_t voice = shaper->getNewestVoice();
    ASSERT_EQ(voice, 5) << "the held voice is the shaper's newest";
    shaperParameter(CShaperModule::kEq1Gain)->setNormalized(0.9, 1);

    drawAlone(shaperPopUp, "shaper-popup-ghost");
    EXPECT_TRUE(shaperPopUp->isGhostShown());
    const auto& main = shaperPopUp->getMainPlot().getPoints();
    const auto& ghost = shaperPopUp->getGhostPlot().getPoints();
    ASSERT_EQ(main.size(), ghost.size());
    // The points must be equal, not merely near: without modulation the ghost has to cover the
    // main curve completely.
    for (size_t i = 0; i < main.size(); ++i)
        ASSERT_TRUE(main[i].x == ghost[i].x && main[i].y == ghost[i].y) << "column " << i;

    // The voice's modulation moves the ghost alone.
    shaper->getModAmounts(CShaperModule::kEq1Gain)[voice] = -0.8f;
    drawAlone(shaperPopUp, "shaper-popup-ghost-modulated");
    double apart = 0.0;
    // main and ghost refer to the plots' own points, so after the second draw this loop already
    // compares the new curves.
    for (size_t i = 0; i < main.size(); ++i)
        apart = std::max(apart, std::fabs(main[i].y - ghost[i].y));
    EXPECT_GT(apart, 20.0);
    shaper->getModAmounts(CShaperModule::kEq1Gain)[voice] = 0.0f;
}

TEST_F(ShaperPopUp, FullUntilHalfASecondAfterTheEditThenFadesOutAndAMoveOverThePageBringsItBack)
{
    openWithAGesture();
    const CRect view = shaperPopUp->getViewSize();
    // A spot just inside the pop-up's corner shows its background, whose brightness stands for the
    // strength of the fade.
    const int px = int(view.left) + 3, py = int(view.top) + 3;
    const int full = brightness(drawAlone(shaperPopUp, "shaper-fade-0")->at(px, py));
    ASSERT_GT(full, 40) << "the background shows";

    tick.advance(500);
    EXPECT_EQ(brightness(drawAlone(shaperPopUp, "shaper-fade-500")->at(px, py)), full);
    // One millisecond past the half second the fade is at its very start, so the brightness is
    // still full.
    tick.advance(1);
    EXPECT_EQ(brightness(drawAlone(shaperPopUp, "shaper-fade-start")->at(px, py)), full) << "the fade begins";
    tick.advance(60);
    const int half = brightness(drawAlone(shaperPopUp, "shaper-fade-half")->at(px, py));
    // For a full brightness of 200 the accepted range is 100 plus or minus 23.
    EXPECT_NEAR(half, full / 2, full / 10 + 3);
    EXPECT_TRUE(shaperPopUp->isVisible());

    hover(centreOf(page(0)));
    EXPECT_TRUE(shaperPopUp->isShown()) << "a move over the page keeps it";
    EXPECT_EQ(brightness(drawAlone(shaperPopUp, "shaper-fade-back")->at(px, py)), full);

    hover(Merra::CPoint(40, 300));
    EXPECT_FALSE(shaperPopUp->isShown()) << "leaving the page starts the wait again";
    tick.advance(501);
    drawAlone(shaperPopUp, "shaper-fade-again");
    tick.advance(121);
    // The last draw is made by hand instead of with drawAlone, so that the context can carry a
    // known alpha of 0.75. This draw comes after the end of the fade, and the pop-up must be
    // hidden once it returns.
    auto after = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 40, 40);
    after->context()->setGlobalAlpha(0.75f);
    shaperPopUp->draw(after->context());
    EXPECT_FALSE(shaperPopUp->isVisible()) << "hidden for good after the fade";
    EXPECT_FLOAT_EQ(after->context()->getGlobalAlpha(), 0.75f) << "the hide path keeps the remembered alpha";
    after->finish();
}

}  // namespace shapereqplottest
