// The window layer on the fake system: scripted input in X11 terms becomes the event records the
// framework's window procedure maps; damage merges into one paint per pump.
#include "platform/gui/window/FakeWindowSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "CORE/TraceLines.h"
#include "platform/gui/window/X11WindowSystem.h"

using namespace gui;

namespace {

// Each test gets its own fake system and one 300 by 200 child window whose handler copies incoming
// events into a vector. A test scripts raw X11-style input, invalidates areas or posts work, all
// of which only queue up; pump() then delivers them on the calling thread, and the test compares
// what the vector holds. Rows that share one window must clear the vector between them, or earlier
// events would be counted again.
class FakeWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = system.createChild(0x42, 300, 200);
        ASSERT_NE(window, nullptr);
        window->setEventHandler([this](const GuiEvent& event) { events.push_back(event); });
    }

    // Members are destroyed in reverse order, so the window goes before the system that created
    // it. Keep the system declared first.
    FakeWindowSystem system;
    std::unique_ptr<NativeWindow> window;
    std::vector<GuiEvent> events;
};

// The state is the X11 mask from just before the event, so a press does not include its own
// button: button 1 with state 0 is expected to come out as kButtonLeft.
RawInput press(uint32_t button, int x, int y, uint64_t time, uint32_t state = 0)
{
    RawInput input;
    input.type = RawInput::kButtonPress;
    input.button = button, input.x = x, input.y = y, input.timeMs = time, input.state = state;
    return input;
}

// Here the state has no default, because X11 still counts the released button as held. Releasing
// button 1 needs kXButton1Mask passed in, and the expected record then has no button left.
RawInput release(uint32_t button, int x, int y, uint64_t time, uint32_t state)
{
    RawInput input = press(button, x, y, time, state);
    input.type = RawInput::kButtonRelease;
    return input;
}

// Position and time keep RawInput's defaults, which is why the key rows below expect 0, 0 as their
// point.
RawInput key(uint32_t keysym, uint32_t state, bool down = true)
{
    RawInput input;
    input.type = down ? RawInput::kKeyPress : RawInput::kKeyRelease;
    input.keysym = keysym, input.state = state;
    return input;
}

TEST_F(FakeWindows, ScriptedInputBecomesEventRecords)
{
    // The buttons field mixes held buttons, modifiers and the double-click flag in one mask, so an
    // exact comparison also catches a flag that should not be there.
    struct Expected {
        EventKind kind;
        int x, y;
        uint32_t buttons;
        uint8_t virtualKey;
        int wheel;
    };
    struct Case {
        const char* name;
        std::vector<RawInput> input;
        std::vector<Expected> events;
    };
    const uint32_t alt = kXMod1Mask, shift = kXShiftMask, control = kXControlMask;
    // The click rows sit on the limits. A second press 4 px away after exactly 500 ms still pairs.
    // In the refusing row the second press is 5 px off, the third comes 601 - 100 = 501 ms after
    // the second, and the fourth uses another button. A double click also uses up the pair, so a
    // third quick press is a plain one again.
    const Case cases[] = {
        {"left click", {press(1, 150, 30, 1000), release(1, 150, 30, 1100, kXButton1Mask)},
         {{EventKind::kMouseDown, 150, 30, kButtonLeft, 0, 0}, {EventKind::kMouseUp, 150, 30, 0, 0, 0}}},
        {"middle and right with shift and control",
         {press(2, 1, 2, 0, shift), press(3, 1, 2, 10, shift | control | kXButton2Mask),
          release(3, 1, 2, 20, shift | control | kXButton2Mask | kXButton3Mask)},
         {{EventKind::kMouseDown, 1, 2, kButtonMiddle | kModifierShift, 0, 0},
          {EventKind::kMouseDown, 1, 2, kButtonMiddle | kButtonRight | kModifierShift | kModifierControl, 0, 0},
          {EventKind::kMouseUp, 1, 2, kButtonMiddle | kModifierShift | kModifierControl, 0, 0}}},
        {"fourth and fifth buttons", {press(8, 5, 5, 0), press(9, 5, 5, 1000)},
         {{EventKind::kMouseDown, 5, 5, kButtonFourth, 0, 0}, {EventKind::kMouseDown, 5, 5, kButtonFifth, 0, 0}}},
        {"double click within 500 ms and 4 px",
         {press(1, 100, 100, 0), release(1, 100, 100, 50, kXButton1Mask), press(1, 104, 96, 500),
          release(1, 104, 96, 550, kXButton1Mask)},
         {{EventKind::kMouseDown, 100, 100, kButtonLeft, 0, 0},
          {EventKind::kMouseUp, 100, 100, 0, 0, 0},
          {EventKind::kMouseDown, 104, 96, kButtonLeft | kDoubleClick, 0, 0},
          {EventKind::kMouseUp, 104, 96, 0, 0, 0}}},
        {"no double click 5 px away, too late, or with another button",
         {press(1, 100, 100, 0), press(1, 105, 100, 100), press(1, 105, 100, 601), press(3, 105, 100, 700)},
         {{EventKind::kMouseDown, 100, 100, kButtonLeft, 0, 0},
          {EventKind::kMouseDown, 105, 100, kButtonLeft, 0, 0},
          {EventKind::kMouseDown, 105, 100, kButtonLeft, 0, 0},
          {EventKind::kMouseDown, 105, 100, kButtonRight, 0, 0}}},
        {"a third click starts over", {press(1, 7, 7, 0), press(1, 7, 7, 100), press(1, 7, 7, 200)},
         {{EventKind::kMouseDown, 7, 7, kButtonLeft, 0, 0},
          {EventKind::kMouseDown, 7, 7, kButtonLeft | kDoubleClick, 0, 0},
          {EventKind::kMouseDown, 7, 7, kButtonLeft, 0, 0}}},
        {"wheel carries only modifiers",
         {press(4, 10, 20, 0, control | kXButton1Mask), release(4, 10, 20, 1, control), press(5, 10, 20, 2)},
         {{EventKind::kWheel, 10, 20, kModifierControl, 0, 120}, {EventKind::kWheel, 10, 20, 0, 0, -120}}},
        {"move and leave", {RawInput{RawInput::kMotion, 3, 4, kXButton1Mask, 0, 0, 0}, RawInput{RawInput::kLeave, -1, 4, 0, 0, 0, 0}},
         {{EventKind::kMouseMove, 3, 4, kButtonLeft, 0, 0}, {EventKind::kMouseLeave, -1, 4, 0, 0, 0}}},
        {"keys with modifiers",
         {key(0xff1b, shift), key(0x61, control), key(0x39, alt), key(0xffbe, shift | control | alt),
          key(0xffbe, 0, false)},
         {{EventKind::kKeyDown, 0, 0, kModifierShift, 0x1B, 0},
          {EventKind::kKeyDown, 0, 0, kModifierControl, 0x41, 0},
          {EventKind::kKeyDown, 0, 0, kModifierAlt, 0x39, 0},
          {EventKind::kKeyDown, 0, 0, kModifierShift | kModifierControl | kModifierAlt, 0x70, 0},
          {EventKind::kKeyUp, 0, 0, 0, 0x70, 0}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Without this, the records of the previous row would be compared with this row's.
        events.clear();
        // A long pause between cases so that no click pairs up with the previous case's.
        for (RawInput input : row.input) {
            // The row's index comes from its address in the array, so the first row is shifted by
            // 100000 ms and the second by 200000. The loop variable is a copy because the table is
            // const.
            input.timeMs += 100000 * uint64_t(&row - cases + 1);
            system.script(window->handle(), input);
        }
        system.pump();
        // The count is fatal because the loop indexes both lists. It also shows that a wheel
        // button's release yields nothing: three inputs in that row, two records.
        ASSERT_EQ(events.size(), row.events.size());
        for (size_t k = 0; k < events.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(events[k].kind, row.events[k].kind);
            EXPECT_EQ(events[k].x, row.events[k].x);
            EXPECT_EQ(events[k].y, row.events[k].y);
            EXPECT_EQ(events[k].buttons, row.events[k].buttons);
            EXPECT_EQ(events[k].virtualKey, row.events[k].virtualKey);
            EXPECT_EQ(events[k].wheel, row.events[k].wheel);
        }
    }
}

TEST_F(FakeWindows, SwappedButtonsReportThePhysicalLeftAsRight)
{
    system.setPointer(12, 34, kXButton1Mask | kXShiftMask);
    int x = 0, y = 0;
    uint32_t buttons = 0;
    ASSERT_TRUE(window->pointerState(x, y, buttons));
    EXPECT_EQ(buttons, kButtonLeft | kModifierShift);
    // The swap changes only what pointerState reports: the same held button 1 turns from left to
    // right, while position and shift stay as they were.
    system.setButtonsSwapped(true);
    EXPECT_TRUE(window->buttonsSwapped());
    ASSERT_TRUE(window->pointerState(x, y, buttons));
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    EXPECT_EQ(buttons, kButtonRight | kModifierShift);
    // Events carry the buttons as they come, unswapped.
    system.script(window->handle(), press(1, 0, 0, 0));
    system.pump();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].buttons, kButtonLeft);
}

TEST(KeyMap, KeysymsToWindowsVirtualKeys)
{
    struct Case {
        uint32_t keysym;
        uint8_t key;
    };
    // The last row, 0xe9, has no virtual key and must give 0.
    const Case cases[] = {
        {0xff08, 0x08}, {0xff09, 0x09}, {0xff0d, 0x0D}, {0xff1b, 0x1B}, {0x20, 0x20},   {0xff55, 0x21},
        {0xff56, 0x22}, {0xff57, 0x23}, {0xff50, 0x24}, {0xff51, 0x25}, {0xff54, 0x28}, {0xff61, 0x2C},
        {0xff63, 0x2D}, {0xffff, 0x2E}, {0x30, 0x30},   {0x39, 0x39},   {0x41, 0x41},   {0x7a, 0x5A},
        {0xffb0, 0x60}, {0xffb9, 0x69}, {0xffaa, 0x6A}, {0xffaf, 0x6F}, {0xffbe, 0x70}, {0xffc9, 0x7B},
        {0xffe1, 0x10}, {0xffe4, 0x11}, {0xffe9, 0x12}, {0xff7f, 0x90}, {0xff14, 0x91}, {0xe9, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.keysym);
        EXPECT_EQ(virtualKeyOfKeysym(row.keysym), row.key);
        // The way back is checked through the virtual key and not the keysym, since several
        // keysyms can share a key: 0x61 and 0x41 both give 0x41. A result of 0 names no key, so
        // that row is left out.
        if (row.key) {
            EXPECT_EQ(virtualKeyOfKeysym(keysymOfVirtualKey(row.key)), row.key) << "the way back";
        }
    }
}

TEST_F(FakeWindows, DamageMergesIntoOnePaintPerPump)
{
    // The paint covers the bounding box of both areas: left min(10, 5) = 5, top min(10, 30) = 10,
    // right max(20, 8) = 20, bottom max(20, 40) = 40. Had the empty third area counted, left and
    // top would both be 3.
    window->invalidate(10, 10, 20, 20);
    window->invalidate(5, 30, 8, 40);
    window->invalidate(3, 3, 3, 9);  // empty: nothing
    system.pump();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::kPaint);
    EXPECT_EQ(events[0].left, 5);
    EXPECT_EQ(events[0].top, 10);
    EXPECT_EQ(events[0].right, 20);
    EXPECT_EQ(events[0].bottom, 40);
    events.clear();
    // The first pump used up the damage, so a second one has nothing to paint.
    system.pump();
    EXPECT_TRUE(events.empty()) << "no damage, no paint";
}

TEST_F(FakeWindows, PostedWorkRunsOnThePumpAndWakesTheLoop)
{
    const long wakes = system.wakes();
    int ran = 0;
    // The closure holds a reference to a local, so it has to run before the test returns; the pump
    // below sees to that.
    system.post([&] { ++ran; });
    EXPECT_GT(system.wakes(), wakes);
    EXPECT_EQ(ran, 0);
    system.pump();
    EXPECT_EQ(ran, 1);
    // Posted work is taken off the queue when it runs, so another pump does not repeat it.
    system.pump();
    EXPECT_EQ(ran, 1);
}

// Xlib's connection serves one thread: the first that pumps. A pump from another thread does
// nothing native, says so in the log, and leaves input and posted work to the first, where
// the windows keep working; a host's idle on the other thread only wakes the first one's loop.
TEST_F(FakeWindows, APumpFromASecondThreadIsRefusedLoggedAndTheFirstKeepsWorking)
{
    // This pump makes the test's thread the GUI thread. Without it the second thread would be the
    // first to pump and would be served.
    system.pump();
    // Lines traced so far are written out before the capture starts, so the log searched below
    // holds only what follows.
    Core::Trace::flush();
    events.clear();
    system.script(window->handle(), press(1, 10, 20, 1));
    int ran = 0;
    system.post([&] { ++ran; });
    // Read after post(), which wakes the loop itself; otherwise the check on the idle's wake would
    // pass without it.
    const long wakes = system.wakes();

    testing::internal::CaptureStderr();
    // Starting at -1 shows that the zeros below were returned by the calls.
    int pumped = -1, waited = -1, idled = -1;
    std::thread second([&] {
        pumped = system.pump();
        waited = system.pumpWaiting(0);
        idled = system.idleFromHost();
    });
    // The join comes before the results are read, and the flush before the capture ends, so that
    // the refusal has reached stderr by then.
    second.join();
    Core::Trace::flush();
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(pumped, 0);
    EXPECT_EQ(waited, 0);
    EXPECT_EQ(idled, 0);
    EXPECT_EQ(system.refusedPumps(), 2) << "the two pumps; the idle only hands over";
    EXPECT_GT(system.wakes(), wakes) << "the idle woke the GUI thread's loop";
    EXPECT_EQ(system.offThreadCalls(), 0) << "no native call off the GUI thread";
    EXPECT_NE(log.find("pump from a second thread was refused"), std::string::npos) << log;
    EXPECT_TRUE(events.empty()) << "the input waits for the GUI thread";
    EXPECT_EQ(ran, 0);

    // The same queued press and posted work are still there and now arrive, which shows that the
    // refused pumps dropped nothing.
    EXPECT_GT(system.idleFromHost(), 0) << "on the GUI thread the idle pumps";
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().kind, EventKind::kMouseDown);
    EXPECT_EQ(ran, 1);
}

TEST_F(FakeWindows, RecordsCursorsGrabsKeysAndImages)
{
    FakeWindow& fake = *system.window(window->handle());
    // Kinds 7, 12 and -1 are accepted too, but the window then shows cursor 0.
    for (const auto& [kind, shown] : std::vector<std::pair<int, int>>{{1, 1}, {9, 9}, {7, 0}, {12, 0}, {-1, 0}}) {
        EXPECT_TRUE(window->setCursor(kind));
        EXPECT_EQ(fake.cursor(), shown) << kind;
    }
    const uint8_t pixels[4 * 4] = {};
    EXPECT_TRUE(window->setCustomCursor(pixels, 2, 2, 0, 0));
    // A custom cursor is recorded as -1, apart from the numbered kinds.
    EXPECT_EQ(fake.cursor(), -1);
    EXPECT_TRUE(window->grabPointer());
    EXPECT_TRUE(window->hasGrab());
    window->ungrabPointer();
    EXPECT_FALSE(window->hasGrab());
    GuiEvent escape;
    escape.kind = EventKind::kKeyDown;
    escape.virtualKey = 0x1B;
    // The key is recorded by the system as posted to the top level, not delivered to this window's
    // handler.
    EXPECT_TRUE(window->postKeyToTopLevel(escape));
    ASSERT_EQ(system.postedKeys().size(), 1u);
    EXPECT_EQ(system.postedKeys()[0].virtualKey, 0x1B);
    const uint8_t rgba[2 * 4 * 2] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Two pixels of four bytes make a row of 8, which is the smallest stride accepted. Byte 12 is
    // then the first byte of the lower right pixel, holding 13.
    EXPECT_TRUE(window->putImage(4, 5, 2, 2, rgba, 8));
    ASSERT_EQ(fake.images().size(), 1u);
    EXPECT_EQ(fake.images()[0].x, 4);
    EXPECT_EQ(fake.images()[0].rgba[12], 13);
    EXPECT_FALSE(window->putImage(0, 0, 2, 2, rgba, 4)) << "a stride shorter than a row";
    EXPECT_EQ(system.offThreadCalls(), 0);
}

}  // namespace
