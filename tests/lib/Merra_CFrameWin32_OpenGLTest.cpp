// The OpenGL frame window where GL cannot start (the fake window system has no GLX): the
// failures it shows, in order, a window that still opens and closes, and paints that draw
// nothing.
#include "lib/Merra_CFrameWin32_OpenGL.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/os/OsMessageBox.h"
#include "platform/os/OsWindow.h"
#include "support/EditorFixtures.h"
#include "support/ViewTreeFixtures.h"

using Merra::CFrame;
using Merra::CFrameWin32_OpenGL;
using Merra::CRect;

namespace {

class CFrameWin32_OpenGLTest : public testing::Test {
protected:
    void SetUp() override
    {
        gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>());
        os::installMessageBoxResponder([this](const os::MessageBoxRequest& request) {
            std::string text(request.text.begin(), request.text.end());
            boxes.push_back(text);
            EXPECT_EQ(request.caption, u"Error");
            EXPECT_EQ(request.style, uint32_t(os::kMessageBoxOk));
            EXPECT_EQ(request.owner, nullptr);
            return int32_t(os::kAnswerOk);
        });
        // The default platform window.
        Merra::installPlatformFrameFactory(nullptr);
    }
    void TearDown() override
    {
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        os::installMessageBoxResponder(nullptr);
        gui::installWindowSystem(nullptr);
    }

    std::vector<std::string> boxes;
    int hostWindow = 0;  // stands for a host's window
};

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

TEST_F(CFrameWin32_OpenGLTest, WithoutGlTheFailuresAreShownInOrderAndTheWindowStillOpens)
{
    // No editor: the window keeps the rectangle it was made with.
    auto frame = std::make_unique<CFrame>(CRect(0, 0, 320, 240), &hostWindow, nullptr);
    auto* window = dynamic_cast<CFrameWin32_OpenGL*>(frame->getPlatformFrame());
    ASSERT_NE(window, nullptr) << "frames get the OpenGL window by default";
    ASSERT_NE(window->getWindowHandle(), nullptr);
    os::WindowInfo info;
    ASSERT_TRUE(os::getWindowInfo(window->getWindowHandle(), info));
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    EXPECT_NE(info.nativeId, 0u);

    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_TRUE(startsWith(boxes[0], "Error ChoosePixelFormat ErrorCode:")) << boxes[0];
    EXPECT_TRUE(startsWith(boxes[1], "Error SetPixelFormat ErrorCode:")) << boxes[1];
    EXPECT_TRUE(startsWith(boxes[2], "Error: Cannot create GL context")) << boxes[2];
    EXPECT_TRUE(startsWith(boxes[3], "Error during GL init. Errorcode: ")) << boxes[3];
    EXPECT_EQ(boxes[4], "Error creating nvg context(GL3)found GL Version: 0.0");
    EXPECT_FALSE(window->hasGlContext());
    EXPECT_TRUE(window->isGlStarted());
    EXPECT_EQ(window->getNVGContext(), nullptr);
    EXPECT_EQ(window->getDrawContext(), nullptr);

    // Paints and the repaint tick do nothing more, and the start-up does not run again.
    window->paint(window->getWindowHandle());
    window->paintDefault();
    window->drawSoftware();
    EXPECT_EQ(boxes.size(), 5u);

    const os::WindowHandle handle = window->getWindowHandle();
    frame->closePlatformFrame();
    EXPECT_FALSE(os::isWindow(handle)) << "closed without a GL context, the window still goes";
}

}  // namespace
