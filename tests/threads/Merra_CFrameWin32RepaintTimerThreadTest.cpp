// The frame window's repaint timer on its own thread: ticks alternate between the editor's idle
// and invalidating the window while the GUI thread paints, and a release waits for the thread.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "support/EditorFixtures.h"

namespace {

class TimedWindow : public Merra::CFrameWin32 {
public:
    using CFrameWin32::CFrameWin32;
    using CFrameWin32::startRepaintTimer;
};

}  // namespace

TEST(CFrameWin32RepaintTimer, TicksIdleAfterPaintsAndInvalidateOtherwiseUntilReleased)
{
    gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>());
    Merra::installPlatformFrameFactory(nullptr);
    {
        int hostWindow = 0;
        editortest::RecordingEditor editor{nullptr, 120, 80};
        Merra::CFrame frame(Merra::CRect(0, 0, 120, 80), &hostWindow, &editor);
        TimedWindow timed(&frame, Merra::CRect(0, 0, 120, 80), &hostWindow);
        ASSERT_EQ(timed.open(), 1);
        gui::NativeWindow* native = os::nativeWindow(timed.getWindowHandle());
        ASSERT_NE(native, nullptr);
        timed.setFrameRate(100);
        ASSERT_TRUE(timed.startRepaintTimer());
        EXPECT_EQ(timed.getRepaintInterval(), 10);

        // Each damage the timer makes is painted here, which sets the flag for the next tick.
        int paints = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (paints < 3 && std::chrono::steady_clock::now() < deadline) {
            int l, t, r, b;
            if (native->takeDamage(l, t, r, b)) {
                EXPECT_EQ(r, 120);
                EXPECT_EQ(b, 80);
                timed.paint(timed.getWindowHandle());
                ++paints;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        timed.releaseRepaintTimer();
        EXPECT_EQ(paints, 3);
        // The first tick idles (the window starts painted), and so does the tick after each paint.
        EXPECT_GE(editor.idles, 3);
        EXPECT_EQ(timed.getRepaintInterval(), 0);
        timed.close();
    }
    Merra::installPlatformFrameFactory(nullptr);
    gui::installWindowSystem(nullptr);
}
