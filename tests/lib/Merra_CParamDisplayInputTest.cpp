// A bound display under the mouse, through the frame's window on the fake window system: the
// editor's hint shows the parameter's name and value while the mouse is over it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "lib/Merra_CParamDisplay.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/os/OsWindow.h"
#include "support/EditorFixtures.h"
#include "support/PlainWindow.h"
#include "support/ViewTreeFixtures.h"

namespace {

gui::RawInput motion(int x, int y)
{
    gui::RawInput input;
    input.type = gui::RawInput::kMotion;
    input.x = x, input.y = y;
    return input;
}

}  // namespace

TEST(CParamDisplayInput, HoveringABoundDisplayShowsItsHintAndLeavingClearsIt)
{
    auto system = std::make_unique<gui::FakeWindowSystem>();
    gui::FakeWindowSystem* fake = system.get();
    gui::installWindowSystem(std::move(system));
    Merra::installPlatformFrameFactory(&guitest::plainWindow);
    {
        int hostWindow = 0;
        editortest::RecordingEditor editor{nullptr, 300, 200};
        viewtree::FakeParameter parameter("Cutoff", "440 Hz");
        Merra::CFrame frame(Merra::CRect(0, 0, 300, 200), &hostWindow, &editor);
        auto* display = new Merra::CParamDisplay(Merra::CRect(10, 10, 110, 40));
        frame.addView(display);
        display->setParameter(&parameter);
        auto* window = dynamic_cast<Merra::CFrameWin32*>(frame.getPlatformFrame());
        ASSERT_NE(window, nullptr);
        auto* native = static_cast<gui::FakeWindow*>(os::nativeWindow(window->getWindowHandle()));
        ASSERT_NE(native, nullptr);

        uint64_t time = 1000;
        for (const gui::RawInput& input : {motion(20, 20), motion(30, 25), motion(200, 150)}) {
            gui::RawInput timed = input;
            timed.timeMs = time += 100;
            fake->script(native->handle(), timed);
        }
        fake->pump();
        // Entering and each move over it show the hint; leaving clears it.
        const std::string hint = "Cutoff: 440 Hz";
        EXPECT_EQ(editor.hints, (std::vector<std::string>{hint, hint, hint, ""}));
        display->setParameter(nullptr);
    }
    Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
    gui::installWindowSystem(nullptr);
}
