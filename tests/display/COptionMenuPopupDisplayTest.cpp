// The option menu's pop-up on a real display: an editor frame at zoom 1.5 in a host's window, a
// menu [A, S1[x, y], B, S2[z]] opened by an XTest click; the pop-up's place and pixels, the
// hover into the sub-menu and the click on y, Escape and a click outside, the grabs afterwards,
// and the editor window's paints while the pop-up is open. Input runs on a driver thread with
// the host's own connection while this thread sits in the pop-up's loop.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Controls/Merra_COptionMenu.h"
#include "DisplayTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/popup/PopupLayout.h"
#include "platform/gui/popup/WindowPopup.h"
#include "platform/gui/window/NativeWindow.h"
#include "platform/gui/window/X11WindowSystem.h"
#include "platform/os/OsWindow.h"
#include "support/EditorFixtures.h"
#include "support/OptionMenuFixtures.h"
#include "support/PlainWindow.h"
#include "support/ViewTreeFixtures.h"

namespace {

const Merra::CRect kPopupMenuRect(20, 30, 120, 50);
constexpr double kZoom = 1.5;

using displaytest::waitFor;

class COptionMenuPopupDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        QV_REQUIRE_DISPLAY(host);
        ASSERT_STREQ(gui::activeWindowSystem().name(), "x11");
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        hostWindow = host.createTopLevel(100, 80, 500, 360);
        editor.setZoomFactor(kZoom);
        frame = std::make_unique<Merra::CFrame>(Merra::CRect(0, 0, 300, 200), reinterpret_cast<void*>(hostWindow),
                                                &editor);
        menu = new Merra::COptionMenu(kPopupMenuRect, frame.get(), &listener, 1, nullptr, nullptr, 0);
        menutest::fillTree(*menu, frame.get());
        frame->addView(menu);
        const os::WindowHandle handle = frame->getPlatformFrame()->getWindowHandle();
        native = os::nativeWindow(handle);
        ASSERT_NE(native, nullptr);
        os::WindowInfo info;
        ASSERT_TRUE(os::getWindowInfo(handle, info));
        frameWindow = Window(info.nativeId);
        // The editor window's paints are counted on their way to the frame's window procedure.
        native->setEventHandler([this, handle](const gui::GuiEvent& event) {
            if (event.kind == gui::EventKind::kPaint)
                ++paints;
            Merra::CFrameWin32::windowProc(handle, event);
        });
        gui::WindowPopup::setObserver([this](const gui::WindowPopup::LevelEvent& event) {
            std::lock_guard<std::mutex> lock(mutex);
            levels.push_back(event);
            openLevels += event.open ? 1 : -1;
        });
        ASSERT_TRUE(displaytest::pumpUntil(gui::activeWindowSystem(), [&] { return paints.load() > 0; }));
    }
    void TearDown() override
    {
        gui::WindowPopup::setObserver(nullptr);
        frame.reset();
        Merra::installPlatformFrameFactory(nullptr);
    }

    // The last opened level, when at least `count` levels are open.
    bool openLevel(int count, gui::WindowPopup::LevelEvent& out)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (openLevels < count)
            return false;
        for (size_t i = levels.size(); i-- > 0;)
            if (levels[i].open && levels[i].level == count - 1) {
                out = levels[i];
                return true;
            }
        return false;
    }
    // Clicks the menu, runs the driver while the pop-up is open, and pumps until both are done.
    void run(const std::function<void()>& driver)
    {
        std::atomic<bool> finished{false};
        host.movePointer(frameWindow, int(kPopupMenuRect.left * kZoom) + 10, int(kPopupMenuRect.top * kZoom) + 10);
        std::thread thread([&] {
            host.click(1);
            driver();
            finished = true;
        });
        const bool done = displaytest::pumpUntil(gui::activeWindowSystem(), [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return finished.load() && openLevels == 0;
        }, 10000);
        if (!done) {
            // Unstick the pop-up before giving up.
            host.key(XK_Escape, true);
            host.key(XK_Escape, false);
            displaytest::pumpUntil(gui::activeWindowSystem(), [&] { return finished.load(); }, 5000);
        }
        thread.join();
        EXPECT_TRUE(done);
    }
    void fail(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(mutex);
        failures.push_back(what);
    }
    // No grab is left: the host's connection can take both.
    void expectNoGrab()
    {
        EXPECT_EQ(XGrabPointer(host.display(), hostWindow, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                               None, CurrentTime),
                  GrabSuccess);
        XUngrabPointer(host.display(), CurrentTime);
        EXPECT_EQ(XGrabKeyboard(host.display(), hostWindow, False, GrabModeAsync, GrabModeAsync, CurrentTime),
                  GrabSuccess);
        XUngrabKeyboard(host.display(), CurrentTime);
        XSync(host.display(), False);
    }

    displaytest::HostDisplay host;
    Window hostWindow = 0, frameWindow = 0;
    editortest::RecordingEditor editor{nullptr, 300, 200};
    std::unique_ptr<Merra::CFrame> frame;
    Merra::COptionMenu* menu = nullptr;
    gui::NativeWindow* native = nullptr;
    viewtree::Log log;
    viewtree::RecordingListener listener{&log};
    std::atomic<int> paints{0};
    std::mutex mutex;
    std::vector<gui::WindowPopup::LevelEvent> levels;
    int openLevels = 0;
    std::vector<std::string> failures;
};

bool dark(const uint8_t* p) { return p[0] < 100 && p[1] < 100 && p[2] < 100; }

TEST_F(COptionMenuPopupDisplay, HoverOpensTheSubMenuAndAClickOnYChoosesIt)
{
    int frameX = 0, frameY = 0;
    ASSERT_TRUE(native->screenOrigin(frameX, frameY));
    testsupport::RgbaImage shot;
    gui::WindowPopup::LevelEvent first{}, second{};
    int paintsWhileOpen = 0;
    // Row centres of the first level: A, S1, B, S2 (the layout's rows do not depend on texts).
    const gui::PopupLayout rows = gui::layoutPopup(std::vector<gui::PopupItem>(4), nullptr);
    const auto centre = [&](int i) { return (rows.boxes[size_t(i)].top + rows.boxes[size_t(i)].bottom) / 2; };

    run([&] {
        if (!waitFor([&] { return openLevel(1, first); })) {
            fail("the pop-up did not open");
            return;
        }
        shot = host.screenshot(Window(first.handle));
        // The editor window repaints while the pop-up is open.
        const int before = paints.load();
        native->invalidate(0, 0, 20, 20);
        if (!waitFor([&] { return paints.load() > before; }))
            fail("no paint of the editor while open");
        paintsWhileOpen = paints.load() - before;
        host.movePointer(DefaultRootWindow(host.display()), first.x + 30, first.y + centre(1));
        if (!waitFor([&] { return openLevel(2, second); })) {
            fail("the sub-menu did not open");
            host.key(XK_Escape, true);
            return;
        }
        host.movePointer(DefaultRootWindow(host.display()), second.x + 30, second.y + centre(1));
        host.click(1);
    });
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;

    // Below the control, in screen pixels: its frame rectangle times the zoom, plus the window's.
    EXPECT_EQ(first.x, frameX + int(kPopupMenuRect.left * kZoom));
    EXPECT_EQ(first.y, frameY + int(kPopupMenuRect.bottom * kZoom));
    EXPECT_EQ(second.level, 1);
    EXPECT_GE(second.x, first.x + first.width - 1);
    EXPECT_GT(paintsWhileOpen, 0);

    int32_t index = -1;
    Merra::COptionMenu* chosen = menu->getLastResult(index);
    EXPECT_EQ(chosen, menu->getSubMenu(1));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(log, (viewtree::Log{"beginEdit", "endEdit", "endEdit"}));
    expectNoGrab();

    // Ink in every entry's row of the first level; the background between texts and border.
    ASSERT_EQ(shot.width, first.width);
    ASSERT_EQ(shot.height, first.height);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        int ink = 0;
        for (int y = rows.boxes[size_t(i)].top; y < rows.boxes[size_t(i)].bottom; ++y)
            for (int x = 2; x < shot.width - 2; ++x)
                ink += dark(shot.at(x, y)) ? 1 : 0;
        EXPECT_GT(ink, 5);
    }
    const uint8_t* background = shot.at(shot.width - 3, centre(0));
    EXPECT_EQ(background[0], 242);
}

TEST_F(COptionMenuPopupDisplay, SeparatorsDrawALine)
{
    menu->removeAllEntries();
    menu->addEntriesFromString("A|-|B");
    testsupport::RgbaImage shot;
    run([&] {
        gui::WindowPopup::LevelEvent first{};
        if (!waitFor([&] { return openLevel(1, first); })) {
            fail("the pop-up did not open");
            return;
        }
        shot = host.screenshot(Window(first.handle));
        host.key(XK_Escape, true);
        host.key(XK_Escape, false);
    });
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
    std::vector<gui::PopupItem> items(3);
    items[1].separator = true;
    const gui::PopupLayout layout = gui::layoutPopup(items, nullptr);
    ASSERT_GT(shot.width, 20);
    const int lineY = (layout.boxes[1].top + layout.boxes[1].bottom) / 2;
    const uint8_t* line = shot.at(shot.width / 2, lineY);
    EXPECT_EQ(line[0], 160);
    EXPECT_EQ(shot.at(shot.width / 2, lineY - 2)[0], 242);
}

TEST_F(COptionMenuPopupDisplay, EscapeOrAClickOutsideChoosesNothing)
{
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "click outside");
        log.clear();
        menu->setValue(2.0f);
        run([&] {
            gui::WindowPopup::LevelEvent first{};
            if (!waitFor([&] { return openLevel(1, first); })) {
                fail("the pop-up did not open");
                return;
            }
            // On a loaded machine the first key or click can reach the server before the pop-up's
            // grab does; it is sent again (up to three times) so a lost one cannot leave the
            // pop-up's loop, and with it the test, waiting for good.
            for (int32_t attempt = 0; attempt < 3; ++attempt) {
                if (escape) {
                    host.key(XK_Escape, true);
                    host.key(XK_Escape, false);
                } else {
                    host.movePointer(hostWindow, 480, 340);
                    host.click(1);
                }
                if (waitFor([&] {
                        std::lock_guard<std::mutex> lock(mutex);
                        return openLevels == 0;
                    }))
                    return;
            }
            fail("the pop-up stayed open");
        });
        for (const std::string& failure : failures)
            ADD_FAILURE() << failure;
        failures.clear();
        int32_t index = 7;
        EXPECT_EQ(menu->getLastResult(index), nullptr);
        EXPECT_EQ(index, -1);
        EXPECT_EQ(menu->getCurrentIndex(true), 2);
        EXPECT_TRUE(log.empty());
        expectNoGrab();
    }
}

}  // namespace
