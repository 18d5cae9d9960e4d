// The granular range handles of the sample view, driven through the fake window: the least gap
// with the loop off (50 ms of the sample) and on (one grid step), the grid snap and shift, which
// handle a press on equal handles takes, the right button, and a stored grid of 0.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Controls/Merra_CustomOptionMenu.h"
#include "GranularFixtures.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/granular/CGranularRangeView.h"
#include "source/editor/granular/CGranularSampleZoomView.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/CQuorvelPreset.h"

namespace granularrangetest {

using granulartest::GranularOverlayTest;
using Merra::CGranularRangeView;
using Merra::CRect;

class GranularRangeHandlesTest : public GranularOverlayTest {
protected:
    void setRange(double start, double end)
    {
        granulartest::oscParameter(core(), 0, granulartest::kRangeStartParameter)->setNormalized(start, 4);
        granulartest::oscParameter(core(), 0, granulartest::kRangeEndParameter)->setNormalized(end, 4);

        view->updateFromParameter(view->startParameter);
        view->updateFromParameter(view->endParameter);
    }
    double xOf(double fraction) const
    {
        CRect s;
        view->getSampleRect(s);
        return s.left + s.getWidth() * fraction;
    }
    double middleY() const { return (view->getInnerRect().top + view->getInnerRect().bottom) / 2.0; }
    // Presses the end handle, drags it to the fraction of the sample and lets go.
    void dragEndTo(double fraction, uint32_t modifiers = 0)
    {
        press(xOf(view->end), middleY(), modifiers);
        dragTo(xOf(fraction), middleY(), gui::kXButton1Mask | modifiers);
        release(xOf(fraction), middleY(), gui::kXButton1Mask | modifiers);
    }
    double endValue() { return granulartest::oscParameter(core(), 0, granulartest::kRangeEndParameter)->getNormalized(); }
};

TEST_F(GranularRangeHandlesTest, TheEndHandleKeepsItsGapAndSnapsToTheGrid)
{
    showSample(0, 88200);
    COscillator* osc = core().getOscillator(0);
    struct RangeCase {
        const char* name;
        int32_t loop;
        uint8_t grid;
        uint32_t modifiers;
        double target;    // where the end handle is dragged
        double expected;  // where it lands
    };
    const RangeCase cases[] = {
        {"loop off: 2205 frames after the start at the least", 0, 8, 0, 0.1, 0.25 + 2205.0 / 88200.0},
        {"loop off: free beyond the gap", 0, 8, 0, 0.61, 0.61},
        {"loop on, grid 8: never nearer than 1/8", 1, 8, 0, 0.26, 0.375},
        {"loop on, grid 8: lands on the nearest 1/8", 1, 8, 0, 0.61, 0.625},
        {"loop on, grid 8, shift: free", 1, 8, gui::kXShiftMask, 0.61, 0.61},
        {"loop on, grid 8, shift: still keeps the gap", 1, 8, gui::kXShiftMask, 0.3, 0.375},
        {"loop on, grid 16: lands on 1/16", 1, 16, 0, 0.66, 0.6875},
        // A grid a preset stored as 0 divides nothing: no snap, no gap.
        {"loop on, grid 0: free, no division by zero", 1, 0, 0, 0.61, 0.61},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        osc->setGranularLoop(c.loop);
        core().getPresetHolder()->granularGridSize[0] = c.grid;
        setRange(0.25, 0.75);
        dragEndTo(c.target, c.modifiers);
        // Within a pixel of the requested fraction where the handle follows the mouse freely.
        const double pixel = 1.0 / (xOf(1.0) - xOf(0.0));
        EXPECT_NEAR(endValue(), c.expected, c.expected == c.target ? pixel : 1e-6);
        EXPECT_EQ(view->dragHandle, CGranularRangeView::kNoHandle) << "the release ends the drag";
    }
    // Grid 0 with the loop on lets the handles meet.
    osc->setGranularLoop(1);
    core().getPresetHolder()->granularGridSize[0] = 0;
    setRange(0.25, 0.75);
    dragEndTo(0.1);
    EXPECT_NEAR(endValue(), 0.25, 1e-6);
}

TEST_F(GranularRangeHandlesTest, EqualHandlesGoByTheSideOfTheCentreAndTheRightButtonDragsNothing)
{
    showSample(0, 88200);
    core().getOscillator(0)->setGranularLoop(0);
    setRange(0.5, 0.5);
    CRect s;
    view->getSampleRect(s);
    const double centre = (s.left + s.right) / 2.0;
    struct PressCase {
        const char* name;
        double x;
        uint32_t button;
        int32_t handle;
    };
    const PressCase cases[] = {
        {"left of the centre: the start", centre - 3, 1, CGranularRangeView::kStartHandle},
        {"right of the centre: the end", centre + 3, 1, CGranularRangeView::kEndHandle},
        {"far from both: none", s.left + 20, 1, CGranularRangeView::kNoHandle},
        {"the right button: no drag", centre + 3, 3, CGranularRangeView::kNoHandle},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        press(c.x, middleY(), 0, c.button);
        EXPECT_EQ(view->dragHandle, c.handle);
        // The right button opens the sample menu; it goes with a release elsewhere.
        if (Merra::CCustomOptionMenu* menu = view->getContextMenu())
            menu->closePopup();
        release(c.x, middleY(), c.button == 3 ? gui::kXButton3Mask : gui::kXButton1Mask, c.button);
    }
    // A press on the start label takes the start although the point is right of the centre.
    view->startLabelRect = CRect(centre + 30, s.top, centre + 65, s.top + 13);
    press(centre + 40, s.top + 5);
    EXPECT_EQ(view->dragHandle, CGranularRangeView::kStartHandle);
    release(centre + 40, s.top + 5);
}

TEST_F(GranularRangeHandlesTest, HoveringAHandleShowsItsParameterAndThickensItsLine)
{
    showSample(0, 88200);
    setRange(0.25, 0.75);
    send(gui::RawInput::kMotion, inFrame(xOf(0.25) + 2, middleY()), 0, 0);
    EXPECT_EQ(view->hoverHandle, CGranularRangeView::kStartHandle);
    EXPECT_EQ(view->getParameter(), view->startParameter) << "the tooltip shows the start parameter";
    send(gui::RawInput::kMotion, inFrame(xOf(0.5), middleY()), 0, 0);
    EXPECT_EQ(view->hoverHandle, CGranularRangeView::kNoHandle);
    EXPECT_EQ(view->getParameter(), nullptr);
    // The view still follows its range parameters after the tooltip binding came and went.
    granulartest::oscParameter(core(), 0, granulartest::kRangeStartParameter)->setNormalized(0.125, 4);

    EXPECT_NEAR(view->start, 0.125, 1e-6);
}

}  // namespace granularrangetest
