// The resampler sample view's input through the fake window: wheel zoom around the pointer and
// shift-scroll, the markers' drags with their stops, the envelope's handles and curves, the
// table-position drag as one host gesture, the pan, and the wave number as the hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ResamplerFixtures.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_DrawingHelpers.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/resampler/CWavetableSampleZoomView.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"

namespace resamplerinputtest {

using Merra::CPoint;
using Merra::CRect;
using resamplertest::ResamplerOverlayTest;
using View = Merra::CWavetableSampleZoomView;

class ResamplerSampleViewInputTest : public ResamplerOverlayTest {
protected:
    // A source of a second in sample mode, subdividing between START and END, 14 waves; drawn
    // once so that the handles have their places.
    void showSubdividedSource(double start, double end)
    {
        showSource(0, 44100);
        processor()->setIncrementMode(CWaveTableProcessor::kSubdivide);
        parameter(View::kStartIndex)->setNormalized(start, 4);
        parameter(View::kEndIndex)->setNormalized(end, 4);
        parameter(View::kNumWavesIndex)->setNormalized(0.05, 4);
        overlay->setOscillator(0);
        drawView();
    }
    // Where the hit test looks for a marker: its offset from the display's left edge, taken
    // from the view's left edge.
    double markerHitX(int32_t marker) const
    {
        const CRect& d = view->getDisplayRect();
        const double offset = d.getWidth() * (view->getMarkerTime(marker) - view->getLeftEdgeMs()) /
                              (view->getZoom() * view->getSampleLengthMs());
        return view->getViewSize().left + offset;
    }
    // The host's calls for one parameter, repeated kinds folded.
    std::vector<std::string> hostKinds(Ostra::IPluginParameter* p)
    {
        std::vector<std::string> kinds;
        for (const auto& call : world->host.calls)
            if (call.index == p->hostIndex && (kinds.empty() || kinds.back() != call.kind))
                kinds.push_back(call.kind);
        return kinds;
    }
    std::string hint()
    {
        auto* hack = dynamic_cast<CFrameHack*>(frame());
        return hack && hack->getReadout() ? std::string(hack->getReadout()->getText()) : std::string("<none>");
    }
};

TEST_F(ResamplerSampleViewInputTest, TheWheelZoomsAroundThePointerStopsAtItsLimitsAndWithShiftScrolls)
{
    showSubdividedSource(0.0, 1.0);
    const CPoint middle = displayCentre();
    const double timeUnder = view->timeAtX(middle.x);
    wheel(middle.x, middle.y, true);
    EXPECT_NEAR(view->getZoom(), 0.9f, 1e-6f);
    EXPECT_NEAR(view->xOfTime(timeUnder), middle.x, 1.0) << "the time under the pointer stays";
    const CPoint offCentre(view->getDisplayRect().left + 60, middle.y);
    for (int i = 0; i < 5; ++i) {
        const double under = view->timeAtX(offCentre.x);
        wheel(offCentre.x, offCentre.y, true);
        EXPECT_NEAR(view->xOfTime(under), offCentre.x, 1.0);
    }

    const float zoom = view->getZoom();
    const float left = view->getLeftEdgeMs();
    wheel(middle.x, middle.y, false, gui::kXShiftMask);
    EXPECT_EQ(view->getZoom(), zoom) << "shift and the wheel do not zoom";
    EXPECT_NE(view->getLeftEdgeMs(), left) << "they scroll";

    for (int i = 0; i < 120; ++i)
        wheel(middle.x, middle.y, true);
    EXPECT_FLOAT_EQ(view->getZoom(), View::kMinZoom);
    for (int i = 0; i < 120; ++i)
        wheel(middle.x, middle.y, false);
    EXPECT_FLOAT_EQ(view->getZoom(), 1.0f);
    view->setScrollPosition(0.7f);
    EXPECT_EQ(view->getLeftEdgeMs(), 0.0f) << "at zoom 1 the left edge is 0 whatever the scroll";
}

TEST_F(ResamplerSampleViewInputTest, MarkerDragsStopAtTheOtherMarkerAndAreMeasuredFromTheViewsLeftEdge)
{
    showSubdividedSource(0.2, 0.6);
    Ostra::IPluginParameter* start = parameter(View::kStartIndex);
    Ostra::IPluginParameter* end = parameter(View::kEndIndex);
    const double y = view->getViewSize().top + 40;
    const double w = view->getDisplayRect().getWidth();
    const double viewLeft = view->getViewSize().left;

    // The hit area lies around the offset taken from the view's edge, 4 px left of the line.
    const double drawnLine = view->xOfTime(view->getMarkerTime(View::kStartMarker));
    EXPECT_NEAR(drawnLine - markerHitX(View::kStartMarker), 4.0, 1e-6);
    moveTo(drawnLine + 6.0, y, 0);
    EXPECT_EQ(view->getHoveredMarker(), View::kNoMarker) << "10 px right of the hit area's centre";
    moveTo(markerHitX(View::kStartMarker), y, 0);
    EXPECT_EQ(view->getHoveredMarker(), View::kStartMarker);

    struct DragCase {
        const char* name;
        int32_t marker;
        double startBefore, endBefore;
        double toX;       // from the view's left edge, in display widths
        double expected;  // the dragged parameter afterwards
    };
    const DragCase cases[] = {
        {"START to 0.1 of the width", View::kStartMarker, 0.2, 0.6, 0.1, 0.1},
        {"START past END stops at END", View::kStartMarker, 0.2, 0.6, 0.9, 0.6},
        {"END below START stops at START", View::kEndMarker, 0.3, 0.6, 0.05, 0.3},
        {"END to 0.8", View::kEndMarker, 0.3, 0.6, 0.8, 0.8},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        start->setNormalized(c.startBefore, 4);
        end->setNormalized(c.endBefore, 4);
        view->updateFromParameter(start);
        view->updateFromParameter(end);
        drawView();
        const double from = markerHitX(c.marker);
        press(from, y);
        EXPECT_EQ(view->getDraggedMarker(), c.marker);
        moveTo(viewLeft + c.toX * w, y);
        release(viewLeft + c.toX * w, y);
        Ostra::IPluginParameter* dragged = c.marker == View::kStartMarker ? start : end;
        // Events land on whole pixels.
        EXPECT_NEAR(dragged->getNormalized(), c.expected, 1.5 / w);
        EXPECT_EQ(view->getDraggedMarker(), View::kNoMarker);
    }

    // Without subdividing there is no END to grab.
    processor()->setIncrementMode(CWaveTableProcessor::kIncrement);
    overlay->setOscillator(0);
    drawView();
    moveTo(markerHitX(View::kEndMarker), y, 0);
    EXPECT_EQ(view->getHoveredMarker(), View::kNoMarker);
    const double endBefore = end->getNormalized();
    press(markerHitX(View::kEndMarker), y);
    EXPECT_EQ(view->getDraggedMarker(), View::kNoMarker);
    release(markerHitX(View::kEndMarker), y);
    EXPECT_EQ(end->getNormalized(), endBefore);
}

TEST_F(ResamplerSampleViewInputTest, HandlesAndCurvesDragTheEnvelopeAndAMiddleClickStraightensACurve)
{
    showSubdividedSource(0.0, 1.0);
    CWaveTableProcessor* p = processor();
    // Start time 0 and start level 1 put P0 two pixels under P1.
    p->setEnvStartLevel(1.0f);
    p->setEnvStartTime(0.0f);
    p->setEnvEndTime(1.0f);
    p->setEnvEndLevel(0.0f);
    drawView();
    const CRect area = view->getTableArea();
    ASSERT_GT(area.getWidth(), 100.0);
    const CPoint both(area.left, area.top + 1);
    moveTo(both.x, both.y, 0);
    EXPECT_EQ(view->getHoveredHandle(), View::kStartLevel) << "hovering shows the level first";
    press(both.x, both.y);
    EXPECT_EQ(view->getDragMode(), View::kStartTime) << "a press takes the time first";
    moveTo(area.left + 0.3 * area.getWidth(), both.y);
    release(area.left + 0.3 * area.getWidth(), both.y);
    EXPECT_NEAR(p->getEnvStartTime(), 0.3f, 1.0f / float(area.getWidth()));
    EXPECT_EQ(view->getDragMode(), View::kNoHandle);

    drawView();
    // Level 0 puts the handle on the display's bottom edge, under the scrollbar's top: pressed
    // from above, inside its square.
    const CPoint endLevel(view->getHandlePoint(3).x, view->getHandlePoint(3).y - 3);
    press(endLevel.x, endLevel.y);
    EXPECT_EQ(view->getDragMode(), View::kEndLevel);
    moveTo(endLevel.x, area.top + 0.25 * area.getHeight());
    release(endLevel.x, area.top + 0.25 * area.getHeight());
    EXPECT_NEAR(p->getEnvEndLevel(), 0.75f, 1.5f / float(area.getHeight()));

    // The start curve, bent, from P0 to P1: its point halfway along.
    p->setEnvStartTime(0.5f);
    p->setEnvStartLevel(0.0f);
    p->setEnvStartCurve(10.0f);
    drawView();
    CPoint onCurve;
    Merra::interpolateBentPoint(onCurve, view->getHandlePoint(0), view->getHandlePoint(1), -10.0, 0.5f);
    press(onCurve.x, onCurve.y, 0, 2);
    EXPECT_EQ(p->getEnvStartCurve(), 0.0f) << "a middle click straightens it";
    EXPECT_EQ(view->getDragMode(), View::kNoHandle) << "and starts no drag";
    release(onCurve.x, onCurve.y, gui::kXButton2Mask, 2);

    drawView();
    Merra::interpolateBentPoint(onCurve, view->getHandlePoint(0), view->getHandlePoint(1), 0.0, 0.5f);
    press(onCurve.x, onCurve.y);
    EXPECT_EQ(view->getDragMode(), View::kStartCurve);
    moveTo(onCurve.x, onCurve.y - 60);
    release(onCurve.x, onCurve.y - 60);
    EXPECT_NE(p->getEnvStartCurve(), 0.0f) << "a left drag bends it";
    EXPECT_GE(p->getEnvStartCurve(), -20.0f);
    EXPECT_LE(p->getEnvStartCurve(), 20.0f);
}

TEST_F(ResamplerSampleViewInputTest, ATablePositionDragIsOneHostGestureAndZeroWavesStartNone)
{
    showSubdividedSource(0.0, 1.0);
    Ostra::IPluginParameter* position = parameter(View::kPositionIndex);
    const CRect area = view->getTableArea();
    const double y = (area.top + area.bottom) / 2.0 + 15.0;
    world->host.calls.clear();
    press(area.left + 0.25 * area.getWidth(), y);
    EXPECT_TRUE(view->isPositionDragging());
    EXPECT_NEAR(position->getNormalized(), 0.25, 1.5 / area.getWidth()) << "the position jumps to the mouse";
    moveTo(area.left + 0.75 * area.getWidth(), y);
    moveTo(area.right + 40, y);
    EXPECT_NEAR(position->getNormalized(), 1.0, 1e-6) << "held to 0..1";
    release(area.right + 40, y);
    EXPECT_FALSE(view->isPositionDragging());
    EXPECT_EQ(hostKinds(position), (std::vector<std::string>{"beginEdit", "automate", "endEdit"}));

    // The hint names the wave block under the mouse.
    double left = 0, right = 0;
    ASSERT_TRUE(view->blockSpan(3, left, right));
    double nextLeft = 0, nextRight = 0;
    ASSERT_TRUE(view->blockSpan(4, nextLeft, nextRight));
    moveTo((left + std::min(right, nextLeft)) / 2.0, y, 0);
    EXPECT_EQ(hint(), "wavetable 4");

    view->setNumWaves(0);
    drawView();
    press(view->getDisplayRect().left + 100, y);
    EXPECT_FALSE(view->isPositionDragging()) << "no table area with 0 waves";
    release(view->getDisplayRect().left + 100, y);
    // Over no table the view clears the hint line: no wave number, and the old text is gone.
    frame()->setHintText("before");
    moveTo(view->getDisplayRect().left + 100, y, 0);
    EXPECT_EQ(hint(), "");
}

TEST_F(ResamplerSampleViewInputTest, ARightDragPansTheZoomedView)
{
    showSubdividedSource(0.0, 1.0);
    const CPoint middle = displayCentre();
    for (int i = 0; i < 8; ++i)
        wheel(middle.x, middle.y, true);
    const double w = view->getDisplayRect().getWidth();
    const double visible = view->getZoom() * view->getSampleLengthMs();
    for (uint32_t button : {3u, 1u}) {
        SCOPED_TRACE(button);
        const float before = view->getLeftEdgeMs();
        const uint32_t state = button == 3 ? 0 : gui::kXShiftMask;
        const uint32_t held = button == 3 ? gui::kXButton3Mask : (gui::kXButton1Mask | gui::kXShiftMask);
        press(middle.x, middle.y, state, button);
        moveTo(middle.x - 50, middle.y, held);
        release(middle.x - 50, middle.y, held, button);
        EXPECT_NEAR(view->getLeftEdgeMs() - before, 50.0 / w * visible, visible / w)
            << "the sample moves with the mouse";
    }
}

}  // namespace resamplerinputtest
