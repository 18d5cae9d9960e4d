// The frame's window on the fake window system: scripted input through the window procedure to
// the frame in GUI units, capture and focus, keys the views leave to the host's window, pointer
// state, cursors, invalidation rounding, the size walk over our own windows and the repaint timer.
#include "lib/Merra_CFrameWin32.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/CKeyCode.h"
#include "framework/ModuleEntry.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "lib/Merra_IOSOptionMenu.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/os/OsWindow.h"
#include "support/EditorFixtures.h"
#include "support/PlainWindow.h"
#include "support/ViewTreeFixtures.h"

using Merra::CButtonState;
using Merra::CFrame;
using Merra::CFrameWin32;
using Merra::CKeyCode;
using Merra::CPoint;
using Merra::CRect;
using viewtree::Log;

namespace {

// Logs every event it gets in its own coordinates and answers as told.
class LoggingView : public Merra::CView {
public:
    LoggingView(const CRect& size, Log* log) : CView(size), log_(log) {}

    Merra::CMouseEventResult onMouseDown(CPoint& p, const CButtonState& b) override
    {
        note("down", p, b);
        return downAnswer;
    }
    Merra::CMouseEventResult onMouseUp(CPoint& p, const CButtonState& b) override
    {
        note("up", p, b);
        return Merra::kMouseEventHandled;
    }
    Merra::CMouseEventResult onMouseMoved(CPoint& p, const CButtonState& b) override
    {
        note("moved", p, b);
        return Merra::kMouseEventHandled;
    }
    Merra::CMouseEventResult onMouseExited(CPoint& p, const CButtonState& b) override
    {
        note("exited", p, b);
        return Merra::kMouseEventHandled;
    }
    bool onWheel(const CPoint& p, float distance, const CButtonState& b) override
    {
        char line[96];
        std::snprintf(line, sizeof(line), "wheel (%g, %g) %g 0x%x", p.x, p.y, distance, unsigned(b));
        log_->push_back(line);
        return true;
    }
    int32_t onKeyDown(CKeyCode& key) override
    {
        log_->push_back("keyDown " + std::to_string(key.virtualKey) + " mod " + std::to_string(key.modifiers));
        return keyAnswer;
    }
    int32_t onKeyUp(CKeyCode& key) override
    {
        log_->push_back("keyUp " + std::to_string(key.virtualKey));
        return keyAnswer;
    }

    // Decides about the capture too: the window grabs the mouse after a handled down and leaves it
    // alone after a declined one.
    Merra::CMouseEventResult downAnswer = Merra::kMouseEventHandled;
    int32_t keyAnswer = -1;

private:
    void note(const char* what, const CPoint& p, CButtonState b)
    {
        char line[96];
        std::snprintf(line, sizeof(line), "%s (%g, %g) 0x%x", what, p.x, p.y, unsigned(b));
        log_->push_back(line);
    }
    Log* log_;
};

using gui::RawInput;

// Buttons are numbered as in X: 1 is left, 3 is right, and 4 and 5 are the two wheel directions.
// The state is what was held before the event, so a first press has no button in it. The time
// counts from the start of the play() call that sends the input.
RawInput press(unsigned button, int x, int y, uint32_t state = 0, uint64_t time = 0)
{
    RawInput input;
    input.type = RawInput::kButtonPress;
    input.button = button;
    input.x = x, input.y = y;
    input.state = state;
    input.timeMs = time;
    return input;
}

// The button being released still belongs in the state, as X reports it, although the frame is
// then told that it is up: a release with the left mask alone arrives as 0x0.
RawInput release(unsigned button, int x, int y, uint32_t state, uint64_t time = 0)
{
    RawInput input = press(button, x, y, state, time);
    input.type = RawInput::kButtonRelease;
    return input;
}

RawInput motion(int x, int y, uint32_t state = 0)
{
    RawInput input;
    input.type = RawInput::kMotion;
    input.x = x, input.y = y;
    input.state = state;
    return input;
}

RawInput keyPress(uint32_t keysym, uint32_t state = 0)
{
    RawInput input;
    input.type = RawInput::kKeyPress;
    input.keysym = keysym;
    input.state = state;
    return input;
}

// Frames made here get the window on the fake window system; the executable's headless
// default comes back afterwards.
class CFrameWin32Test : public testing::Test {
protected:
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        // The raw pointer is taken before the system is handed over, since the unique_ptr is empty
        // after the move. The factory has to be in place before a frame is made, because a frame
        // opens its window in its constructor.
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
    }
    void TearDown() override
    {
        // The frame goes first: its window lives on the fake system, and its view writes to log, a
        // member declared after frame and so destroyed before it. Leaving the frame to the
        // fixture's destructor would turn that order round. The factory is put back next, so that
        // later tests get headless windows again.
        frame.reset();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }

    // A frame of the editor's size in a host window, with one view over all of it.
    void openFrame(double zoom = 1.0)
    {
        // The zoom has to be set before the frame exists, because the window takes its size when
        // it opens: 300 by 200 GUI units at 1.5 become 450 by 300 pixels. The rectangles of frame
        // and view stay in GUI units whatever the zoom.
        editor.setZoomFactor(zoom);
        frame = std::make_unique<CFrame>(CRect(0, 0, 300, 200), &hostWindow, &editor);
        view = new LoggingView(CRect(0, 0, 300, 200), &log);
        frame->addView(view);
        ASSERT_NE(window(), nullptr);
        native = static_cast<gui::FakeWindow*>(os::nativeWindow(window()->getWindowHandle()));
        ASSERT_NE(native, nullptr);
        int l, t, r, b;
        // Throws away the damage and log lines that opening has left, so that a test sees the
        // effects of its own steps alone.
        native->takeDamage(l, t, r, b);
        log.clear();
    }
    CFrameWin32* window() const { return dynamic_cast<CFrameWin32*>(frame->getPlatformFrame()); }
    void play(const std::vector<RawInput>& inputs)
    {
        // Each call well after the last: clicks of different calls are never a double click.
        clock_ += 10000;
        // A copy, since the time is changed: times are given relative to the call, so a press at
        // 1000 in a test's first call is scripted at 11000. All inputs are queued before the one
        // pump(), and an empty list just pumps what is already waiting.
        for (RawInput input : inputs) {
            input.timeMs += clock_;
            fake->script(native->handle(), input);
        }
        fake->pump();
    }

    gui::FakeWindowSystem* fake = nullptr;
    int hostWindow = 0;  // stands for a host's window: not one of ours
    editortest::RecordingEditor editor{nullptr, 300, 200};
    std::unique_ptr<CFrame> frame;
    LoggingView* view = nullptr;
    gui::FakeWindow* native = nullptr;
    Log log;
    uint64_t clock_ = 0;
};

TEST_F(CFrameWin32Test, OpenMakesAVisibleChildOfTheHostWindowOfTheZoomedSizeAndCloseRemovesIt)
{
    openFrame(1.5);
    CFrameWin32* win = window();
    os::WindowInfo info;
    ASSERT_TRUE(os::getWindowInfo(win->getWindowHandle(), info));
    EXPECT_EQ(info.parent, &hostWindow);
    EXPECT_EQ(info.title, u"Window");
    EXPECT_TRUE(info.visible);
    EXPECT_EQ(info.width, 450);
    EXPECT_EQ(info.height, 300);
    EXPECT_EQ(native->width(), 450);
    const std::u16string name = win->getClassName();
    EXPECT_EQ(name.rfind(u"MerraGuiWin", 0), 0u);
    EXPECT_TRUE(os::isWindowClassRegistered(name.c_str(), Ostra::getModuleHandle()));
    EXPECT_EQ(CFrameWin32::getInstanceCount(), 1);
    CRect size;
    ASSERT_TRUE(win->getSize(size));
    EXPECT_EQ(editortest::text(size), "(0, 0, 450, 300)");

    // Both handles are copied while the window lives, because win and native must not be used once
    // the frame has closed it. The checks afterwards ask by handle instead.
    const os::WindowHandle handle = win->getWindowHandle();
    const uintptr_t nativeHandle = native->handle();
    frame->closePlatformFrame();
    EXPECT_FALSE(os::isWindow(handle));
    EXPECT_FALSE(os::isWindowClassRegistered(name.c_str(), Ostra::getModuleHandle()));
    EXPECT_EQ(CFrameWin32::getInstanceCount(), 0);
    EXPECT_EQ(fake->window(nativeHandle), nullptr);
}

TEST_F(CFrameWin32Test, WithoutAParentTheOpenFailsAndTheWindowAnswersNeutrally)
{
    frame = std::make_unique<CFrame>(CRect(0, 0, 100, 50), nullptr, &editor);
    CFrameWin32* win = window();
    ASSERT_NE(win, nullptr);
    // The frame still has its platform object; it is the window behind it that is missing. Asking
    // for pointer state then answers false, whereas the calls that would change the window answer
    // true although there is nothing to change.
    EXPECT_EQ(win->getWindowHandle(), nullptr);
    EXPECT_EQ(win->open(), 0);
    CPoint where(7, 7);
    EXPECT_FALSE(win->getCurrentMousePosition(where));
    CButtonState buttons = 0;
    EXPECT_FALSE(win->getCurrentMouseButtons(buttons));
    EXPECT_TRUE(win->invalidRect(CRect(0, 0, 10, 10)));
    EXPECT_TRUE(win->setCursor(2));
    EXPECT_TRUE(win->setSize(CRect(0, 0, 60, 40)));
    // The pop-up is made all the same; it has no window to belong to.
    Merra::IOSOptionMenu* menu = win->createOptionMenu(frame.get());
    ASSERT_NE(menu, nullptr);
    menu->forget();
    EXPECT_EQ(win->createTextEdit(frame.get(), nullptr), nullptr);
}

TEST_F(CFrameWin32Test, AtZoomOneAndAHalfClicksArriveInGuiUnitsAndInvalidationsRoundOutwards)
{
    openFrame(1.5);
    play({press(1, 150, 30), release(1, 150, 30, gui::kXButton1Mask)});
    EXPECT_EQ(log, (Log{"down (100, 20) 0x2", "up (100, 20) 0x0"}));

    // Left and top are rounded down, right and bottom up, so the damage does not fall short of the
    // GUI rectangle: 0.5 * 1.5 = 0.75 gives 0, and 10.2 * 1.5 = 15.3 gives 16. Whole results such
    // as 2 * 1.5 = 3 stay as they are.
    const struct {
        CRect gui;
        int left, top, right, bottom;
    } rects[] = {
        {CRect(0.5, 0.5, 10.2, 10.2), 0, 0, 16, 16},
        {CRect(10, 20, 30, 40), 15, 30, 45, 60},
        {CRect(1, 1, 2, 2), 1, 1, 3, 3},
    };
    for (const auto& r : rects) {
        SCOPED_TRACE(editortest::text(r.gui));
        ASSERT_TRUE(window()->invalidRect(r.gui));
        int l, t, rr, b;
        ASSERT_TRUE(native->takeDamage(l, t, rr, b));
        EXPECT_EQ(l, r.left);
        EXPECT_EQ(t, r.top);
        EXPECT_EQ(rr, r.right);
        EXPECT_EQ(b, r.bottom);
    }
}

TEST_F(CFrameWin32Test, EventsMakeTheFrameCallsAndKeepOrReleaseTheCapture)
{
    const uint32_t left = gui::kXButton1Mask, shift = gui::kXShiftMask;
    // Modifiers count for the capture: with shift down the release leaves 0x10 and the grab stays,
    // while 0x0 frees the mouse. The second press of a double click adds 0x400 to the button, so
    // 0x2 becomes 0x402. A wheel turn drops the held left button and keeps shift, hence 0x10.
    const struct {
        const char* name;
        std::vector<RawInput> inputs;
        Log calls;
        bool captured;  // after the last input
    } rows[] = {
        {"a click captures and its release frees",
         {press(1, 20, 30), release(1, 20, 30, left)},
         {"down (20, 30) 0x2", "up (20, 30) 0x0"},
         false},
        {"a double click: a button-down with 0x400, a button-up without it",
         {press(1, 20, 30, 0, 1000), release(1, 20, 30, left, 1050), press(1, 21, 30, 0, 1200),
          release(1, 21, 30, left, 1250)},
         {"down (20, 30) 0x2", "up (20, 30) 0x0", "down (21, 30) 0x402", "up (21, 30) 0x0"},
         false},
        {"releasing left with shift held keeps the capture",
         {press(1, 20, 30, shift), release(1, 20, 30, left | shift)},
         {"down (20, 30) 0x12", "up (20, 30) 0x10"},
         true},
        {"the right button with control",
         {press(3, 5, 6, gui::kXControlMask)},
         {"down (5, 6) 0x28"},
         true},
        {"wheels carry modifiers only",
         {press(4, 40, 50, left | shift), press(5, 40, 50, gui::kXMod1Mask)},
         {"wheel (40, 50) 1 0x10", "wheel (40, 50) -1 0x40"},
         false},
        {"moves carry what is held", {motion(7, 8, left)}, {"moved (7, 8) 0x2"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openFrame();
        // With the origin away from zero a missing conversion would show: the wheel rows still
        // expect the (40, 50) that was scripted, not a point shifted by (300, 200).
        native->setScreenOrigin(300, 200);  // wheels come in screen pixels
        play(row.inputs);
        EXPECT_EQ(log, row.calls);
        EXPECT_EQ(native->hasGrab(), row.captured);
        frame.reset();
    }
}

TEST_F(CFrameWin32Test, ADownNobodyTakesCapturesNothingAndTheFirstDownTakesTheFocus)
{
    openFrame();
    view->downAnswer = Merra::kMouseEventNotHandled;
    EXPECT_FALSE(native->focused());
    play({press(1, 20, 30)});
    // The focus comes with the click itself, taken or not, while the capture waits for the view's
    // answer.
    EXPECT_TRUE(native->focused());
    EXPECT_FALSE(native->hasGrab());
}

TEST_F(CFrameWin32Test, TheFramesRoutingRowsPassThroughTheWindowProcedure)
{
    // As the frame's own rows: the buttons the window sends and what the child sees.
    const struct {
        const char* name;
        uint32_t state;  // X modifiers held with a left press
        const char* seen;
    } rows[] = {
        {"left with control is the middle button alone", gui::kXControlMask, "down (20, 30) 0x4"},
        {"left, control and shift", gui::kXControlMask | gui::kXShiftMask, "down (20, 30) 0x4"},
        {"left", 0, "down (20, 30) 0x2"},
        {"left with shift", gui::kXShiftMask, "down (20, 30) 0x12"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openFrame();
        play({press(1, 20, 30, row.state)});
        EXPECT_EQ(log, (Log{row.seen}));
        frame.reset();
    }

    // A release outside the child that took the click: it hears of the exit first.
    openFrame();
    // True releases the view that openFrame() made, so the member view is stale until the next
    // line replaces it. The new child is smaller because a release at (70, 30) could not fall
    // outside one that fills the frame.
    frame->removeAll(true);
    view = new LoggingView(CRect(10, 10, 50, 50), &log);
    frame->addView(view);
    play({press(1, 20, 30), release(1, 70, 30, gui::kXButton1Mask)});
    EXPECT_EQ(log, (Log{"down (20, 30) 0x2", "exited (70, 30) 0x0", "up (70, 30) 0x0"}));
}

TEST_F(CFrameWin32Test, KeysReachTheViewsByFrameworkCodeAndUntakenOnesGoToTheHostUnchanged)
{
    // Two codes meet here: the views get the framework's code and the host gets the Windows
    // virtual key. Escape is 6 in the log but 0x1B when posted, and the letter is posted as 0x41
    // without a log line, although the view would have taken it. The modifiers add up to 1 + 8 + 2
    // = 11, which happens to equal the code of that row's key.
    const struct {
        const char* name;
        uint32_t keysym;
        uint32_t state;
        int32_t answer;
        Log calls;
        bool posted;
        uint8_t postedKey;
    } rows[] = {
        {"the 9 key gives 57", 0x39, 0, -1, {"keyDown 57 mod 0"}, true, 0x39},
        {"a handled key stays", 0x39, 0, 1, {"keyDown 57 mod 0"}, false, 0},
        {"a letter never reaches the views", 0x61, 0, 1, {}, true, 0x41},
        {"an unhandled escape", 0xff1b, 0, -1, {"keyDown 6 mod 0"}, true, 0x1B},
        {"modifiers: shift 1, control 8, alt 2", 0xff51, gui::kXShiftMask | gui::kXControlMask | gui::kXMod1Mask, 1,
         {"keyDown 11 mod 11"}, false, 0},
        {"F12", 0xffc9, 0, 1, {"keyDown 51 mod 0"}, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openFrame();
        view->keyAnswer = row.answer;
        const size_t before = fake->postedKeys().size();
        play({keyPress(row.keysym, row.state)});
        EXPECT_EQ(log, row.calls);
        ASSERT_EQ(fake->postedKeys().size() - before, row.posted ? 1u : 0u);
        if (row.posted) {
            EXPECT_EQ(fake->postedKeys().back().virtualKey, row.postedKey);
            EXPECT_EQ(fake->postedKeys().back().kind, gui::EventKind::kKeyDown);
        }
        frame.reset();
    }
}

TEST_F(CFrameWin32Test, TranslateVirtualKeyCoversTheTableAndNothingElse)
{
    // A code of 0 means that the key has no translation, and such a key is not offered to the
    // views. The ends of two ranges are checked: 0x60 and 0x69 give 24 and 33, 0x70 and 0x7B give
    // 40 and 51. 0x39 gives 57 while its neighbour 0x38 gives nothing.
    const struct {
        uint32_t virtualKey;
        uint8_t code;
    } rows[] = {
        {0x08, 1},  {0x09, 2},  {0x0C, 3},  {0x0D, 4},  {0x13, 5},  {0x1B, 6},  {0x20, 7},  {0x23, 9},
        {0x24, 10}, {0x25, 11}, {0x26, 12}, {0x27, 13}, {0x28, 14}, {0x21, 15}, {0x22, 16}, {0x29, 17},
        {0x2A, 18}, {0x2C, 20}, {0x2D, 21}, {0x2E, 22}, {0x2F, 23}, {0x60, 24}, {0x69, 33}, {0x6A, 34},
        {0x6B, 35}, {0x6C, 36}, {0x6D, 37}, {0x6E, 38}, {0x6F, 39}, {0x70, 40}, {0x7B, 51}, {0x90, 52},
        {0x91, 53}, {0x10, 54}, {0x11, 55}, {0x12, 56}, {0x39, 57}, {0x30, 0},  {0x38, 0},  {0x41, 0},
        {0x5A, 0},  {0x2B, 0},  {0x7C, 0},  {0x00, 0},  {0xFF, 0},  {0x0A, 0},  {0x1C, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CFrameWin32::translateVirtualKey(row.virtualKey), row.code) << std::hex << row.virtualKey;
    // No key makes 8 or 19.
    for (uint32_t key = 0; key < 256; ++key) {
        EXPECT_NE(CFrameWin32::translateVirtualKey(key), 8);
        EXPECT_NE(CFrameWin32::translateVirtualKey(key), 19);
    }
}

TEST_F(CFrameWin32Test, PointerStateComesInGuiUnitsAndSwappedButtonsCountThePhysicalLeftAsRight)
{
    openFrame(1.5);
    fake->setPointer(30, 45, gui::kXButton1Mask | gui::kXShiftMask);
    CPoint where;
    ASSERT_TRUE(window()->getCurrentMousePosition(where));
    EXPECT_EQ(where.x, 20);
    EXPECT_EQ(where.y, 30);
    CButtonState buttons = 0;
    ASSERT_TRUE(window()->getCurrentMouseButtons(buttons));
    EXPECT_EQ(buttons, Merra::kLButton | Merra::kShift);

    fake->setButtonsSwapped(true);
    ASSERT_TRUE(window()->getCurrentMouseButtons(buttons));
    EXPECT_EQ(buttons, Merra::kRButton | Merra::kShift);
    fake->setPointer(30, 45, gui::kXButton3Mask);
    ASSERT_TRUE(window()->getCurrentMouseButtons(buttons));
    EXPECT_EQ(buttons, Merra::kLButton);
    // The messages keep their own bits.
    play({press(1, 30, 45)});
    // This and the next check both say left, but by different ways: the message reports button 1
    // as pressed, the live state has button 3 held and swapped.
    EXPECT_EQ(log, (Log{"down (20, 30) 0x2"}));
    EXPECT_EQ(frame->getMouseButtons(), Merra::kLButton);  // the live state, swapped

    // A leave reports the live position and buttons.
    log.clear();
    RawInput leave;
    leave.type = RawInput::kLeave;
    // The leave carries no position of its own, so the exit gets its point from here: -15 / 1.5 =
    // -10 and 15 / 1.5 = 10. The move and the release before it keep the positions they are
    // scripted with, even though the pointer is already set elsewhere.
    fake->setPointer(-15, 15, 0);
    play({motion(30, 45, gui::kXButton1Mask), release(1, 30, 45, gui::kXButton1Mask), leave});
    EXPECT_EQ(log, (Log{"moved (20, 30) 0x2", "up (20, 30) 0x0", "exited (-10, 10) 0x0"}));
}

TEST_F(CFrameWin32Test, CursorKindsOutsideTheTableShowTheArrow)
{
    openFrame();
    // Kind 7 lies between kinds that have a cursor of their own, so a plain range check would not
    // be enough: 6, 8 and 9 show themselves, while 7, 12 and -3 fall back to 0.
    const struct {
        int32_t kind;
        int shown;
    } rows[] = {{2, 2}, {7, 0}, {9, 9}, {12, 0}, {1, 1}, {-3, 0}, {8, 8}, {0, 0}, {6, 6}};
    for (const auto& row : rows) {
        EXPECT_TRUE(window()->setCursor(row.kind));
        EXPECT_EQ(native->cursor(), row.shown) << row.kind;
    }
    frame->setCursor(3);  // through the frame
    EXPECT_EQ(native->cursor(), 3);
}

TEST_F(CFrameWin32Test, AFrameWithoutAnEditorGetsNoEvents)
{
    frame = std::make_unique<CFrame>(CRect(0, 0, 300, 200), &hostWindow);
    frame->addView(new LoggingView(CRect(0, 0, 300, 200), &log));
    native = static_cast<gui::FakeWindow*>(os::nativeWindow(window()->getWindowHandle()));
    ASSERT_NE(native, nullptr);
    play({press(1, 20, 30), keyPress(0xff1b)});
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(native->hasGrab());
    // Escape would go to the host if a view declined it, but without an editor the key is not even
    // passed on, so nothing is posted.
    EXPECT_TRUE(fake->postedKeys().empty());
}

// Our own windows as a host would nest them: a top window of a class, one between, and the frame.
struct Family {
    Family(const char16_t* topClass, int topWidth, int topHeight, int middleWidth, int middleHeight)
    {
        os::WindowClass c;
        c.className = topClass;
        os::registerWindowClass(c);
        c.className = u"HostFrame";
        os::registerWindowClass(c);
        top = os::createWindow(0, topClass, u"", 0, 0, 0, topWidth, topHeight, nullptr, nullptr);
        middle = os::createWindow(0, u"HostFrame", u"", os::kWindowStyleChild, 0, 0, middleWidth, middleHeight, top,
                                  nullptr);
        topName = topClass;
    }
    ~Family()
    {
        // Destroying the top takes the middle with it, as its child. The classes are unregistered
        // last, because a class cannot go while a window still uses it.
        os::destroyWindow(top);
        os::unregisterWindowClass(topName.c_str(), nullptr);
        os::unregisterWindowClass(u"HostFrame", nullptr);
    }
    static std::string size(os::WindowHandle window)
    {
        os::WindowInfo info;
        if (!os::getWindowInfo(window, info))
            return "gone";
        return std::to_string(info.width) + "x" + std::to_string(info.height);
    }
    os::WindowHandle top = nullptr, middle = nullptr;
    std::u16string topName;
};

TEST_F(CFrameWin32Test, TheSizeWalkResizesOurWindowsUpToItsStoppingRule)
{
    // The frame grows from 300x200 by 100 each way, and a middle window that is resized grows by
    // the same: 306x230 becomes 406x330. The 100-pixel limit is checked in each direction: 420 -
    // 300 = 120 or 320 - 200 = 120 leaves the middle untouched. In the last row the top ends at
    // 410x310, the middle's new size, and not at 420x320.
    const struct {
        const char* name;
        const char16_t* topClass;
        int topWidth, topHeight, middleWidth, middleHeight;
        const char* middleAfter;
        const char* topAfter;
    } rows[] = {
        {"a parent twice the dialog frame wider is the last", u"Desktop", 900, 900, 306, 230, "406x330", "900x900"},
        {"the walk stops below a parent named MDIClient", u"MDIClient", 900, 900, 310, 210, "410x310", "900x900"},
        {"in any letter case", u"mdiCLIENT", 900, 900, 320, 220, "420x320", "900x900"},
        {"more than 100 px wider: the parent stays", u"Desktop", 900, 900, 420, 210, "420x210", "900x900"},
        {"more than 100 px taller: the parent stays", u"Desktop", 900, 900, 310, 320, "310x320", "900x900"},
        {"a top-level ancestor is the last", u"Desktop", 320, 220, 310, 210, "410x310", "410x310"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Family family(row.topClass, row.topWidth, row.topHeight, row.middleWidth, row.middleHeight);
        frame = std::make_unique<CFrame>(CRect(0, 0, 300, 200), family.middle, &editor);
        ASSERT_NE(window()->getWindowHandle(), nullptr);
        EXPECT_EQ(Family::size(window()->getWindowHandle()), "300x200");
        ASSERT_TRUE(window()->setSize(CRect(0, 0, 400.7, 300.2)));
        EXPECT_EQ(Family::size(window()->getWindowHandle()), "400x300");
        EXPECT_EQ(Family::size(family.middle), row.middleAfter);
        EXPECT_EQ(Family::size(family.top), row.topAfter);
        // Has to come before the family goes out of scope, since its destructor destroys the
        // windows that the frame's window sits in.
        frame.reset();
    }
}

TEST_F(CFrameWin32Test, SetSizeTellsTheHostAndInvalidatesTheNewArea)
{
    openFrame();
    ASSERT_TRUE(window()->setSize(CRect(0, 0, 320, 240)));
    EXPECT_EQ(native->width(), 320);
    EXPECT_EQ(native->height(), 240);
    int l, t, r, b;
    ASSERT_TRUE(native->takeDamage(l, t, r, b));
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, 320);
    EXPECT_EQ(b, 240);
    // The editor's zoomed size comes back whole.
    ASSERT_TRUE(window()->updateSizeFromEditor());
    EXPECT_EQ(native->width(), 300);
    EXPECT_EQ(native->height(), 200);
}

TEST_F(CFrameWin32Test, TheFramesSizesInGuiUnitsReachTheWindowAndTheHostZoomed)
{
    openFrame(1.5);
    // 200 by 100 GUI units times 1.5 give 300 by 150 pixels. setViewSize() further on turns 100 by
    // 60 into 150 by 90 in the same way, while the view rectangle itself keeps the GUI units.
    ASSERT_TRUE(frame->setSize(200, 100));
    EXPECT_EQ(native->width(), 300);
    EXPECT_EQ(native->height(), 150);
    frame->setViewSize(CRect(0, 0, 100, 60));
    EXPECT_EQ(native->width(), 150);
    EXPECT_EQ(native->height(), 90);
    EXPECT_EQ(editortest::text(frame->getViewSize()), "(0, 0, 100, 60)");
}

// A window that runs the repaint timer as a software-painting window would.
class TimedWindow : public CFrameWin32 {
public:
    using CFrameWin32::CFrameWin32;
    using CFrameWin32::startRepaintTimer;
};

TEST_F(CFrameWin32Test, FrameRatesSetTheRepaintIntervalWithinTenToFiveHundredMs)
{
    openFrame();
    // A second window for the same frame, so that its timer can be run without touching the
    // frame's own window. Being a local, it is gone before TearDown() resets the frame it refers
    // to.
    TimedWindow timed(frame.get(), CRect(0, 0, 10, 10), &hostWindow);
    EXPECT_EQ(timed.getFrameRate(), 25);
    EXPECT_TRUE(timed.getPaintedFlag());
    timed.setFrameRate(1);
    EXPECT_EQ(timed.getFrameRate(), 1);
    EXPECT_EQ(timed.getRepaintInterval(), 0);  // no timer yet: the rate is only kept
    // Starts at 500 ms, so that no tick comes while the rates change.
    ASSERT_TRUE(timed.startRepaintTimer());
    EXPECT_EQ(timed.getRepaintInterval(), 500);
    // The interval is 1000 divided by the rate in whole milliseconds, held between 10 and 500: 3
    // gives 333, 1000 would give 1 and is raised to 10, and 1 would give 1000 and is lowered to
    // 500. Rates of 0 and below have no usable quotient and give 500 as well.
    const struct {
        int32_t rate;
        int32_t interval;
    } rows[] = {{50, 20}, {25, 40}, {1000, 10}, {3, 333}, {0, 500}, {-5, 500}, {1, 500}};
    for (const auto& row : rows) {
        timed.setFrameRate(row.rate);
        EXPECT_EQ(timed.getRepaintInterval(), row.interval) << row.rate;
    }
    timed.releaseRepaintTimer();
    EXPECT_EQ(timed.getRepaintInterval(), 0);
}

TEST_F(CFrameWin32Test, RepaintTicksAlternateBetweenIdleAfterAPaintAndInvalidatingTheWindow)
{
    openFrame(2.0);
    CFrameWin32* win = window();
    const int idlesBefore = editor.idles;
    EXPECT_TRUE(win->getPaintedFlag());
    // The flag chooses what the tick does, and this kind of tick clears it. A painted window lets
    // the editor idle and gets no damage, as the empty takeDamage() shows; the next tick finds the
    // flag clear and asks for a repaint without idling.
    win->onRepaintTimer();  // painted since the last tick: the editor idles
    EXPECT_EQ(editor.idles, idlesBefore + 1);
    EXPECT_FALSE(win->getPaintedFlag());
    int l, t, r, b;
    EXPECT_FALSE(native->takeDamage(l, t, r, b));
    win->onRepaintTimer();  // nothing painted: the whole window, zoomed
    ASSERT_TRUE(native->takeDamage(l, t, r, b));
    EXPECT_EQ(r, 1200);
    EXPECT_EQ(b, 800);
    EXPECT_EQ(editor.idles, idlesBefore + 1);
    // The paint that damage makes sets the flag again.
    native->invalidate(0, 0, 5, 5);
    play({});
    EXPECT_TRUE(win->getPaintedFlag());
}

}  // namespace
