#include <gtest/gtest.h>

#include <vector>

#include "Vst3TestSupport.h"
#include "framework/vst3/Ostra_VST3.h"
#include "framework/vst3/Ostra_VST3_EditorView.h"
#include "framework/IdleList.h"
#include "platform/gui/window/WindowSystem.h"
#include "platform/os/OsWindow.h"
#include "support/Vst3RunLoopFrame.h"

namespace {

struct Ostra_VST3_EditorViewTest : vst3test::WrapperTest {
    void SetUp() override { createAndInitialize(); }
    vst3test::FakeEditor& editor() { return core()->editor; }
    // References on the wrapper besides the test's own.
    uint32_t otherReferences()
    {
        wrapper->addRef();
        return wrapper->release() - 1;
    }
};

TEST_F(Ostra_VST3_EditorViewTest, TheEditorViewHasTheEditorsSize)
{
    vst3::IPlugView* view = wrapper->createView("editor");
    ASSERT_NE(view, nullptr);
    vst3::ViewRect rect{9, 9, 9, 9};
    ASSERT_EQ(view->getSize(&rect), vst3::kResultOk);
    EXPECT_EQ((std::vector<int32_t>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<int32_t>{0, 0, 800, 600}));
    EXPECT_EQ(view->getSize(nullptr), vst3::kResultFalse);

    vst3::ViewRect larger{0, 0, 1024, 768};
    EXPECT_EQ(view->onSize(&larger), vst3::kResultOk);
    view->getSize(&rect);
    EXPECT_EQ(rect.right, 1024);
    EXPECT_EQ(view->onFocus(true), vst3::kResultFalse);
    EXPECT_EQ(view->canResize(), vst3::kResultFalse);
    EXPECT_EQ(view->checkSizeConstraint(&larger), vst3::kResultTrue);
    view->release();

    EXPECT_EQ(wrapper->createView("Editor"), nullptr);
    EXPECT_EQ(wrapper->createView(""), nullptr);
    EXPECT_EQ(wrapper->createView(nullptr), nullptr);
    EXPECT_TRUE(wrapper->getOpenViews().empty());
}

TEST_F(Ostra_VST3_EditorViewTest, EachViewHoldsTheWrapperAndLeavesTheListWhenDestroyed)
{
    const uint32_t before = otherReferences();
    vst3::IPlugView* first = wrapper->createView("editor");
    vst3::IPlugView* second = wrapper->createView("editor");
    EXPECT_EQ(otherReferences(), before + 2);
    ASSERT_EQ(wrapper->getOpenViews().size(), 2u);
    EXPECT_EQ(static_cast<vst3::IPlugView*>(wrapper->getOpenViews()[0]), first);

    void* unknown = nullptr;
    ASSERT_EQ(first->queryInterface(vst3::FUnknown::iid.toTUID(), &unknown), vst3::kResultOk);
    EXPECT_EQ(unknown, first);
    EXPECT_EQ(first->release(), 1u) << "the query's reference";
    EXPECT_EQ(first->release(), 0u);

    EXPECT_EQ(otherReferences(), before + 1);
    ASSERT_EQ(wrapper->getOpenViews().size(), 1u);
    EXPECT_EQ(static_cast<vst3::IPlugView*>(wrapper->getOpenViews()[0]), second) << "the other view stays listed";
    second->release();
    EXPECT_EQ(otherReferences(), before);
    EXPECT_TRUE(wrapper->getOpenViews().empty());
}

TEST_F(Ostra_VST3_EditorViewTest, OnlyOurWindowTypeIsAcceptedAndOpensTheEditor)
{
    vst3::IPlugView* view = wrapper->createView("editor");
    EXPECT_EQ(view->isPlatformTypeSupported(os::kWindowPlatformType), vst3::kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), vst3::kResultTrue);
    for (const char* other : {"HWND", "X11EmbedWindowI", "NSView", "OsWindowHandl", "OsWindowHandle ", ""})
        EXPECT_EQ(view->isPlatformTypeSupported(other), vst3::kResultFalse) << other;
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), vst3::kResultFalse);

    int hostWindow = 0;
    EXPECT_EQ(view->attached(&hostWindow, "HWND"), vst3::kResultFalse) << "a parent of a foreign type";
    EXPECT_EQ(view->attached(nullptr, os::kWindowPlatformType), vst3::kResultFalse);
    EXPECT_FALSE(editor().isOpen());

    EXPECT_EQ(view->attached(&hostWindow, os::kWindowPlatformType), vst3::kResultOk);
    EXPECT_TRUE(editor().isOpen());
    EXPECT_EQ(editor().getParentWindow(), &hostWindow);
    EXPECT_EQ(editor().openModes, (std::vector<int32_t>{0}));
    EXPECT_EQ(static_cast<vst3::CPluginView*>(view)->getSystemWindow(), &hostWindow);
    EXPECT_EQ(view->removed(), vst3::kResultOk);
    EXPECT_FALSE(editor().isOpen());
    EXPECT_EQ(static_cast<vst3::CPluginView*>(view)->getSystemWindow(), nullptr);
    view->release();
}

TEST_F(Ostra_VST3_EditorViewTest, WheelAndKeysReachTheEditor)
{
    vst3::IPlugView* view = wrapper->createView("editor");
    EXPECT_EQ(view->onWheel(-1.5f), vst3::kResultTrue);
    EXPECT_EQ(editor().wheel, (std::vector<float>{-1.5f}));
    EXPECT_EQ(view->onKeyDown(u'q', 0, vst3::kShiftKey), vst3::kResultTrue);
    EXPECT_EQ(view->onKeyUp(u'q', 0, 0), vst3::kResultTrue);
    ASSERT_EQ(editor().keysDown.size(), 1u);
    EXPECT_EQ(editor().keysDown[0].character, 'q');
    EXPECT_EQ(editor().keysDown[0].modifiers, Merra::CKeyCode::kModShift);
    ASSERT_EQ(editor().keysUp.size(), 1u);

    editor().uses = 0;
    EXPECT_EQ(view->onWheel(1.0f), vst3::kResultFalse) << "an editor that did not use it";
    EXPECT_EQ(view->onKeyDown(u'q', 0, 0), vst3::kResultFalse);
    EXPECT_EQ(view->onKeyUp(u'q', 0, 0), vst3::kResultFalse);
    view->release();
}

TEST(Ostra_VST3_EditorViewKeyTest, KeyRecordsFromTheHostsKeyArguments)
{
    const struct {
        const char* name;
        char16_t key;
        int16_t keyCode;
        int16_t modifiers;
        int32_t character;
        uint8_t virtualKey;
        uint8_t recordModifiers;
    } cases[] = {
        {"ASCII key code", 0, 129, 0, '1', 129, 0},
        {"command is the control key", u'a', 0, vst3::kCommandKey, 'a', 0, Merra::CKeyCode::kModControl},
        {"every modifier", u'A', 0, vst3::kShiftKey | vst3::kAlternateKey | vst3::kCommandKey | vst3::kControlKey, 'A',
         0, 1 | 2 | 8 | 4},
        {"control alone", u'c', 0, vst3::kControlKey, 'c', 0, Merra::CKeyCode::kModVst3Control},
        {"outside ASCII", u'\u00E9', 0, 0, 0, 0, 0},
        {"no key, a virtual key", 0, Merra::CKeyCode::kReturn, 0, 0, Merra::CKeyCode::kReturn, 0},
        {"no key, code 127", 0, 127, 0, 0, 127, 0},
        {"key code 300: its low byte", 0, 300, 0, 0, 44, 0},
        {"a key wins over its code", u'x', 200, 0, 'x', 200, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Merra::CKeyCode record = Ostra_VST3_EditorView::makeKeyCode(row.key, row.keyCode, row.modifiers);
        EXPECT_EQ(record.character, row.character);
        EXPECT_EQ(record.virtualKey, row.virtualKey);
        EXPECT_EQ(record.modifiers, row.recordModifiers);
    }
}

TEST_F(Ostra_VST3_EditorViewTest, AViewThatOutlivesTerminateIsHarmless)
{
    vst3::IPlugView* view = wrapper->createView("editor");
    wrapper->terminate();
    EXPECT_TRUE(wrapper->getOpenViews().empty()) << "terminate empties the list";
    EXPECT_EQ(view->onWheel(1.0f), vst3::kResultFalse) << "no core, no editor";
    int hostWindow = 0;
    EXPECT_EQ(view->attached(&hostWindow, os::kWindowPlatformType), vst3::kResultOk);
    EXPECT_EQ(view->removed(), vst3::kResultOk);
    EXPECT_EQ(view->release(), 0u);

    vst3::IPlugView* sizeless = wrapper->createView("editor");
    vst3::ViewRect rect{};
    sizeless->getSize(&rect);
    EXPECT_EQ(rect.right, 0) << "0 x 0 without an editor";
    EXPECT_EQ(rect.bottom, 0);
    sizeless->release();
}

TEST_F(Ostra_VST3_EditorViewTest, AnX11ParentOpensTheEditorAndTheHostsRunLoopTimerDrivesTheGuiLoop)
{
    vst3::IPlugView* view = wrapper->createView("editor");
    testsupport::RunLoopPlugFrame frame;
    ASSERT_EQ(view->setFrame(&frame), vst3::kResultOk);
    auto* x11Window = reinterpret_cast<void*>(uintptr_t(0x2a00007));
    ASSERT_EQ(view->attached(x11Window, "X11EmbedWindowID"), vst3::kResultOk);
    EXPECT_TRUE(editor().isOpen());
    EXPECT_EQ(editor().getParentWindow(), x11Window);
    ASSERT_NE(frame.timer, nullptr);
    EXPECT_EQ(frame.interval, vst3::TimerInterval(Ostra::IdleList::instance().getInterval()));

    bool ran = false;
    gui::activeWindowSystem().post([&ran] { ran = true; });
    frame.timer->onTimer();
    EXPECT_TRUE(ran) << "the timer pumps the GUI loop";

    EXPECT_EQ(view->removed(), vst3::kResultOk);
    EXPECT_EQ(frame.timer, nullptr);
    EXPECT_EQ(frame.unregistered, 1);
    EXPECT_FALSE(editor().isOpen());
    EXPECT_EQ(frame.references, 0) << "the run loop's reference is given back";
    view->release();
}

}  // namespace
