// A scroll view in a frame window on the fake window system: a held press on the track pages
// again on the stepped GUI timer, and the wheel over the view scrolls it.
#include "lib/Merra_CScrollView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/os/OsWindow.h"
#include "support/EditorFixtures.h"
#include "support/TimerStepper.h"

using Merra::CRect;
using gui::RawInput;

namespace {

RawInput button(RawInput::Type type, unsigned which, int x, int y, uint32_t state, uint64_t time)
{
    RawInput input;
    input.type = type;
    input.button = which;
    input.x = x, input.y = y;
    input.state = state;
    input.timeMs = time;
    return input;
}

// Notes whether another thread could take the frame lock while it handled a click or a wheel.
class LockProbe : public Merra::CView {
public:
    explicit LockProbe(const CRect& size) : CView(size) {}
    Merra::CMouseEventResult onMouseDown(Merra::CPoint&, const Merra::CButtonState&) override
    {
        downFoundItFree = freeElsewhere();
        return Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    bool onWheel(const Merra::CPoint&, float, const Merra::CButtonState&) override
    {
        wheelFoundItFree = freeElsewhere();
        return true;
    }
    bool downFoundItFree = true;
    bool wheelFoundItFree = true;

private:
    bool freeElsewhere()
    {
        bool taken = false;
        std::thread([&] {
            taken = getFrame()->tryLock();
            if (taken)
                getFrame()->unlock();
        }).join();
        return taken;
    }
};

class CScrollViewInputTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(nullptr);
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 300, 200), &hostWindow, &editor);
        // 91 x 199 of view over 1000 of content, its vertical bar over x 92..100.
        view = new Merra::CScrollView(CRect(0, 0, 100, 200), CRect(0, 0, 91, 1000), frame.get(), 12, 8);
        frame->addView(view);
        auto* win = dynamic_cast<Merra::CFrameWin32*>(frame->getPlatformFrame());
        ASSERT_NE(win, nullptr);
        native = static_cast<gui::FakeWindow*>(os::nativeWindow(win->getWindowHandle()));
        ASSERT_NE(native, nullptr);
    }
    void TearDown() override
    {
        frame.reset();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }
    void play(const RawInput& input)
    {
        RawInput timed = input;
        timed.timeMs += (clock_ += 10000);
        fake->script(native->handle(), timed);
        fake->pump();
    }

    testsupport::TimerStepper stepper;
    gui::FakeWindowSystem* fake = nullptr;
    int hostWindow = 0;
    editortest::RecordingEditor editor{nullptr, 300, 200};
    std::unique_ptr<Merra::CFrame> frame;
    Merra::CScrollView* view = nullptr;
    gui::FakeWindow* native = nullptr;
    uint64_t clock_ = 0;
};

TEST_F(CScrollViewInputTest, AHeldTrackPressRepeatsOnTheTimerAndTheReleaseEndsIt)
{
    Merra::CScrollViewScrollbar* bar = view->getVerticalScrollbar();
    const float page = float(bar->getScrollerLength() / bar->getScrollerArea().getHeight());
    play(button(RawInput::kButtonPress, 1, 96, 150, 0, 0));
    EXPECT_FLOAT_EQ(bar->getValue(), page);
    EXPECT_TRUE(bar->isStepping());
    EXPECT_EQ(view->getScrollContainer()->targetOffset.y, std::trunc(page * 801));

    // The repeats run on the timer thread, taking the frame lock that input leaves free.
    stepper.passes(16);
    EXPECT_FLOAT_EQ(bar->getValue(), 2 * page);
    stepper.passes(6);
    EXPECT_FLOAT_EQ(bar->getValue(), 3 * page);
    EXPECT_EQ(view->getScrollContainer()->targetOffset.y, std::trunc(3 * page * 801));

    play(button(RawInput::kButtonRelease, 1, 96, 150, gui::kXButton1Mask, 0));
    EXPECT_FALSE(bar->isStepping());
    stepper.passes(12);
    EXPECT_FLOAT_EQ(bar->getValue(), 3 * page);
}

TEST_F(CScrollViewInputTest, TheWheelOverTheContentScrollsTheView)
{
    native->setScreenOrigin(300, 200);  // wheels travel in screen pixels and come back
    // Button 5 is a turn towards the user: down the content.
    play(button(RawInput::kButtonPress, 5, 40, 100, 0, 0));
    Merra::CScrollViewScrollbar* bar = view->getVerticalScrollbar();
    const float step = 14.0f / 1000.0f * 0.2f;
    EXPECT_FLOAT_EQ(bar->getValue(), step);
    EXPECT_EQ(view->getScrollContainer()->targetOffset.y, std::trunc(step * 801));
    play(button(RawInput::kButtonPress, 4, 40, 100, 0, 0));
    EXPECT_FLOAT_EQ(bar->getValue(), 0.0f);
}

TEST_F(CScrollViewInputTest, ARepeatThatFindsTheFrameBusyComesBackAtTheNextPass)
{
    Merra::CScrollViewScrollbar* bar = view->getVerticalScrollbar();
    const float page = float(bar->getScrollerLength() / bar->getScrollerArea().getHeight());
    play(button(RawInput::kButtonPress, 1, 96, 150, 0, 0));
    ASSERT_FLOAT_EQ(bar->getValue(), page);

    // A paint or an event holds the frame: the step waits for it, one pass at a time.
    frame->lock();
    stepper.passes(16);
    EXPECT_FLOAT_EQ(bar->getValue(), page);
    ASSERT_EQ(Merra::getTimerEntries().size(), 1u);
    EXPECT_EQ(Merra::getTimerEntries()[0].interval, Merra::getTimerTick());
    stepper.passes(3);
    EXPECT_FLOAT_EQ(bar->getValue(), page);
    frame->unlock();
    stepper.pass();
    EXPECT_FLOAT_EQ(bar->getValue(), 2 * page);
    EXPECT_EQ(Merra::getTimerEntries()[0].interval, 100);
    play(button(RawInput::kButtonRelease, 1, 96, 150, gui::kXButton1Mask, 0));
}

TEST_F(CScrollViewInputTest, InputReachesTheViewsUnderTheFrameLock)
{
    auto* probe = new LockProbe(CRect(200, 0, 300, 100));
    frame->addView(probe);
    play(button(RawInput::kButtonPress, 1, 250, 50, 0, 0));
    EXPECT_FALSE(probe->downFoundItFree);
    play(button(RawInput::kButtonPress, 4, 250, 50, 0, 0));
    EXPECT_FALSE(probe->wheelFoundItFree);
    // Between events the lock is free again.
    bool taken = false;
    std::thread([&] {
        taken = frame->tryLock();
        if (taken)
            frame->unlock();
    }).join();
    EXPECT_TRUE(taken);
}

}  // namespace
