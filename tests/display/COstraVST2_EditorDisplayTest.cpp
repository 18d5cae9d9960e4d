// The VST2 editor window on a real display: a child of the host's window, pumped by the host's
// idle calls.
#include "framework/vst2/COstraVST2_Editor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DisplayTestSupport.h"
#include "platform/os/OsTimer.h"
#include "platform/os/OsWindow.h"

namespace {

class SizedEditor : public Ostra::IPluginEditor {
public:
    void open(void*) override { open_ = true; }
    void close() override { open_ = false; }
    int32_t setOpenMode(int32_t) override { return 1; }
    int32_t getSize(int32_t& w, int32_t& h) override
    {
        w = 640;
        h = 480;
        return 1;
    }
    void setSize(int32_t, int32_t) override {}
    bool isOpen() override { return open_; }
    void idle() override {}
    void notify(const char*) override {}
    void parameterChanged(Ostra::IPluginParameter*, Merra::CView*) override {}
    void updateAllParameters() override {}
    int32_t onWheel(float) override { return 0; }
    int32_t onKeyDown(Merra::CKeyCode*) override { return 0; }
    int32_t onKeyUp(Merra::CKeyCode*) override { return 0; }

private:
    bool open_ = false;
};

}  // namespace

TEST(COstraVST2_EditorDisplay, OpenMapsAChildOfTheEditorsSizeAndCloseRemovesIt)
{
    displaytest::HostDisplay host;
    QV_REQUIRE_DISPLAY(host);
    ASSERT_STREQ(gui::activeWindowSystem().name(), "x11");
    // Larger than the 640 by 480 that the core reports, so a child that merely copied its parent's
    // size would fail the checks below.
    const Window hostWindow = host.createTopLevel(0, 0, 800, 600);
    SizedEditor core;
    Ostra::COstraVST2_Editor editor(nullptr, &core);
    ASSERT_EQ(editor.open(reinterpret_cast<void*>(hostWindow)), 1);
    EXPECT_TRUE(core.isOpen());
    const std::vector<Window> children = host.children(hostWindow);
    ASSERT_EQ(children.size(), 1u);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(host.display(), children[0], &attributes));
    EXPECT_EQ(attributes.width, 640);
    EXPECT_EQ(attributes.height, 480);
    // IsViewable needs every ancestor mapped as well as the child itself, so this also covers the
    // host's window.
    EXPECT_EQ(attributes.map_state, IsViewable);
    os::WindowInfo info;
    ASSERT_TRUE(os::getWindowInfo(editor.getChildWindow(), info));
    // Ties the editor's own handle to the X window that the host found through its separate
    // connection.
    EXPECT_EQ(info.nativeId, children[0]);
    editor.close();
    XSync(host.display(), False);
    EXPECT_TRUE(host.children(hostWindow).empty());
}

TEST(COstraVST2_EditorDisplay, AParentThatIsNoWindowFailsTheOpen)
{
    displaytest::HostDisplay host;
    QV_REQUIRE_DISPLAY(host);
    SizedEditor core;
    Ostra::COstraVST2_Editor editor(nullptr, &core);
    // An id no client has made.
    EXPECT_EQ(editor.open(reinterpret_cast<void*>(uintptr_t(0x7fffff0))), 0);
    // The failed open leaves its reason behind in the editor, and the core must not have been
    // opened.
    EXPECT_EQ(editor.getOpenError(), os::kErrorInvalidWindowHandle);
    EXPECT_FALSE(core.isOpen());
}

namespace {

// At namespace scope because the timer callback is a plain function and gets a null context here;
// the test resets it before use.
int timerCalls = 0;
void countTimer(void*, uint32_t, uint32_t)
{
    ++timerCalls;
}

}  // namespace

TEST(COstraVST2_EditorDisplay, OnlyTheIdleCallsPumpTimersAndPostedWork)
{
    displaytest::HostDisplay host;
    QV_REQUIRE_DISPLAY(host);
    SizedEditor core;
    Ostra::COstraVST2_Editor editor(nullptr, &core);
    gui::activeWindowSystem().pump();  // this thread pumps
    timerCalls = 0;
    const uint32_t timer = os::setTimer(10, countTimer, nullptr);
    int posted = 0;
    gui::activeWindowSystem().post([&] { ++posted; });
    // Outlasts the 10 ms interval, so the timer is due, yet both counters must still be 0 because
    // nothing has pumped.
    std::this_thread::sleep_for(std::chrono::milliseconds(12));
    EXPECT_EQ(timerCalls, 0);
    EXPECT_EQ(posted, 0);
    // One call has to deliver both the due timer and the posted work before it returns.
    editor.idle();
    EXPECT_EQ(timerCalls, 1);
    EXPECT_EQ(posted, 1);
    os::killTimer(timer);
}
