// The envelope editor edited through a frame window on the fake window system: point drags
// between their neighbours and to the area's edges, fine mode, curve drags with their snap band
// and fine switch, alt and middle clicks, double-click insertion (scrolled and synchronised too),
// the context menu's "Delete Point", hover hints and cursors, and the pixels after each drag.
#include "Controls/Merra_NPointEnvelopeDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CORE/TickCount.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_INPointChangeListener.h"
#include "Controls/Merra_MenuView.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "lib/Merra_DrawingHelpers.h"
#include "libFX/CNPointEnvelope.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/FakeGuiTick.h"
#include "support/FakeWindowInput.h"
#include "support/FilmStripPng.h"
#include "support/PlainWindow.h"

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Merra::EnvelopePointView;
using Merra::Merra_NPointEnvelopeDisplay;

namespace {

struct PointSpec {
    double time;
    float level;
    float curve = 0.0f;
};

// Writes down the listener calls in order; a run of moves is one "changed". Every call but
// pointAdded names the editor; pointAdded gets none.
class RecordingChangeListener : public Merra::INPointChangeListener {
public:
    void beginChange(Merra_NPointEnvelopeDisplay* e) override { add("begin", e == editor); }
    void endChange(Merra_NPointEnvelopeDisplay* e) override { add("end", e == editor); }
    void pointsChanged(Merra_NPointEnvelopeDisplay* e) override { add("changed", e == editor); }
    void pointRemoved(Merra_NPointEnvelopeDisplay* e) override { add("removed", e == editor); }
    void pointAdded(Merra_NPointEnvelopeDisplay* e) override { add("added", e == nullptr); }
    void add(const std::string& name, bool rightArgument)
    {
        const std::string entry = rightArgument ? name : name + " (wrong argument)";
        if (entry == "changed" && !calls.empty() && calls.back() == entry)
            return;
        calls.push_back(entry);
    }
    Merra_NPointEnvelopeDisplay* editor = nullptr;
    std::vector<std::string> calls;
};

// A 300 x 200 frame window with the editor at (0, 0, 200, 100): area (5.5, 5.5, 194.5, 89.5),
// 189 x 84, zoom 1000. Default envelope: points at 300, 500 and 700 ms with levels 0.5, 1, 0.2;
// start level 0; the end stays inside the follow band, so the zoom does not move by itself.
class EnvelopeInput : public testing::Test {
protected:
    void SetUp() override
    {
        guitest::fakeTick = 500000;
        Merra::installTickCountSource(&guitest::readFakeTick);
        gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>());
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 300, 200), &hostWindow, &editor);
        frame->setBackgroundColor(CColor(0, 0, 0, 255));
        fill({{300, 0.5f}, {200, 1.0f}, {200, 0.2f}});
        display = new Merra_NPointEnvelopeDisplay(CRect(0, 0, 200, 100), frame.get(), &envelope, nullptr, false);
        display->setChangeListener(&listener);
        listener.editor = display;
        frame->addView(display);
        display->setTimeZoom(1000.0f);
        display->syncFromEnvelope();
        native = testsupport::fakeWindowOf(*frame);
        ASSERT_NE(native, nullptr);
    }
    void TearDown() override
    {
        frame.reset();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
        Merra::installTickCountSource(nullptr);
    }
    void fill(const std::vector<PointSpec>& points)
    {
        envelope.clearPoints();
        for (const PointSpec& p : points) {
            libFX::NPoint point;
            point.timeMs = p.time;
            point.level = p.level;
            point.curve = p.curve;
            envelope.insertPoint(-1, point);
        }
    }

    // The handle's centre, rounded to the window's pixel.
    CPoint centre(int32_t handle)
    {
        CPoint c;
        display->handles[size_t(handle)].handleRect.getCenter(c);
        return CPoint(std::round(c.x), std::round(c.y));
    }
    double absoluteTime(int32_t point)
    {
        double t = 0.0;
        for (int32_t i = 0; i <= point; ++i)
            t += envelope.getPoint(i)->timeMs;
        return t;
    }
    double pixelsToTime(double pixels) { return display->xSpanToTime(nullptr, pixels); }

    void press(const CPoint& at, uint32_t state = 0, uint32_t button = 1) { send(gui::RawInput::kButtonPress, at, state, button); }
    void move(const CPoint& at, uint32_t state = gui::kXButton1Mask) { send(gui::RawInput::kMotion, at, state, 0); }
    void release(const CPoint& at, uint32_t state = gui::kXButton1Mask, uint32_t button = 1)
    {
        send(gui::RawInput::kButtonRelease, at, state, button);
    }
    void send(gui::RawInput::Type type, const CPoint& at, uint32_t state, uint32_t button, uint64_t step = 700)
    {
        events.send(*native, type, int(at.x), int(at.y), button, state, step);
    }
    void doubleClick(const CPoint& at)
    {
        send(gui::RawInput::kButtonPress, at, 0, 1);
        send(gui::RawInput::kButtonRelease, at, gui::kXButton1Mask, 1, 50);
        send(gui::RawInput::kButtonPress, at, 0, 1, 50);
        send(gui::RawInput::kButtonRelease, at, gui::kXButton1Mask, 1, 50);
    }
    std::unique_ptr<displaytest::Canvas> paint()
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 300, 200);
        frame->setDirty(true);
        frame->draw(canvas->context());
        return canvas;
    }

    gui::FakeWindow* native = nullptr;
    testsupport::FakeWindowEvents events;
    int hostWindow = 0;
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor{&host, 300, 200};
    RecordingChangeListener listener;
    libFX::CNPointEnvelope envelope;
    std::unique_ptr<Merra::CFrame> frame;
    Merra_NPointEnvelopeDisplay* display = nullptr;
};

TEST_F(EnvelopeInput, APointStopsAtItsNeighboursAndTheLastOneAtTheEdge)
{
    ASSERT_EQ(display->handles.size(), 4u);
    ASSERT_NEAR(display->getTimeZoom(), 1000.0f, 1e-3f);

    // Left, 60 pixels (317 ms) past its predecessor at 300 ms: it stops there.
    CPoint at = centre(2);
    press(at);
    move(CPoint(at.x - 40, at.y));
    move(CPoint(at.x - 100, at.y));
    release(CPoint(at.x - 100, at.y));
    EXPECT_NEAR(envelope.getPoint(1)->timeMs, 0.0, 1e-9);
    EXPECT_NEAR(absoluteTime(1), 300.0, 1e-6);
    EXPECT_NEAR(absoluteTime(2), 700.0, 1e-6) << "the successor keeps its place";
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"begin", "changed", "end"}));

    // Right, past its successor at 700 ms: it stops there and the successor's segment is 0.
    at = centre(2);
    press(at);
    move(CPoint(at.x + 120, at.y));
    release(CPoint(at.x + 120, at.y));
    EXPECT_NEAR(absoluteTime(1), 700.0, 1e-6);
    EXPECT_NEAR(envelope.getPoint(2)->timeMs, 0.0, 1e-9);

    // The last point far beyond the right and top edges: it stops at the edge (the zoom's 1000
    // ms, level 1), and the envelope is longer.
    fill({{300, 0.5f}, {200, 1.0f}, {200, 0.2f}});
    display->syncFromEnvelope();
    at = centre(3);
    press(at);
    move(CPoint(280, -50));
    EXPECT_NEAR(absoluteTime(2), 1000.0, 1e-3);
    EXPECT_FLOAT_EQ(envelope.getPoint(2)->level, 1.0f);
    // The end now sits near the right edge, so the view has zoomed out: the next step goes on.
    EXPECT_GT(display->getTimeZoom(), 1000.0f);
    move(CPoint(281, -50));
    EXPECT_GT(absoluteTime(2), 1000.5);
    release(CPoint(281, -50));
    EXPECT_NEAR(absoluteTime(1), 500.0, 1e-6) << "the predecessor stays";
}

TEST_F(EnvelopeInput, ShiftMovesAFifthOfAPixelPerEvent)
{
    const CPoint at = centre(2);
    const double before = envelope.getPoint(1)->timeMs;
    press(at, gui::kXShiftMask);
    move(CPoint(at.x + 50, at.y), gui::kXButton1Mask | gui::kXShiftMask);
    EXPECT_NEAR(envelope.getPoint(1)->timeMs - before, pixelsToTime(0.2), 1e-6);
    EXPECT_NEAR(envelope.getPoint(1)->level, 1.0f, 1e-6f);
    move(CPoint(at.x + 51, at.y + 30), gui::kXButton1Mask | gui::kXShiftMask);
    EXPECT_NEAR(envelope.getPoint(1)->timeMs - before, pixelsToTime(0.4), 1e-6);
    EXPECT_NEAR(envelope.getPoint(1)->level, 1.0f - 0.2f / 84.0f, 1e-5f);
    release(CPoint(at.x + 51, at.y + 30));
}

TEST_F(EnvelopeInput, ACurveDragHoldsTheCentreBandThenFollowsAtOneTwoHundredthPerPixel)
{
    // Without the warp the drag is linear in the normalised curve value.
    display->handleCurveFactor = 0.0f;
    display->syncFromEnvelope();
    // The middle of the straight segment from point 1 (0.5) up to point 2 (1.0): direction -1.
    const CPoint a = centre(1), b = centre(2);
    const CPoint mid((a.x + b.x) / 2, (a.y + b.y) / 2);
    press(mid);
    EXPECT_EQ(display->editMode, 1);
    for (int dy = 1; dy <= 4; ++dy) {
        move(CPoint(mid.x, mid.y - dy));
        EXPECT_FLOAT_EQ(envelope.getPoint(1)->curve, 0.0f) << dy;
    }
    move(CPoint(mid.x, mid.y - 5));
    // 0.5 - 5/200 + 0.02 = 0.495 normalised, in the curve range -10..10.
    EXPECT_NEAR(envelope.getPoint(1)->curve, -0.1f, 1e-4f);
    move(CPoint(mid.x, mid.y + 5));
    EXPECT_NEAR(envelope.getPoint(1)->curve, 0.1f, 1e-4f) << "the other way round the band";

    // Shift mid drag: the value at the switch continues without a jump, then ten times finer.
    move(CPoint(mid.x, mid.y - 20));
    const float at20 = envelope.getPoint(1)->curve;
    EXPECT_NEAR(at20, -20.0f * (20.0f / 200.0f - 0.02f), 1e-3f);
    move(CPoint(mid.x, mid.y - 21), gui::kXButton1Mask | gui::kXShiftMask);
    const float at21 = envelope.getPoint(1)->curve;
    EXPECT_NEAR(at21 - at20, -20.0f / 200.0f, 1e-3f) << "no jump at the switch";
    move(CPoint(mid.x, mid.y - 31), gui::kXButton1Mask | gui::kXShiftMask);
    EXPECT_NEAR(envelope.getPoint(1)->curve - at21, -20.0f * 10.0f / 2000.0f, 1e-3f);
    release(CPoint(mid.x, mid.y - 31));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"begin", "changed", "end"}));
    EXPECT_EQ(display->dragHandle, -1);
}

TEST_F(EnvelopeInput, TheDefaultCurveFactorWarpsTheDragThroughTheBendCurve)
{
    const CPoint a = centre(1), b = centre(2);
    const CPoint mid((a.x + b.x) / 2, (a.y + b.y) / 2);
    press(mid);
    move(CPoint(mid.x, mid.y - 4));
    EXPECT_FLOAT_EQ(envelope.getPoint(1)->curve, 0.0f);
    move(CPoint(mid.x, mid.y - 10));
    // Normalised 0.5 - 10/200 + 0.02 = 0.47, s = -0.06 bent by factor 1.
    const float s = -Merra::bendCurve(0.06f, 1.0);
    EXPECT_NEAR(envelope.getPoint(1)->curve, -10.0f + 20.0f * (1.0f + s) / 2.0f, 1e-4f);
    release(CPoint(mid.x, mid.y - 10));
}

// A display whose points leave when dragged far outside its area.
class DragOutDisplay : public Merra_NPointEnvelopeDisplay {
public:
    using Merra_NPointEnvelopeDisplay::Merra_NPointEnvelopeDisplay;

protected:
    bool deleteOnDragOut(EnvelopePointView* /*handle*/) override { return true; }
};

// The listener's brackets per drag: the outermost one opens once and closes once, whatever the
// drag did inside it (a deletion brackets its own change).
TEST_F(EnvelopeInput, EveryDragIsOneBalancedChangeEvenWhenItsPointIsDraggedOut)
{
    frame->removeView(display);
    display = new DragOutDisplay(CRect(0, 0, 200, 100), frame.get(), &envelope, nullptr, false);
    display->setChangeListener(&listener);
    listener.editor = display;
    frame->addView(display);
    display->setTimeZoom(1000.0f);
    display->syncFromEnvelope();

    struct Row {
        const char* name;
        double down;  // how far the drag goes below the point, in pixels
        int32_t pointsAfter;
    };
    const Row rows[] = {
        {"a drag inside the area", 10.0, 3},
        {"a drag far below the area", 125.0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fill({{300, 0.5f}, {200, 1.0f}, {200, 0.2f}});
        display->syncFromEnvelope();
        listener.calls.clear();
        // The last point, at level 0.2: 125 pixels down is more than 100 below the area.
        const CPoint at = centre(3);
        press(at);
        move(CPoint(at.x, at.y + row.down / 2));
        move(CPoint(at.x, at.y + row.down));
        release(CPoint(at.x, at.y + row.down));
        EXPECT_EQ(envelope.numPoints, row.pointsAfter);
        int32_t depth = 0, opened = 0, closed = 0;
        for (const std::string& call : listener.calls) {
            if (call == "begin" && depth++ == 0)
                ++opened;
            if (call == "end" && --depth == 0)
                ++closed;
            ASSERT_GE(depth, 0) << "an end without its begin";
        }
        EXPECT_EQ(depth, 0) << "a begin without its end";
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(listener.calls.front(), "begin");
        EXPECT_EQ(listener.calls.back(), "end");
    }
}

TEST_F(EnvelopeInput, AltClickDeletesOnlyWithMoreThanTwoHandles)
{
    // Three handles: the point goes and the press needs no further events.
    CPoint at = centre(2);
    EXPECT_EQ(display->onMouseDown(at, Merra::kLButton | Merra::kAlt), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    display->onMouseUp(at, Merra::kLButton);
    ASSERT_EQ(envelope.numPoints, 2);
    EXPECT_NEAR(absoluteTime(1), 700.0, 1e-6) << "the next point keeps its place";
    EXPECT_EQ(display->handles.size(), 3u);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"begin", "removed", "end"}));

    // Through the window: the start handle (kind 4) hands its level over to the first point.
    ASSERT_EQ(display->handles[0].kind, EnvelopePointView::kLevelOnly);
    press(centre(0), gui::kXMod1Mask);
    release(centre(0), gui::kXButton1Mask | gui::kXMod1Mask);
    ASSERT_EQ(envelope.numPoints, 1);
    EXPECT_FLOAT_EQ(envelope.startLevel, 0.5f);
    EXPECT_NEAR(envelope.getPoint(0)->timeMs, 700.0, 1e-6);
    EXPECT_FLOAT_EQ(envelope.getPoint(0)->level, 0.2f);

    // Two handles left: alt-click changes nothing.
    at = centre(1);
    press(at, gui::kXMod1Mask);
    release(at, gui::kXButton1Mask | gui::kXMod1Mask);
    EXPECT_EQ(envelope.numPoints, 1);
    EXPECT_NEAR(envelope.getPoint(0)->timeMs, 700.0, 1e-6);
}

TEST_F(EnvelopeInput, AMiddleClickOnACurveStraightensItAsOneEdit)
{
    envelope.getPoint(1)->curve = 6.0f;
    envelope.updateAllPoints();
    display->syncFromEnvelope();
    CPoint c0, c1, q;
    display->handles[1].handleRect.getCenter(c0);
    display->handles[2].handleRect.getCenter(c1);
    display->curveFunction(q, c0, c1, 6.0, 0.5f);
    const CPoint at(std::round(q.x), std::round(q.y));
    int32_t kind = 0;
    EXPECT_EQ(display->handleAtPoint(at, kind), 2);
    EXPECT_EQ(kind, 1);
    press(at, 0, 2);
    release(at, gui::kXButton2Mask, 2);
    EXPECT_FLOAT_EQ(envelope.getPoint(1)->curve, 0.0f);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"begin", "changed", "end"}));
    EXPECT_EQ(display->dragHandle, -1);
}

TEST_F(EnvelopeInput, ADoubleClickInsertsAtTheClickAlsoScrolledAndSynchronised)
{
    struct Case {
        const char* name;
        float scroll;
        bool sync;
    };
    const Case cases[] = {{"plain", 0.0f, false}, {"scrolled", 100.0f, false}, {"synchronised at 64", 0.0f, true},
                          {"both", 50.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill({{300, 0.5f}, {200, 1.0f}, {200, 0.2f}});
        display->syncFromEnvelope();
        display->tempoSync = c.sync;
        display->setTempo(c.sync ? 64.0f : 120.0f);
        display->setTimeZoom(1000.0f);
        display->setScrollTime(c.scroll);
        display->syncFromEnvelope();
        listener.calls.clear();
        // Between the second and the third point on screen.
        const CPoint at(std::round((centre(2).x + centre(3).x) / 2), 60);
        const double displayTime = display->xSpanToTime(nullptr, at.x - display->area.left) + double(c.scroll);
        const double expected = c.sync ? displayTime * 64.0 / 128.0 : displayTime;
        ASSERT_GT(expected, 500.0);
        ASSERT_LT(expected, 700.0);
        doubleClick(at);
        ASSERT_EQ(envelope.numPoints, 4);
        EXPECT_NEAR(absoluteTime(2), expected, 1e-3);
        EXPECT_NEAR(envelope.getPoint(2)->level, 1.0 - (60.0 - 5.5) / 84.0, 1e-5);
        EXPECT_FLOAT_EQ(envelope.getPoint(2)->curve, 0.0f);
        EXPECT_NEAR(absoluteTime(3), 700.0, 1e-6) << "the following point keeps its place";
        EXPECT_EQ(listener.calls, (std::vector<std::string>{"begin", "added", "end"}));
    }
    // Outside the area: swallowed, nothing inserted.
    doubleClick(CPoint(2, 95));
    EXPECT_EQ(envelope.numPoints, 4);
}

TEST_F(EnvelopeInput, TheContextMenuOpensOnlyWhenAPointCanBeDeletedAndDeletesIt)
{
    // Nothing under the mouse: the only entry is disabled and no menu opens.
    press(CPoint(150, 30), 0, 3);
    release(CPoint(150, 30), gui::kXButton3Mask, 3);
    EXPECT_EQ(display->getMenu()->getOpenContainer(), nullptr);
    ASSERT_EQ(display->getMenu()->getNbEntries(), 1);
    EXPECT_FALSE(display->getMenu()->getEntry(0)->isEnabled());

    const CPoint at = centre(2);
    press(at, 0, 3);
    Merra::CMenuContainer* container = display->getMenu()->getOpenContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(display->menuHandle, 2);
    Merra::CMenuItem* entry = display->getMenu()->getEntry(0);
    EXPECT_STREQ(entry->getTitle(), "Delete Point");
    EXPECT_EQ(entry->getTag(), 0x444C54);
    release(at, gui::kXButton3Mask, 3);
    guitest::fakeTick += 500;
    auto* view = static_cast<Merra::MenuView*>(container->getView(0));
    const CRect r = view->getColumns()[0].items[0]->rect;
    const CPoint item(std::round((r.left + r.right) / 2), std::round((r.top + r.bottom) / 2));
    move(item, 0);
    press(item);
    release(item);
    EXPECT_EQ(display->getMenu()->getOpenContainer(), nullptr);
    ASSERT_EQ(envelope.numPoints, 2);
    EXPECT_NEAR(absoluteTime(1), 700.0, 1e-6);
    EXPECT_EQ(display->menuHandle, -1);
    EXPECT_EQ(display->handles.size(), 3u);
    EXPECT_EQ(frame->getFocusView(), nullptr);
}

TEST_F(EnvelopeInput, HoverShowsTheReadoutAndTheCursor)
{
    fill({{120, 0.5f}, {200, 1.0f, 4.0f}});
    display->syncFromEnvelope();
    // Entering the control sets its own (empty) hint after the first move's readout.
    move(CPoint(150, 95), 0);
    move(centre(1), 0);
    ASSERT_FALSE(editor.hints.empty());
    EXPECT_EQ(editor.hints.back(), "Time: 120.00 ms / Level: 50.00%");
    EXPECT_EQ(native->cursor(), 0);
    EXPECT_EQ(display->hoverKind, 2);

    move(centre(0), 0);
    EXPECT_EQ(editor.hints.back(), "Level: 0.00%");

    CPoint c0, c1, q;
    display->handles[1].handleRect.getCenter(c0);
    display->handles[2].handleRect.getCenter(c1);
    display->curveFunction(q, c0, c1, 4.0, 0.5f);
    move(CPoint(std::round(q.x), std::round(q.y)), 0);
    EXPECT_EQ(editor.hints.back(), "Curve: 40.00%");
    EXPECT_EQ(native->cursor(), 3);

    // Leaving the editor clears the hint and the arrow comes back.
    move(CPoint(250, 150), 0);
    EXPECT_EQ(editor.hints.back(), "");
    EXPECT_EQ(native->cursor(), 0);
    EXPECT_EQ(display->hoverHandle, -1);
}

TEST_F(EnvelopeInput, ADisabledEditorIgnoresPressesButStillShowsHints)
{
    display->setEditable(false);
    CPoint at = centre(2);
    EXPECT_EQ(display->onMouseDown(at, Merra::kLButton), Merra::kMouseEventNotHandled);
    press(at);
    move(CPoint(at.x + 30, at.y + 20));
    release(CPoint(at.x + 30, at.y + 20));
    EXPECT_NEAR(absoluteTime(1), 500.0, 1e-9);
    move(at, 0);
    EXPECT_EQ(editor.hints.back(), "Time: 200.00 ms / Level: 100.00%");
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(EnvelopeInput, ALevelOnlyPointKeepsItsTimeAndItsSuccessorsPlace)
{
    envelope.getPoint(1)->flag = 0x1;
    display->syncFromEnvelope();
    ASSERT_EQ(display->handles[2].kind, EnvelopePointView::kLevelOnly);
    const CPoint at = centre(2);
    press(at);
    move(CPoint(at.x + 40, at.y + 42));
    release(CPoint(at.x + 40, at.y + 42));
    EXPECT_NEAR(absoluteTime(1), 500.0, 1e-9);
    EXPECT_NEAR(absoluteTime(2), 700.0, 1e-9);
    EXPECT_NEAR(envelope.getPoint(1)->level, 0.5f, 1e-5f);
}

TEST_F(EnvelopeInput, AfterEachDragTheCurveAndTheHandlesAreDrawnAtTheNewPlace)
{
    const CColor handleColour = display->handleColour;
    const auto orangeAround = [&](const displaytest::Canvas& canvas, const CPoint& at) {
        int count = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const CColor p = canvas.at(int(at.x) + dx, int(at.y) + dy);
                count += std::abs(p.red - handleColour.red) <= 8 && std::abs(p.green - handleColour.green) <= 8 &&
                         std::abs(p.blue - handleColour.blue) <= 8;
            }
        return count;
    };
    CPoint at = centre(2);
    {
        auto canvas = paint();
        EXPECT_GE(orangeAround(*canvas, at), 8);
    }
    const CPoint moves[] = {CPoint(at.x + 20, at.y + 30), CPoint(at.x - 15, at.y + 50)};
    CPoint last = at;
    press(at);
    for (const CPoint& to : moves) {
        move(to);
        auto canvas = paint();
        const CPoint now = centre(2);
        SCOPED_TRACE(editortest::text(CRect(now.x, now.y, to.x, to.y)));
        EXPECT_NEAR(now.x, to.x, 1.0);
        EXPECT_NEAR(now.y, to.y, 1.0);
        // Guide lines and curves cross the handle: count its colour in the 5 x 5 block.
        EXPECT_GE(orangeAround(*canvas, now), 8) << "the handle at its new place";
        EXPECT_LE(orangeAround(*canvas, last), 2) << "gone from the old place";
        // The straight segment from point 1 to the dragged point, halfway: the curve's white.
        const CPoint from = centre(1);
        const int mx = int(std::round((from.x + now.x) / 2)), my = int(std::round((from.y + now.y) / 2));
        int brightest = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const CColor c = canvas->at(mx + dx, my + dy);
                brightest = std::max(brightest, c.red + c.green + c.blue);
            }
        EXPECT_GT(brightest, 3 * 200) << "the curve through the middle of the segment";
        last = now;
    }
    release(moves[1]);
}

TEST_F(EnvelopeInput, DragsWriteOnlyWhatTheHandleKindAllows)
{
    // The start handle moves the start level only; a time-only point keeps its level.
    envelope.getPoint(0)->flag = 0x2;
    display->syncFromEnvelope();
    ASSERT_EQ(display->handles[0].kind, EnvelopePointView::kLevelOnly);
    ASSERT_EQ(display->handles[1].kind, EnvelopePointView::kTimeOnly);
    CPoint at = centre(0);
    press(at);
    move(CPoint(at.x + 30, at.y - 42));
    release(CPoint(at.x + 30, at.y - 42));
    EXPECT_NEAR(envelope.startLevel, 42.0f / 84.0f, 1e-5f);
    EXPECT_NEAR(absoluteTime(0), 300.0, 1e-9);

    at = centre(1);
    press(at);
    move(CPoint(at.x + 19, at.y + 30));
    release(CPoint(at.x + 19, at.y + 30));
    EXPECT_FLOAT_EQ(envelope.getPoint(0)->level, 0.5f);
    EXPECT_NEAR(absoluteTime(0), 300.0 + pixelsToTime(19.0), 1e-3);
    EXPECT_NEAR(absoluteTime(1), 500.0, 1e-6);
}

}  // namespace
