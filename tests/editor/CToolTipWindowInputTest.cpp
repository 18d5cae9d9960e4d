// The tooltip through the frame's window on the fake window system: resting over a bound
// control shows its value text and description, moving to another control hides the tip, and a
// press shows it at once.
#include <gtest/gtest.h>

#include <memory>

#include "ToolTipFixtures.h"
#include "lib/Merra_CFrameWin32.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/os/OsWindow.h"
#include "support/PlainWindow.h"
#include "support/TimerStepper.h"
#include "support/editor/ToolTipTextsReset.h"

using Merra::CRect;
using tooltiptest::TextParameter;

namespace {

gui::RawInput pointerInput(gui::RawInput::Type type, int x, int y, uint32_t button = 0, uint32_t state = 0)
{
    gui::RawInput input;
    input.type = type;
    input.x = x, input.y = y;
    input.button = button;
    input.state = state;
    return input;
}

// The fake window system and the plain window factory for the test's lifetime.
struct FakeWindows {
    FakeWindows()
    {
        auto owned = std::make_unique<gui::FakeWindowSystem>();
        system = owned.get();
        gui::installWindowSystem(std::move(owned));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
    }
    ~FakeWindows()
    {
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }
    gui::FakeWindowSystem* system = nullptr;
};

const Merra::CColor kInputBackdrop(20, 20, 24, 255);

}  // namespace

TEST(CToolTipWindowInput, RestingShowsTheValueMovingOnHidesAndAPressShowsAtOnce)
{
    FakeWindows windows;
    testsupport::TimerStepper stepper;
    framehacktest::FrameWorld world;
    framehacktest::setShowToolTip("true");
    Merra::getSkinFile()->labelFontSize = 12;
    tooltiptest::useToolTipFile("\"Cutoff\"=\"cutoff|the frequency where the filter starts\"\r\n");
    int hostWindow = 0;
    {
        CFrameHack frame(CRect(0, 0, 600, 400), &hostWindow, &world.editor);
        auto* tip = new CToolTipWindow;
        frame.addView(tip);
        frame.setToolTipWindow(tip);
        TextParameter cutoff("Cutoff", "Cutoff", "440 Hz");
        TextParameter resonance("Resonance", "Resonance", "12 %");
        auto* first = new viewtree::TestControl(CRect(100, 100, 160, 140), nullptr);
        auto* second = new viewtree::TestControl(CRect(300, 100, 360, 140), nullptr);
        frame.addView(first);
        frame.addView(second);
        first->setParameter(&cutoff);
        second->setParameter(&resonance);
        auto* window = dynamic_cast<Merra::CFrameWin32*>(frame.getPlatformFrame());
        ASSERT_NE(window, nullptr);
        auto* native = static_cast<gui::FakeWindow*>(os::nativeWindow(window->getWindowHandle()));
        ASSERT_NE(native, nullptr);
        auto send = [&](const gui::RawInput& input) {
            windows.system->script(native->handle(), input);
            windows.system->pump();
        };

        send(pointerInput(gui::RawInput::kMotion, 120, 120));
        stepper.passes(10);
        windows.system->pump();
        EXPECT_EQ(tip->getTarget(), nullptr) << "not yet rested 200 ms";
        stepper.passes(8);
        windows.system->pump();
        ASSERT_EQ(tip->getTarget(), first);
        EXPECT_EQ(tip->getTitle(), "440 Hz");
        EXPECT_EQ(tip->getDescription(), "cutoff\nthe frequency where the filter starts");

        tooltiptest::paintFrame(frame);  // the layout
        stepper.advance(250);
        auto shown = tooltiptest::paintCanvas(frame, kInputBackdrop);
        const CRect box = tip->getViewSize();
        EXPECT_EQ(box.top, 144.0);
        EXPECT_GT(tooltiptest::brightest(*shown, CRect(box.left + 3, box.top + 3, box.right - 3, box.top + 21)), 235)
            << "the value as light headline ink";
        EXPECT_GT(tooltiptest::brightest(*shown, CRect(box.left + 3, box.top + 24, box.right - 3, box.bottom - 3)), 150)
            << "the description below it";

        send(pointerInput(gui::RawInput::kMotion, 320, 120));
        EXPECT_FALSE(tip->isShowing());
        EXPECT_EQ(tip->getTarget(), nullptr);

        send(pointerInput(gui::RawInput::kButtonPress, 320, 120, 1));
        EXPECT_EQ(tip->getTarget(), second);
        EXPECT_TRUE(tip->isShowing());
        EXPECT_EQ(tip->getTitle(), "12 %");
        send(pointerInput(gui::RawInput::kButtonRelease, 320, 120, 1, 0x100));
        first->setParameter(nullptr);
        second->setParameter(nullptr);
    }
    windows.system->pump();
    testsupport::forgetToolTipTexts();
}
