// The scope's pass-band slider and polarity switch on the oscillator display: which edge a click
// picks, the 6-pixel gap a drag keeps, the orange of crossed edges, the hovered handle's
// brightness and the switch's half-bright off state, on CPU pixels.
#include "source/editor/osc/COscFilterSlider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "OscAreaFixtures.h"
#include "framework/IPluginParameter.h"
#include "source/editor/osc/COscContainer.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/editor/osc/COscDisplayContainer.h"
#include "support/DisplayCanvas.h"

namespace oscfilterslidertest {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using oscareatest::OscAreaTest;

// Drives the pass-band slider and the invert switch of the oscillator page at position 1 by direct
// mouse and draw calls, then reads back parameters, host calls or canvas pixels. The edges start
// at 0.25 and 0.75 in every test, and setEdges is the way to move them, since it writes both
// parameters and then hands them to the slider. Positions from xAt, mouse points and canvas pixels
// share the slider's parent coordinates, so one x serves for pressing and for reading a colour.
class OscFilterSliderTest : public OscAreaTest {
protected:
    void SetUp() override
    {
        // The base builds the editor and its tabs, so the page and its slider can be looked up
        // only after it.
        OscAreaTest::SetUp();
        tabs->selectTab(1);
        slider = panel(1)->getDisplay()->getFilterSlider();
        ASSERT_NE(slider, nullptr);
        setEdges(0.25, 0.75);
    }
    void TearDown() override
    {
        // Comes before the base tear-down, which destroys the core that owns the parameters and
        // the editor that holds the slider.
        setEdges(0.0, 1.0);
        OscAreaTest::TearDown();
    }
    // The second argument is the oscillator counted from zero, matching the page the slider is
    // taken from.
    Ostra::IPluginParameter* lowPass() { return core().getModuleParameter(3, 1, 23); }
    Ostra::IPluginParameter* highPass() { return core().getModuleParameter(3, 1, 24); }
    // The first argument is the band's lower end, so passing a higher first value than second
    // gives crossed edges.
    void setEdges(double high, double low)
    {
        highPass()->setNormalized(high, 4);
        lowPass()->setNormalized(low, 4);
        slider->updateFromParameter(highPass());
        slider->updateFromParameter(lowPass());
    }
    // A slider starting at x 10 and 200 wide puts 0.25 at 60.
    double xAt(double value) const { return slider->getViewSize().left + value * slider->getViewSize().getWidth(); }
    // The slider drawn a few times, so its band has settled on its edges.
    std::unique_ptr<displaytest::Canvas> drawSettled(Merra::CView* view)
    {
        const CRect r = view->getViewSize();
        std::unique_ptr<displaytest::Canvas> canvas;
        // A fresh black canvas for each pass keeps translucent colours from adding up; the slider
        // carries its state from draw to draw, and the last canvas is returned.
        for (int i = 0; i < 30; ++i) {
            canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(r.right) + 2, int(r.bottom) + 2);
            canvas->paint(CColor(0, 0, 0, 255));
            view->draw(canvas->context());
            canvas->finish();
        }
        return canvas;
    }
    COscFilterSlider* slider = nullptr;
};

TEST_F(OscFilterSliderTest, AClickMidwayPicksTheLowPassEdgeAndADragKeepsSixPixelsFromTheOther)
{
    const double y = (slider->getViewSize().top + slider->getViewSize().bottom) / 2;
    const double w = slider->getViewSize().getWidth();
    // A press at 0.5 is equally far from both edges, and the tie goes to the low-pass edge. The
    // gap is in pixels, so its share depends on the width: on a slider 200 wide it is 0.03,
    // stopping the high-pass edge at 0.72 and the low-pass edge at 0.28.
    struct EdgeCase {
        const char* name;
        double pressAt;
        double dragTo;
        bool lowPassPicked;
        double expected;  // normalised
    } const cases[] = {
        {"midway: the low-pass edge", 0.5, 0.6, true, 0.6},
        {"near the high-pass edge", 0.3, 0.35, false, 0.35},
        {"the high-pass edge stops 6 px short", 0.26, 1.0, false, 0.75 - 6.0 / w},
        {"the low-pass edge stops 6 px short", 0.74, 0.0, true, 0.25 + 6.0 / w},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        setEdges(0.25, 0.75);
        // Emptied for each case, so the first and last calls checked below belong to this gesture.
        world->host.calls.clear();
        CPoint press(xAt(c.pressAt), y), to(xAt(c.dragTo), y);
        EXPECT_EQ(slider->onMouseDown(press, Merra::CButtonState(Merra::kLButton)), Merra::kMouseEventHandled);
        EXPECT_EQ(slider->getDragged(), c.lowPassPicked ? lowPass() : highPass());
        slider->onMouseMoved(to, Merra::CButtonState(Merra::kLButton));
        slider->onMouseUp(to, Merra::CButtonState(Merra::kLButton));
        Ostra::IPluginParameter* moved = c.lowPassPicked ? lowPass() : highPass();
        Ostra::IPluginParameter* other = c.lowPassPicked ? highPass() : lowPass();
        EXPECT_NEAR(moved->getNormalized(), c.expected, 1e-4);
        EXPECT_NEAR(other->getNormalized(), c.lowPassPicked ? 0.25 : 0.75, 1e-6) << "the other edge stays";
        ASSERT_FALSE(world->host.calls.empty());
        EXPECT_EQ(world->host.calls.front().kind, "beginEdit");
        EXPECT_EQ(world->host.calls.back().kind, "endEdit");
    }
}

TEST_F(OscFilterSliderTest, CrossedEdgesDrawOrangeAndAHoveredHandleTwiceAsBright)
{
    const CRect r = slider->getViewSize();
    const int y = int((r.top + r.bottom) / 2);
    auto plain = drawSettled(slider);
    const CColor band = plain->at(int(xAt(0.5)), y);
    // A blue of 230 at alpha 150 over black comes to 135.
    EXPECT_NEAR(band.blue, 230 * 150 / 255, 4) << "the bar colour over black";
    EXPECT_LT(plain->at(int(xAt(0.1)), y).blue, 10) << "outside the band";
    const CColor handle = plain->at(int(xAt(0.25)) + 2, y);

    // Two pixels inside the edge, on the handle, where the unhovered colour was sampled.
    CPoint over(xAt(0.25) + 2, y);
    // A move without a button is reported as not handled, yet it still has to set the hover.
    EXPECT_EQ(slider->onMouseMoved(over, Merra::CButtonState(0)), Merra::kMouseEventNotHandled);
    auto hovered = drawSettled(slider);
    const CColor bright = hovered->at(int(xAt(0.25)) + 2, y);
    // Doubling is capped at the channel's maximum: 100 becomes 200, while 150 becomes 255.
    EXPECT_NEAR(bright.red, std::min(255, 2 * handle.red), 4);
    EXPECT_NEAR(bright.green, std::min(255, 2 * handle.green), 4);
    const CColor otherHandle = hovered->at(int(xAt(0.75)) - 2, y);
    EXPECT_NEAR(otherHandle.red, handle.red, 4) << "only the handle under the mouse";
    slider->onMouseExited(over, Merra::CButtonState(0));

    // With high-pass at 0.8 and low-pass at 0.2, the sample at 0.5 still lies between the edges.
    setEdges(0.8, 0.2);
    auto crossed = drawSettled(slider);
    const CColor orange = crossed->at(int(xAt(0.5)), y);
    EXPECT_NEAR(orange.red, 255, 3);
    EXPECT_NEAR(orange.green, 100, 3);
    EXPECT_LT(orange.blue, 5);
}

TEST_F(OscFilterSliderTest, TheInvertSwitchOffDrawsItsSymbolAtHalfBrightness)
{
    CInvertButton* button = panel(1)->getDisplay()->getInvertButton();
    ASSERT_NE(button, nullptr);
    // Takes the highest red value in the button's rectangle, so the result does not depend on
    // where the symbol's strokes fall.
    auto brightest = [&]() {
        const CRect r = button->getViewSize();
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(r.right) + 2, int(r.bottom) + 2);
        canvas->paint(CColor(0, 0, 0, 255));
        button->draw(canvas->context());
        canvas->finish();
        int best = 0;
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x)
                best = std::max(best, int(canvas->at(x, y).red));
        return best;
    };
    button->setValue(0.0f);
    const int off = brightest();
    button->setValue(1.0f);
    const int on = brightest();
    button->setValue(0.0f);
    // Without a bright symbol when on, two nearly black drawings would pass the half-brightness
    // check.
    ASSERT_GT(on, 150);
    EXPECT_NEAR(off, on / 2, 6);
    const CRect r = button->getViewSize();
    EXPECT_NEAR(button->circle.getHeight(), 0.56 * r.getHeight(), 1e-9) << "half-size 0.28 of the height";
    EXPECT_NEAR((button->circle.left + button->circle.right) / 2, (r.left + r.right) / 2, 1e-9);
}

}  // namespace oscfilterslidertest
