// A knob made by the skin factories in a test editor's frame on the fake window system: a
// scripted drag moves the host parameter it is bound to, as one gesture to the host.
#include <gtest/gtest.h>

#include <memory>

#include "SkinModelTestSupport.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/os/OsWindow.h"
#include "source/skin/SkinViewFactories.h"
#include "support/EditorFixtures.h"
#include "support/FilmStripPng.h"
#include "support/PlainWindow.h"
#include "support/ViewTreeFixtures.h"

namespace skinviewfactoriesinputtest {

namespace {

using Call = editortest::RecordingHostCallback::Call;
using Merra::CRect;

class FactoryKnobInEditor : public testing::Test {
protected:
    void SetUp() override
    {
        skins.load({{"editor/skin.txt", "knob.bitmap_path=\"editor/knob.png\"\nknob.pos=(10,5),(20,20)\n"
                                        "knob.num_bitmaps=5\nknob.height_of_one=20\n"},
                    {"editor/knob.png", testsupport::filmStripPng(20, 20, testsupport::distinctColours(5))}});
        auto system = std::make_unique<gui::FakeWindowSystem>();
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 80, 40), &hostWindow, &editor);
        parameter.hostIndex = 7;
        made = Merra::createModableKnobFromSkin(frame.get(), "knob", nullptr, &parameter, nullptr, nullptr);
        auto* window = dynamic_cast<Merra::CFrameWin32*>(frame->getPlatformFrame());
        ASSERT_NE(window, nullptr);
        native = static_cast<gui::FakeWindow*>(os::nativeWindow(window->getWindowHandle()));
        ASSERT_NE(native, nullptr);
    }
    void TearDown() override
    {
        if (made.dial)
            made.dial->setParameter(nullptr);
        frame.reset();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }
    void send(gui::RawInput::Type type, int x, int y, uint32_t state, uint32_t button)
    {
        gui::RawInput input;
        input.type = type;
        input.x = x, input.y = y;
        input.state = state;
        input.button = button;
        input.timeMs = time += 700;  // never a double click
        fake->script(native->handle(), input);
    }

    skinmodeltest::InstalledModel skins{""};
    gui::FakeWindowSystem* fake = nullptr;
    gui::FakeWindow* native = nullptr;
    int hostWindow = 0;
    uint64_t time = 1000;
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor{&host, 80, 40};
    viewtree::FakeParameter parameter;
    std::unique_ptr<Merra::CFrame> frame;
    Merra::modable_knob_result_t made;
};

TEST_F(FactoryKnobInEditor, ADragMovesTheBoundHostParameterInOneGesture)
{
    ASSERT_NE(made.dial, nullptr);
    ASSERT_TRUE(made.dial->isTypeOf("CBitmapShadowDial"));
    EXPECT_TRUE(frame->isChild(made.view));
    send(gui::RawInput::kButtonPress, 20, 15, 0, 1);
    send(gui::RawInput::kMotion, 20, -5, gui::kXButton1Mask, 0);  // 20 up: 20 of 200 pixels
    send(gui::RawInput::kButtonRelease, 20, -5, gui::kXButton1Mask, 1);
    fake->pump();

    EXPECT_NEAR(parameter.value, 0.1, 1e-6);
    EXPECT_NEAR(made.dial->getValue(), 0.1f, 1e-6);
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0], (Call{"beginEdit", 7, 0.0f}));
    EXPECT_EQ(host.calls[1].kind, "automate");
    EXPECT_EQ(host.calls[1].index, 7);
    EXPECT_NEAR(host.calls[1].value, 0.1f, 1e-6);
    EXPECT_EQ(host.calls[2], (Call{"endEdit", 7, 0.0f}));
}

}  // namespace

}  // namespace skinviewfactoriesinputtest
