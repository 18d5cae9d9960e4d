// The X11 window system on a real display: XTest input on our 300 x 200 child of a test
// top-level window (the host), keys handed on, cursors, images and OS bitmaps in the window.
#include "platform/gui/window/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "CORE/TraceLines.h"
#include "DisplayTestSupport.h"
#include "lib/Merra_CWin32Bitmap.h"

using namespace gui;

namespace {

// Two X clients meet in these tests: host plays the foreign application on its own connection,
// system is the code under test. Events reach the vector only while a test pumps system, so each
// test acts through host first and then pumps until the expected count is there.
class X11Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        QV_REQUIRE_DISPLAY(host);
        system = X11WindowSystem::open();
        ASSERT_NE(system, nullptr);
        hostWindow = host.createTopLevel(40, 40, 400, 300);
        window = system->createChild(hostWindow, 300, 200);
        ASSERT_NE(window, nullptr);
        window->setEventHandler([this](const GuiEvent& event) { events.push_back(event); });
        // Mapped and exposed: the first paint arrives.
        ASSERT_TRUE(displaytest::pumpUntil(*system, [&] { return count(EventKind::kPaint) > 0; }));
        // Exact counts such as one kMouseUp are compared later, so whatever start-up delivered
        // must not be in the list.
        events.clear();
    }

    size_t count(EventKind kind) const
    {
        size_t n = 0;
        for (const GuiEvent& event : events)
            n += event.kind == kind;
        return n;
    }

    // Keeps the order of arrival, which the tests rely on when they index downs[0], downs[1] and
    // so on.
    std::vector<GuiEvent> only(EventKind kind) const
    {
        std::vector<GuiEvent> result;
        for (const GuiEvent& event : events)
            if (event.kind == kind)
                result.push_back(event);
        return result;
    }

    // X window ids are valid across connections, so host can address, query and reparent our
    // window by this id.
    Window child() const { return Window(window->handle()); }

    // Members are destroyed in reverse order: the window goes before the system that created it,
    // and the host's connection goes last.
    displaytest::HostDisplay host;
    std::unique_ptr<X11WindowSystem> system;
    Window hostWindow = 0;
    std::unique_ptr<NativeWindow> window;
    std::vector<GuiEvent> events;
};

TEST_F(X11Windows, TheChildIsAMappedChildOfTheHost)
{
    EXPECT_EQ(window->parentHandle(), hostWindow);
    const std::vector<Window> children = host.children(hostWindow);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], child());
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(host.display(), child(), &attributes));
    EXPECT_EQ(attributes.width, 300);
    EXPECT_EQ(attributes.height, 200);
    // IsViewable needs every ancestor mapped as well, so this covers the host window too.
    EXPECT_EQ(attributes.map_state, IsViewable);
    window.reset();
    XSync(host.display(), False);
    EXPECT_TRUE(host.children(hostWindow).empty()) << "destroyed with its object";
}

TEST_F(X11Windows, AClickArrivesAsDownAndUpWhereItWasMade)
{
    host.movePointer(child(), 150, 30);
    host.click(1);
    // The server delivers a press before its release, so once the up is here the down can be read
    // without a second wait.
    ASSERT_TRUE(displaytest::pumpUntil(*system, [&] { return count(EventKind::kMouseUp) == 1; }));
    const std::vector<GuiEvent> downs = only(EventKind::kMouseDown), ups = only(EventKind::kMouseUp);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].x, 150);
    EXPECT_EQ(downs[0].y, 30);
    // The state field of an X button event holds the buttons before the event; the values expected
    // here are those after it, left on the down and none on the up.
    EXPECT_EQ(downs[0].buttons, kButtonLeft);
    EXPECT_EQ(ups[0].x, 150);
    EXPECT_EQ(ups[0].buttons, 0u);
    int x = 0, y = 0;
    // Starts at 1 so that the 0 expected below must have been written by the call.
    uint32_t buttons = 1;
    ASSERT_TRUE(window->pointerState(x, y, buttons));
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(buttons, 0u);
    EXPECT_FALSE(window->buttonsSwapped());
}

// A second host thread that pumps (a host idling VST2 editors on another thread than VST3
// ones) is refused before any Xlib call and logged; the click waits for the GUI thread.
TEST_F(X11Windows, APumpFromASecondThreadIsRefusedAndTheClickArrivesOnTheFirst)
{
    // Flushed before the capture starts, so that earlier trace lines stay out of the captured
    // text.
    Core::Trace::flush();
    host.movePointer(child(), 150, 30);
    host.click(1);
    // The server has handled the click before the second thread pumps, so the refusal happens with
    // input really waiting.
    XSync(host.display(), False);
    testing::internal::CaptureStderr();
    // Neither a count nor the expected 0, so a pump that never ran would show.
    int pumped = -1;
    std::thread second([&] { pumped = system->pump(); });
    // Joined before pumped and events are read, so the two threads never touch them at the same
    // time.
    second.join();
    Core::Trace::flush();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pumped, 0);
    EXPECT_EQ(system->refusedPumps(), 1);
    EXPECT_EQ(system->offThreadCalls(), 0);
    EXPECT_NE(log.find("pump from a second thread was refused"), std::string::npos) << log;
    EXPECT_EQ(count(EventKind::kMouseDown), 0u);
    ASSERT_TRUE(displaytest::pumpUntil(*system, [&] { return count(EventKind::kMouseUp) == 1; }));
    EXPECT_EQ(count(EventKind::kMouseDown), 1u);
}

// Clicks 3 px across and 1 px down from each other still pair up, while 5 px across is too far.
// The second pair uses the right button, so its first click cannot pair with the left clicks
// before it.
TEST_F(X11Windows, DoubleClicksNeedTheSamePlace)
{
    host.movePointer(child(), 100, 100);
    host.click(1);
    host.movePointer(child(), 103, 101);
    host.click(1);
    // A fresh pair, the second 5 px away.
    host.movePointer(child(), 200, 100);
    host.click(3);
    host.movePointer(child(), 205, 100);
    host.click(3);
    ASSERT_TRUE(displaytest::pumpUntil(*system, [&] { return count(EventKind::kMouseUp) == 4; }));
    const std::vector<GuiEvent> downs = only(EventKind::kMouseDown);
    ASSERT_EQ(downs.size(), 4u);
    EXPECT_EQ(downs[0].buttons, kButtonLeft);
    // The flag is added to the button bit of the second down and does not replace it.
    EXPECT_EQ(downs[1].buttons, kButtonLeft | kDoubleClick);
    EXPECT_EQ(downs[2].buttons, kButtonRight);
    EXPECT_EQ(downs[3].buttons, kButtonRight) << "5 px away is a new click";
    for (const GuiEvent& up : only(EventKind::kMouseUp))
        EXPECT_EQ(up.buttons & kDoubleClick, 0u);
}

TEST_F(X11Windows, TheWheelGivesPlusAndMinus120)
{
    // Core X has no wheel event: a notch is a press and release of button 4 (up) or 5 (down). The
    // last check makes sure these do not come through as mouse clicks as well.
    host.movePointer(child(), 20, 20);
    host.click(4);
    host.click(5);
    ASSERT_TRUE(displaytest::pumpUntil(*system, [&] { return count(EventKind::kWheel) == 2; }));
    const std::vector<GuiEvent> wheels = only(EventKind::kWheel);
    EXPECT_EQ(wheels[0].wheel, 120);
    EXPECT_EQ(wheels[1].wheel, -120);
    EXPECT_EQ(count(EventKind::kMouseDown), 0u);
}

TEST_F(X11Windows, KeysGiveWindowsVirtualKeysWithTheirModifiers)
{
    host.movePointer(child(), 20, 20);
    window->takeFocus();
    // The focus request and the keys travel on different connections, so without this wait the
    // first keys could go to another window.
    ASSERT_TRUE(displaytest::pumpUntil(*system, [&] { return count(EventKind::kFocusIn) > 0; }));
    for (unsigned long modifier : {XK_Shift_L, XK_Control_L, XK_Alt_L})
        host.key(modifier, true);
    // Shift is held here, so a and 9 would type other characters; the virtual key must still name
    // the key itself, 0x41 and 0x39.
    for (unsigned long keysym : {XK_Escape, XK_a, XK_9, XK_F1}) {
        host.key(keysym, true);
        host.key(keysym, false);
    }
    for (unsigned long modifier : {XK_Shift_L, XK_Control_L, XK_Alt_L})
        host.key(modifier, false);
    // Four keys and three modifiers make seven releases.
    ASSERT_TRUE(displaytest::pumpUntil(*system, [&] { return count(EventKind::kKeyUp) >= 7; }));
    std::vector<GuiEvent> keys;
    // The modifiers send key downs of their own, 0x10, 0x11 and 0x12; taking them out leaves the
    // four keys in the order pressed.
    for (const GuiEvent& event : only(EventKind::kKeyDown))
        if (event.virtualKey != 0x10 && event.virtualKey != 0x11 && event.virtualKey != 0x12)
            keys.push_back(event);
    ASSERT_EQ(keys.size(), 4u);
    const uint8_t expected[] = {0x1B, 0x41, 0x39, 0x70};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(keys[k].virtualKey, expected[k]);
        EXPECT_EQ(keys[k].buttons, kModifierShift | kModifierControl | kModifierAlt);
        EXPECT_TRUE(keys[k].alt);
    }
    const std::vector<GuiEvent> downs = only(EventKind::kKeyDown);
    ASSERT_GE(downs.size(), 3u);
    EXPECT_EQ(downs[0].virtualKey, 0x10);
    EXPECT_EQ(downs[1].virtualKey, 0x11);
    EXPECT_EQ(downs[2].virtualKey, 0x12);
}

TEST_F(X11Windows, APostedKeyReachesTheHostWindow)
{
    GuiEvent escape;
    escape.kind = EventKind::kKeyDown;
    escape.virtualKey = 0x1B;
    escape.buttons = kModifierShift;
    ASSERT_TRUE(window->postKeyToTopLevel(escape));
    XEvent event;
    ASSERT_TRUE(host.waitForEvent(hostWindow, KeyPress, event));
    // The server sets this flag on events made with XSendEvent, which tells a posted key from a
    // typed one.
    EXPECT_TRUE(event.xkey.send_event);
    EXPECT_EQ(event.xkey.keycode, XKeysymToKeycode(host.display(), XK_Escape));
    // Masked, because the state may also carry bits such as a lock key that happens to be on.
    EXPECT_EQ(event.xkey.state & ShiftMask, unsigned(ShiftMask));
}

TEST_F(X11Windows, EveryCursorAndACustomCursorAreSetWithoutErrors)
{
    system->lastError();
    for (int kind = -1; kind <= 12; ++kind)
        EXPECT_TRUE(window->setCursor(kind)) << kind;
    std::vector<uint8_t> arrow(16 * 16 * 4, 0);
    // A white diagonal on a transparent ground: pixel (k, k) starts at byte (16k + k) * 4, so k =
    // 1 gives 68. All four bytes are 255, so the channel order does not matter.
    for (int k = 0; k < 16; ++k)
        std::memset(&arrow[(size_t(k) * 16 + size_t(k)) * 4], 255, 4);
    EXPECT_TRUE(window->setCustomCursor(arrow.data(), 16, 16, 0, 0));
    EXPECT_TRUE(window->grabPointer());
    window->ungrabPointer();
    int x, y;
    uint32_t buttons;
    window->pointerState(x, y, buttons);  // a round trip, so that errors have arrived
    EXPECT_EQ(system->lastError(), 0u);
}

TEST_F(X11Windows, ImagesAndBitmapsShowInTheWindow)
{
    // The block's first row in memory is the image's bottom row: red, green under blue, white.
    Merra::CWin32Bitmap bitmap;
    ASSERT_TRUE(bitmap.create(2, 2));
    const uint8_t bytes[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::memcpy(bitmap.getPixels(), bytes, sizeof bytes);
    bitmap.blit(window.get(), nullptr, nullptr);
    // The 2 x 2 bitmap is stretched to 4 x 4 pixels, from 10 up to but not including 14.
    const Merra::CRect doubled(10, 10, 14, 14);
    bitmap.blit(window.get(), &doubled, nullptr);
    XSync(host.display(), False);
    struct Point {
        int x, y;
        std::vector<uint8_t> rgb;
    };
    // Stretched pixels are blended between source pixel centres. Column 11 has its centre 1.5 into
    // the rectangle, which is 1.5 / 2 - 0.5 = 0.25 in the source: a quarter from blue to white,
    // 0.25 * 255 = 64. Row 12 gives 2.5 / 2 - 0.5 = 0.75, so 191 of red and 64 of blue. Beyond the
    // outer centres the edge colour holds.
    const Point points[] = {
        {0, 0, {0, 0, 255}},      {1, 0, {255, 255, 255}}, {0, 1, {255, 0, 0}},  {1, 1, {0, 255, 0}},
        {10, 10, {0, 0, 255}},    {13, 13, {0, 255, 0}},   {11, 10, {64, 64, 255}},  // a quarter towards white
        {10, 12, {191, 0, 64}},   // red below blue, three quarters of the way
    };
    for (const Point& p : points) {
        SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
        const std::vector<uint8_t> rgb = host.pixel(child(), p.x, p.y);
        ASSERT_EQ(rgb.size(), 3u);
        // One step of tolerance covers the rounding of 63.75 and 191.25.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rgb[size_t(c)], p.rgb[size_t(c)], 1) << "channel " << c;
    }
    bitmap.release();
    // A place no earlier blit has touched, so black means the window's background is still there.
    const Merra::CRect elsewhere(50, 50, 52, 52);
    bitmap.blit(window.get(), &elsewhere, nullptr);
    XSync(host.display(), False);
    EXPECT_EQ(host.pixel(child(), 50, 50), (std::vector<uint8_t>{0, 0, 0})) << "nothing drawn after release";
}

// What the host does to its windows and ours reaches the viewable state through the events of
// our connection, at the next pump.
TEST_F(X11Windows, TheViewableStateFollowsTheHostsMapsUnmapsAndReparents)
{
    Display* hostDisplay = host.display();
    // The sync makes the server carry out the action before we pump; the result tells whether
    // isViewable() came to the wanted state.
    const auto after = [&](const std::function<void()>& hostAction, bool viewable) {
        hostAction();
        XSync(hostDisplay, False);
        return displaytest::pumpUntil(*system, [&] { return window->isViewable() == viewable; });
    };
    ASSERT_TRUE(window->isViewable());
    EXPECT_TRUE(after([&] { XUnmapWindow(hostDisplay, hostWindow); }, false)) << "the host's window unmapped";
    EXPECT_TRUE(after([&] { XMapWindow(hostDisplay, hostWindow); }, true)) << "and mapped again";
    EXPECT_TRUE(after([&] { XUnmapWindow(hostDisplay, child()); }, false)) << "our window unmapped by the host";
    EXPECT_TRUE(after([&] { XMapWindow(hostDisplay, child()); }, true)) << "and mapped again";

    // Moved into a holder that is not mapped yet: the new parents are watched too.
    XSetWindowAttributes attributes{};
    // Created but not mapped, so the child loses its viewable state when it moves in, although it
    // stays mapped itself.
    const Window holder = XCreateWindow(hostDisplay, hostWindow, 0, 0, 320, 220, 0, CopyFromParent, InputOutput,
                                        CopyFromParent, 0, &attributes);
    EXPECT_TRUE(after([&] { XReparentWindow(hostDisplay, child(), holder, 0, 0); }, false)) << "in the holder";
    EXPECT_TRUE(after([&] { XMapWindow(hostDisplay, holder); }, true)) << "the holder mapped";
    EXPECT_TRUE(after([&] { XUnmapWindow(hostDisplay, holder); }, false)) << "the holder unmapped";
    EXPECT_TRUE(after([&] { XMapWindow(hostDisplay, holder); }, true)) << "the holder mapped again";
    // Here the change happens two levels above the child, and neither the child nor its direct
    // parent is unmapped.
    EXPECT_TRUE(after([&] { XUnmapWindow(hostDisplay, hostWindow); }, false)) << "the holder's parent unmapped";
    XMapWindow(hostDisplay, hostWindow);
    // The child must leave the holder first, because XDestroyWindow destroys all subwindows with
    // it.
    XReparentWindow(hostDisplay, child(), hostWindow, 0, 0);
    XSync(hostDisplay, False);
    displaytest::pumpUntil(*system, [&] { return window->isViewable(); });
    XDestroyWindow(hostDisplay, holder);
    XSync(hostDisplay, False);
}

TEST_F(X11Windows, AnUnchangedViewableStateIsNotAskedOfTheServerAgain)
{
    Display* ours = static_cast<Display*>(system->display());
    // This first call comes before the counter is read, so a request it may need is not held
    // against the loop.
    ASSERT_TRUE(window->isViewable());
    // The serial number of the next request on our own connection; if it has not moved, nothing
    // was sent in between.
    const unsigned long before = XNextRequest(ours);
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_TRUE(window->isViewable());
        system->pump();
    }
    EXPECT_EQ(XNextRequest(ours), before) << "no request while nothing was mapped or unmapped";

    XUnmapWindow(host.display(), hostWindow);
    XSync(host.display(), False);
    ASSERT_TRUE(displaytest::pumpUntil(*system, [&] { return !window->isViewable(); }));
    EXPECT_GT(XNextRequest(ours), before) << "asked again after the unmap";
}

}  // namespace
