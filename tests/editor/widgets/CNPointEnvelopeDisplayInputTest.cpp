// The envelope display driven through a frame window on the fake window system: loop-start,
// loop-end and release markers dragged onto other points (also with point editing off), point
// times snapping to the tempo grid and levels to the bipolar centre, Shift turning both off, and
// the middle-click centre reset.
#include "source/editor/widgets/CNPointEnvelopeDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CORE/TickCount.h"
#include "Controls/Merra_INPointChangeListener.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "libFX/CNPointEnvelope.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CoreNotifications.h"
#include "support/EditorFixtures.h"
#include "support/FakeGuiTick.h"
#include "support/FakeWindowInput.h"
#include "support/PlainWindow.h"

namespace envelopedisplayinputtest {

namespace {

using Merra::CNPointEnvelopeDisplay;
using Merra::CPoint;
using Merra::CRect;
using E = libFX::CNPointEnvelope;

// Keeps the names of the calls in the order they arrive, so a test can check which one came first
// and not just how many there were. A test that looks at a single gesture clears the list
// beforehand.
class CountingChangeListener : public Merra::INPointChangeListener {
public:
    void beginChange(Merra::Merra_NPointEnvelopeDisplay*) override { calls.push_back("begin"); }
    void endChange(Merra::Merra_NPointEnvelopeDisplay*) override { calls.push_back("end"); }
    void pointsChanged(Merra::Merra_NPointEnvelopeDisplay*) override { calls.push_back("changed"); }
    std::vector<std::string> calls;
};

// A 300 x 200 frame window with the display at (0, 0, 200, 100): area (5.5, 5.5, 194.5, 89.5),
// 189 x 84. Points at 100, 200 and 300 ms (levels 0.5, 1.0, 0.2) from start level 0.
class EnvelopeDisplayInput : public testing::Test {
protected:
    // The tick source, the window system and the frame factory go in before the frame is built, so
    // that it comes up on the fake ones. TearDown works the other way round and takes the frame
    // down first.
    void SetUp() override
    {
        guitest::fakeTick = 500000;
        Merra::installTickCountSource(&guitest::readFakeTick);
        auto system = std::make_unique<gui::FakeWindowSystem>();
        // The raw pointer has to be taken here: once std::move has given the object away, `system`
        // is null and the installed window system owns the fake.
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 300, 200), &hostWindow, &editor);
        // A point's timeMs is the length of the segment leading to it, so three entries of 100 put
        // the points at 100, 200 and 300 ms. Handle 0 stands for the start level and handle i + 1
        // for point i; centre(2) is therefore point 1 at 200 ms.
        for (const auto& [time, level] : std::vector<std::pair<double, float>>{{100, 0.5f}, {100, 1.0f}, {100, 0.2f}}) {
            libFX::NPoint point;
            point.timeMs = time;
            point.level = level;
            envelope.insertPoint(-1, point);
        }
        display = new CNPointEnvelopeDisplay(CRect(0, 0, 200, 100), frame.get(), &envelope, nullptr, false);
        display->setChangeListener(&listener);
        frame->addView(display);
        // At 400 ms over 189 pixels one pixel is about 2.12 ms, and the points land at x = 52.75,
        // 100 and 147.25.
        zoom(400.0f);
        native = testsupport::fakeWindowOf(*frame);
        ASSERT_NE(native, nullptr);
    }
    void TearDown() override
    {
        // The frame goes while the window system and the tick source are still installed. The
        // display was handed to the frame in addView, so there is no delete for it here.
        frame.reset();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
        Merra::installTickCountSource(nullptr);
    }
    // Handles hold pixel positions, so they are rebuilt after a change of zoom; otherwise centre()
    // would return places from the old scale. Take pointers into `handles` after this call, not
    // before it.
    void zoom(float ms)
    {
        envelope.consumeChanged(true);
        display->setTimeZoom(ms);
        display->rebuildHandles(0);
    }
    // Puts the loop back to points 0 to 2 on each call, so a case does not start from what the
    // previous drag left behind. The notification makes the display take over the new values; its
    // markers then sit at handles 1 and 3.
    void loopMode(int32_t mode)
    {
        envelope.setMode(mode);
        envelope.setLoopStartPoint(0);
        envelope.setLoopEndPoint(2);
        display->notify(nullptr, Notify::LoopModeChanged);
    }
    // Rounded because send() cuts coordinates to int: 52.75 would be pressed at 52, while rounding
    // gives 53, the nearer pixel. Time checks after a drag therefore allow half a pixel.
    CPoint centre(int32_t handle)
    {
        CPoint c;
        display->handles[size_t(handle)].handleRect.getCenter(c);
        return CPoint(std::round(c.x), std::round(c.y));
    }
    // Adds up the segment lengths from the start, since a point does not store its own absolute
    // time: 100 + 100 gives 200 for point 1.
    double absoluteTime(int32_t point)
    {
        double t = 0.0;
        for (int32_t i = 0; i <= point; ++i)
            t += envelope.getPoint(i)->timeMs;
        return t;
    }
    // Depends on the zoom in force, so read it after zoom(): about 2.12 ms for one pixel at 400
    // ms, 5.29 ms at 1000 ms.
    double pixelTime(double pixels) { return display->xSpanToTime(nullptr, pixels); }
    double top() { return display->getArea().top; }
    double bottom() { return display->getArea().bottom; }

    // X events carry the button state from just before the event. A press therefore has no button
    // bit by default, while the motion and the release that follow carry the button 1 mask.
    void press(const CPoint& at, uint32_t state = 0, uint32_t button = 1) { send(gui::RawInput::kButtonPress, at, state, button); }
    void move(const CPoint& at, uint32_t state = gui::kXButton1Mask) { send(gui::RawInput::kMotion, at, state, 0); }
    void release(const CPoint& at, uint32_t state = gui::kXButton1Mask, uint32_t button = 1)
    {
        send(gui::RawInput::kButtonRelease, at, state, button);
    }
    // The pointer state is set before the event goes out; the other way round, a handler would
    // read the modifiers left by the previous event.
    void send(gui::RawInput::Type type, const CPoint& at, uint32_t state, uint32_t button)
    {
        // The live state, which the frame asks for the modifiers.
        fake->setPointer(int(at.x), int(at.y), state);
        events.send(*native, type, int(at.x), int(at.y), button, state);
    }
    // Presses a marker's box, moves to a handle's x and lets go there.
    void dragMarker(const CPoint& box, int32_t targetHandle)
    {
        // The pointer keeps the y of the box for the whole drag, so x alone chooses the target
        // handle.
        press(box);
        const CPoint to(centre(targetHandle).x, box.y);
        move(CPoint(box.x + 1, box.y));
        move(to);
        release(to);
    }
    // The three boxes sit beside the marker lines. With the loop on points 0 to 2 the loop start
    // at x = 53 is taken at 58, the loop end at 147 is taken at 142 near the bottom, and the
    // release marker at 152 near the top. All of them read the display's marker positions, so call
    // them after loopMode().
    CPoint loopStartBox() { return CPoint(centre(display->loopStartPosition).x + 5, top() + 3); }
    CPoint loopEndBox() { return CPoint(centre(display->loopEndPosition).x - 5, bottom() - 3); }
    CPoint releaseBox() { return CPoint(centre(display->loopEndPosition).x + 5, top() + 3); }

    gui::FakeWindowSystem* fake = nullptr;
    gui::FakeWindow* native = nullptr;
    testsupport::FakeWindowEvents events;
    int hostWindow = 0;
    editortest::RecordingHostCallback host;
    // The editor is given the address of `host`, and members are initialised in the order they are
    // declared, so `host` has to stay above it.
    editortest::RecordingEditor editor{&host, 300, 200};
    CountingChangeListener listener;
    libFX::CNPointEnvelope envelope;
    std::unique_ptr<Merra::CFrame> frame;
    CNPointEnvelopeDisplay* display = nullptr;
};

// The two markers may not meet: a drop of one on the other's handle, or of the loop end on handle
// 0, leaves the old value. The loop start may go onto handle 0, which is stored as -1. Handle
// numbers are one above point numbers, so target 2 gives point 1.
TEST_F(EnvelopeDisplayInput, LoopMarkersMoveOnlyBetweenEachOtherAndTheFirstHandle)
{
    const struct {
        const char* name;
        bool editable;
        int32_t marker;  // 0 loop start, 1 loop end
        int32_t target;  // handle
        int32_t loopStart, loopEnd;
    } cases[] = {
        {"loop start onto the loop end", true, 0, 3, 0, 2},
        {"loop start onto the next point", true, 0, 2, 1, 2},
        {"loop start onto the first handle", true, 0, 0, -1, 2},
        {"loop start dropped where it is", true, 0, 1, 0, 2},
        {"loop end onto the loop start", true, 1, 1, 0, 2},
        {"loop end onto the first handle", true, 1, 0, 0, 2},
        {"loop end onto the point before", true, 1, 2, 0, 1},
        {"loop start with editing off", false, 0, 2, 1, 2},
        {"loop end with editing off", false, 1, 2, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        display->setEditable(c.editable);
        loopMode(E::kModeLoop);
        // The boxes are worked out from these positions. Were they wrong, the press would land
        // elsewhere and the failure would look like a drag fault.
        ASSERT_EQ(display->loopStartPosition, 1);
        ASSERT_EQ(display->loopEndPosition, 3);
        dragMarker(c.marker == 0 ? loopStartBox() : loopEndBox(), c.target);
        EXPECT_EQ(envelope.loopStart, c.loopStart);
        EXPECT_EQ(envelope.loopEnd, c.loopEnd);
        EXPECT_FALSE(display->markerDragActive);
        EXPECT_EQ(envelope.numPoints, 3) << "no point moved";
        EXPECT_DOUBLE_EQ(absoluteTime(2), 300.0);
    }
}

// The release marker writes the same loopEnd field as the loop-end marker. With a loop it has to
// stay behind the loop start, so handle 1 is refused and 2 remains. In the sustain modes no loop
// start stands in the way, and handle 1 gives loopEnd 0; handle 0 is refused there too.
TEST_F(EnvelopeDisplayInput, TheReleaseMarkerMovesLikeTheLoopEndAndNeverOntoTheFirstHandle)
{
    const struct {
        const char* name;
        int32_t mode;
        int32_t target;
        int32_t loopEnd;
    } cases[] = {
        {"looping: onto the loop start", E::kModeLoopRelease, 1, 2},
        {"looping: onto the point before", E::kModeLoopRelease, 2, 1},
        {"sustain: onto the first point", E::kModeSustain, 1, 0},
        {"sustain: onto the first handle", E::kModeSustain, 0, 2},
        {"release jump: onto the second point", E::kModeSustainReleaseJump, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loopMode(c.mode);
        dragMarker(releaseBox(), c.target);
        EXPECT_EQ(envelope.loopEnd, c.loopEnd);
        EXPECT_EQ(display->loopEndPosition, c.loopEnd + 1);
    }
    // In one-shot mode there is no marker to take.
    loopMode(E::kModeOneShot);
    // releaseBox() still returns the place beside the last handle, but the press takes no marker
    // there, and loopEnd keeps the 2 that loopMode() has just set.
    dragMarker(releaseBox(), 1);
    EXPECT_EQ(envelope.loopEnd, 2);
}

TEST_F(EnvelopeDisplayInput, PointTimesSnapToTheTempoGridWithinEightPixels)
{
    // 120 beats per minute: a 1/32 every 62.5 ms; at 400 ms over 189 pixels 8 pixels are 16.9 ms.
    display->setTempo(120.0f);
    zoom(400.0f);
    // Mode 1 is the straight grid, 2 the triplet grid and 0 no grid.
    display->syncMode = 1;
    const double px = pixelTime(1.0);

    CPoint at = centre(2);  // 200 ms
    press(at);
    move(CPoint(at.x + 7, at.y));
    EXPECT_NEAR(absoluteTime(1), 200.0 + 7 * px, 0.5 * px) << "27.5 ms from the nearest line: no snap";
    // 21 pixels from the press are 44.4 ms, so 244.4 ms is proposed and 250 is taken. The segment
    // of point 1 grows to 150 ms and the one after it shrinks to 50, which keeps point 2 at 300.
    move(CPoint(at.x + 21, at.y));
    EXPECT_DOUBLE_EQ(absoluteTime(1), 250.0) << "5.6 ms from the line at 250";
    release(CPoint(at.x + 21, at.y));
    EXPECT_DOUBLE_EQ(absoluteTime(2), 300.0) << "the successor keeps its time";

    // Never onto the line at time 0.
    at = centre(1);
    press(at);
    // 45 pixels are 95.2 ms, which leaves 4.8 ms. That is well within reach of the line at 0, yet
    // the point must stay where the mouse put it, or its segment would have no length.
    move(CPoint(at.x - 45, at.y));
    release(CPoint(at.x - 45, at.y));
    EXPECT_NEAR(absoluteTime(0), 100.0 - 45 * px, 0.5 * px);
    EXPECT_GT(absoluteTime(0), 0.0);

    // Triplets: a line every 83.3 ms; from 250 ms 40 pixels left is 165.3 ms, 22 ms from the
    // nearest straight line but 1.4 ms from a triplet line.
    display->syncMode = 2;
    at = centre(2);
    press(at);
    move(CPoint(at.x - 40, at.y));
    release(CPoint(at.x - 40, at.y));
    EXPECT_NEAR(absoluteTime(1), 2.0 * 62.5 * 1.33333333, 1e-6);

    // Sync off: the time follows the mouse.
    display->syncMode = 0;
    at = centre(2);
    press(at);
    move(CPoint(at.x + 10, at.y));
    release(CPoint(at.x + 10, at.y));
    EXPECT_NEAR(absoluteTime(1), 2.0 * 62.5 * 1.33333333 + 10 * px, 0.5 * px);
}

// With Shift the point moves at a fifth of the mouse's speed: one pixel adds 0.42 ms. At 200.42 ms
// it is still only 12.9 ms from the line at 187.5, inside the reach of 16.9, so it is Shift that
// keeps it off the grid.
TEST_F(EnvelopeDisplayInput, ShiftKeepsADraggedPointOffTheGrid)
{
    display->setTempo(120.0f);
    zoom(400.0f);
    display->syncMode = 1;
    // 200 ms lies 12.5 ms, under 8 pixels, from the line at 187.5.
    const CPoint at = centre(2);
    press(at, gui::kXShiftMask);
    move(CPoint(at.x + 1, at.y), gui::kXButton1Mask | gui::kXShiftMask);
    release(CPoint(at.x + 1, at.y), gui::kXButton1Mask | gui::kXShiftMask);
    EXPECT_NEAR(absoluteTime(1), 200.0 + 0.2 * pixelTime(1.0), 1e-6);
}

TEST_F(EnvelopeDisplayInput, TheSnapRuleAtTheEdgesOfTheGrid)
{
    // At 1000 ms over 189 pixels 8 pixels span 42.3 ms, more than half a line's step.
    display->setTempo(120.0f);
    zoom(1000.0f);
    display->syncMode = 1;
    Merra::EnvelopePointView* second = &display->handles[2];  // its segment starts at 100 ms
    // The times are segment lengths, while the grid counts from the start of the envelope. For 10
    // ms the absolute time is 100 + 10 = 110, the nearest line is 125, and 25 comes back.
    const struct {
        double proposed, expected;
    } rows[] = {
        {56.25, 25.0},   // 156.25, halfway between 125 and 187.5: the earlier line
        {56.5, 87.5},    // just past halfway
        {10.0, 25.0},    // 110 to 125
    };
    for (const auto& row : rows) {
        double time = row.proposed;
        display->constrainTime(second, time);
        EXPECT_DOUBLE_EQ(time, row.expected) << row.proposed;
        // Gives the third segment its 100 ms again, so each row starts from the same points
        // whatever the call did to the successor.
        envelope.getPoint(2)->timeMs = 100.0;
    }
    // The first point: never to the line at 0 even within reach.
    double first = 20.0;
    // The line at 0 is 20 ms away but barred. The next one, at 62.5, is 42.5 ms away, just beyond
    // the reach of 42.3, so the time comes back as it went in.
    display->constrainTime(&display->handles[1], first);
    EXPECT_DOUBLE_EQ(first, 20.0);
}

TEST_F(EnvelopeDisplayInput, BipolarLevelsSnapToTheCentreUnlessShiftIsHeld)
{
    Merra::EnvelopePointView* handle = &display->handles[2];
    double time = 100.0;
    const struct {
        float in, unipolar, bipolar;
    } rows[] = {{0.515f, 0.515f, 0.5f}, {0.485f, 0.485f, 0.5f}, {0.53f, 0.53f, 0.53f}, {0.47f, 0.47f, 0.47f}};
    for (const auto& row : rows) {
        float level = row.in;
        display->levelDisplayMode = CNPointEnvelopeDisplay::kUnipolar;
        // Both calls work on the same variable: the unipolar one has to leave it alone, or the
        // bipolar one would not see the row's input.
        display->constrainPoint(handle, level, time);
        EXPECT_FLOAT_EQ(level, row.unipolar);
        display->levelDisplayMode = CNPointEnvelopeDisplay::kBipolar;
        display->constrainPoint(handle, level, time);
        EXPECT_FLOAT_EQ(level, row.bipolar);
    }
    // The point (250, 150) lies in the frame but outside the display, so this move puts Shift into
    // the live state without touching a handle.
    move(CPoint(250, 150), gui::kXShiftMask);
    float held = 0.515f;
    display->constrainPoint(handle, held, time);
    EXPECT_FLOAT_EQ(held, 0.515f) << "Shift held";
    move(CPoint(250, 150), 0);

    // Dragged: 41 pixels down from level 1 is 0.512, snapped; 39 pixels, 0.536, is not.
    const CPoint at = centre(2);
    press(at);
    move(CPoint(at.x, at.y + 41));
    EXPECT_FLOAT_EQ(envelope.getPoint(1)->level, 0.5f);
    // Moving back out after a snap shows that the level comes from the mouse position and does not
    // stick to the centre.
    move(CPoint(at.x, at.y + 39));
    EXPECT_NEAR(envelope.getPoint(1)->level, 1.0f - 39.0f / 84.0f, 0.01f);
    EXPECT_GT(envelope.getPoint(1)->level, 0.52f);
    release(CPoint(at.x, at.y + 39));
}

TEST_F(EnvelopeDisplayInput, AMiddleClickPutsAPointOnTheCentreLineInBipolarModeAlsoWithEditingOff)
{
    display->levelDisplayMode = CNPointEnvelopeDisplay::kBipolar;
    for (const bool editable : {true, false}) {
        SCOPED_TRACE(editable);
        display->setEditable(editable);
        envelope.getPoint(1)->level = 1.0f;
        // The level was written straight into the envelope, so the envelope is updated and the
        // display synced before centre(2) is read; the click would otherwise aim at the old
        // handle.
        envelope.updateAllPoints();
        display->syncFromEnvelope();
        listener.calls.clear();
        const CPoint at = centre(2);
        press(at, 0, 2);
        release(at, gui::kXButton2Mask, 2);
        EXPECT_FLOAT_EQ(envelope.getPoint(1)->level, 0.5f);
        EXPECT_FLOAT_EQ(envelope.getPoint(0)->level, 0.5f) << "only the point under the mouse";
        EXPECT_EQ(listener.calls.front(), "begin");
        EXPECT_NEAR(display->handles[2].y, 0.5 * display->getArea().getHeight(), 1e-6) << "handles follow";
    }
    // Unipolar: a middle click on a point changes nothing.
    display->levelDisplayMode = CNPointEnvelopeDisplay::kUnipolar;
    // The loop above ends with editing off. It is turned on again so that the unchanged level can
    // be put down to the unipolar mode alone.
    display->setEditable(true);
    envelope.getPoint(1)->level = 1.0f;
    envelope.updateAllPoints();
    display->syncFromEnvelope();
    const CPoint at = centre(2);
    press(at, 0, 2);
    release(at, gui::kXButton2Mask, 2);
    EXPECT_FLOAT_EQ(envelope.getPoint(1)->level, 1.0f);
}

TEST_F(EnvelopeDisplayInput, HoveringSixPixelsBesideAPointPicksItForTheReadout)
{
    // Handles are 8 pixels wide; the hit margin grows them by 3 on each side.
    const CPoint at = centre(2);
    // Half the handle's width plus the margin is 4 + 3 = 7 pixels, so 6 is a hit and 9 is not.
    move(CPoint(at.x + 6, at.y), 0);
    EXPECT_EQ(display->hoverHandle, 2);
    EXPECT_EQ(display->hoverKind, 2);
    move(CPoint(at.x + 9, at.y + 30), 0);
    // The second position may pick up something of another kind; what counts is that no point
    // handle is reported, so other kinds are folded into -1.
    EXPECT_EQ(display->hoverKind == 2 ? display->hoverHandle : -1, -1);
}

// Nothing is passed on when the envelope is set directly; the display learns of it through
// notify(). Marker positions are handle numbers, so loop start 1 becomes 2, and the last point, 2,
// becomes 3. The frame's editor records what the display sends on.
TEST_F(EnvelopeDisplayInput, APresetChangeRereadsTheMarkersAndTellsTheFrame)
{
    envelope.setMode(E::kModeLoop);
    envelope.setLoopStartPoint(1);
    envelope.setLoopEndPoint(-1);
    display->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(display->loopStartPosition, 2);
    EXPECT_EQ(display->loopEndPosition, 3) << "-1 is the last point";
    EXPECT_EQ(display->playMode, E::kModeLoop);
    ASSERT_FALSE(editor.notified.empty());
    EXPECT_EQ(editor.notified.back(), "Notify:ModEnvModeChanged");
}

}  // namespace

}  // namespace envelopedisplayinputtest
