// Message boxes on a real display: the native box asked for through the os layer on the GUI
// thread and from a worker thread, its screenshot with the buttons at their laid-out places,
// XTest Return and Escape; and the in-editor message box answering an XTest click on CANCEL.
// Keys and screenshots run on a driver thread with the host's connection while this thread
// sits in the box's loop.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "DisplayTestSupport.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32.h"
#include "platform/gui/dialogs/NativeMessageBox.h"
#include "platform/gui/window/X11WindowSystem.h"
#include "platform/os/OsWindow.h"
#include "support/EditorFixtures.h"
#include "support/PlainWindow.h"

namespace {

using displaytest::waitFor;

class NativeMessageBoxDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        QV_REQUIRE_DISPLAY(host);
        ASSERT_STREQ(gui::activeWindowSystem().name(), "x11");
        // Other tests install responders of their own; on a display the native one is the rule.
        gui::installNativeMessageBoxes(gui::activeWindowSystem());
        // This thread pumps: it is the GUI thread the boxes run on.
        gui::activeWindowSystem().pump();
        gui::WindowMessageBox::setObserver([this](const gui::WindowMessageBox::Shown& shown) {
            std::lock_guard<std::mutex> lock(mutex);
            if (shown.open) {
                opened = shown;
                shownOn = std::this_thread::get_id();
            }
            open = shown.open;
        });
    }
    void TearDown() override { gui::WindowMessageBox::setObserver(nullptr); }

    bool isOpen()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return open;
    }
    // Waits for the box, runs the driver, and unsticks the box should it stay open.
    void drive(const std::function<void()>& driver)
    {
        if (!waitFor([this] { return isOpen(); })) {
            ADD_FAILURE() << "no box opened";
            return;
        }
        driver();
        if (!waitFor([this] { return !isOpen(); })) {
            ADD_FAILURE() << "the box stayed open";
            std::lock_guard<std::mutex> lock(mutex);
            const gui::MessageBoxButtonBox& last = opened.layout.buttons.back();
            host.movePointer(Window(opened.handle), last.left + 4, last.top + 4);
            host.click(1);
        }
    }
    void press(unsigned long keysym)
    {
        host.key(keysym, true);
        host.key(keysym, false);
    }

    displaytest::HostDisplay host;
    std::mutex mutex;
    gui::WindowMessageBox::Shown opened{};
    std::thread::id shownOn;
    bool open = false;
};

os::MessageBoxRequest request(uint32_t style)
{
    return os::MessageBoxRequest{nullptr, u"The first line\nand the second", u"Quorvel", style};
}

TEST_F(NativeMessageBoxDisplay, ReturnAnswersOkAndTheScreenshotShowsTheButtonsWhereLaidOut)
{
    testsupport::RgbaImage shot;
    std::thread driver([&] {
        drive([&] {
            {
                std::lock_guard<std::mutex> lock(mutex);
                shot = host.screenshot(Window(opened.handle));
            }
            press(XK_Return);
        });
    });
    const int32_t answer = os::showMessageBox(request(os::kMessageBoxOkCancel));
    driver.join();
    EXPECT_EQ(answer, os::kAnswerOk);

    const gui::MessageBoxLayout& layout = opened.layout;
    ASSERT_EQ(layout.buttons.size(), 2u);
    ASSERT_EQ(shot.width, layout.width);
    ASSERT_EQ(shot.height, layout.height);
    const auto at = [&](int x, int y) { return shot.at(x, y); };
    const gui::MessageBoxButtonBox& ok = layout.buttons[0];
    const gui::MessageBoxButtonBox& cancel = layout.buttons[1];
    EXPECT_EQ(at(ok.left, (ok.top + ok.bottom) / 2)[2], 215) << "the default button's frame";
    EXPECT_EQ(at(cancel.left, (cancel.top + cancel.bottom) / 2)[0], 120);
    EXPECT_EQ(at(cancel.left + 4, cancel.top + 4)[0], 225);
    EXPECT_EQ(at(cancel.left - 3, cancel.top + 4)[0], 240);
    // Ink of the two text lines at the left margin.
    int inkRows = 0;
    bool inRow = false;
    for (int y = layout.textTop; y < ok.top - 4; ++y) {
        bool ink = false;
        for (int x = 16; x < 60 && !ink; ++x)
            ink = at(x, y)[0] < 100;
        inkRows += ink && !inRow;
        inRow = ink;
    }
    EXPECT_EQ(inkRows, 2);
}

TEST_F(NativeMessageBoxDisplay, EscapeAnswersNoAndARequestFromAWorkerIsShownOnThisThread)
{
    std::atomic<int32_t> answer{0};
    std::thread worker([&] { answer = os::showMessageBox(request(os::kMessageBoxYesNo)); });
    std::thread driver([&] { drive([&] { press(XK_Escape); }); });
    EXPECT_TRUE(displaytest::pumpUntil(gui::activeWindowSystem(), [&] { return answer.load() != 0; }, 8000));
    driver.join();
    worker.join();
    EXPECT_EQ(answer.load(), os::kAnswerNo);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(shownOn, std::this_thread::get_id());
}

struct Reported {
    int calls = 0;
    int32_t value = -1, button = -1;
};

void report(int32_t value, int32_t button, void* userData)
{
    auto* out = static_cast<Reported*>(userData);
    ++out->calls;
    out->value = value;
    out->button = button;
}

TEST(CBasicMessageBoxDisplay, AnXTestClickOnCancelClosesTheBoxAndReportsIt)
{
    displaytest::HostDisplay host;
    QV_REQUIRE_DISPLAY(host);
    Merra::installPlatformFrameFactory(&guitest::plainWindow);
    const Window hostWindow = host.createTopLevel(60, 60, 640, 340);
    editortest::RecordingEditor editor{nullptr, 600, 300};
    auto frame = std::make_unique<Merra::CFrame>(Merra::CRect(0, 0, 600, 300), reinterpret_cast<void*>(hostWindow),
                                                 &editor);
    os::WindowInfo info;
    ASSERT_TRUE(os::getWindowInfo(frame->getPlatformFrame()->getWindowHandle(), info));
    const Window frameWindow = Window(info.nativeId);
    Reported reported;
    // The window (50, 50, 550, 250): CANCEL at (125, 200, 275, 220).
    auto* box = new Merra::CBasicMessageBox(frame.get(), "OK|CANCEL", "Question", "Sure?", &report, 5, &reported);
    box->remember();
    displaytest::pumpUntil(gui::activeWindowSystem(), [] { return false; }, 100);
    host.movePointer(frameWindow, 200, 210);
    host.click(1);
    EXPECT_TRUE(displaytest::pumpUntil(gui::activeWindowSystem(), [&] { return reported.calls > 0; }));
    EXPECT_EQ(reported.button, 1);
    EXPECT_EQ(reported.value, 5);
    EXPECT_TRUE(box->isClosed());
    box->forget();
    frame.reset();
    Merra::installPlatformFrameFactory(nullptr);
}

}  // namespace
