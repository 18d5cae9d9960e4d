/*
 * Tests the wrapper's editor view from the host's side: its size, references, accepted parent
 * windows, input, and life after terminate. The fixture supplies an initialized wrapper whose core
 * holds a fake editor; tests call the view as a host would, then read what reached that editor.
 * The X11 tests add a plug frame that plays the host's run loop, and a guard that puts descriptors
 * into the process-wide fake window system. Views are reference counted, so the tests release what
 * they create, after removed where they were attached.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Vst3TestSupport.h"
#include "framework/vst3/Ostra_VST3.h"
#include "framework/vst3/Ostra_VST3_EditorView.h"
#include "framework/IdleList.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/WindowSystem.h"
#include "platform/os/OsWindow.h"
#include "support/Vst3RunLoopFrame.h"

namespace {

// The wrapper is initialized before each test body because editor() goes through the core. Once a
// test calls terminate there is no core, so editor() must not be used after that.
struct Ostra_VST3_EditorViewTest : vst3test::WrapperTest {
    void SetUp() override { createAndInitialize(); }
    vst3test::FakeEditor& editor() { return core()->editor; }
    // References on the wrapper besides the test's own.
    uint32_t otherReferences()
    {
        // The count can only be read from what release returns, so a reference is taken and given
        // back at once. With two views open, release returns 3: the test's own reference plus one
        // for each view, and 2 is reported.
        wrapper->addRef();
        return wrapper->release() - 1;
    }
};

TEST_F(Ostra_VST3_EditorViewTest, TheEditorViewHasTheEditorsSize)
{
    vst3::IPlugView* view = wrapper->createView("editor");
    ASSERT_NE(view, nullptr);
    // The nines show that getSize writes all four fields, including the zeros of left and top.
    vst3::ViewRect rect{9, 9, 9, 9};
    ASSERT_EQ(view->getSize(&rect), vst3::kResultOk);
    EXPECT_EQ((std::vector<int32_t>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<int32_t>{0, 0, 800, 600}));
    EXPECT_EQ(view->getSize(nullptr), vst3::kResultFalse);

    vst3::ViewRect larger{0, 0, 1024, 768};
    // The view is not attached here, yet it remembers the size it is told and reports it from then
    // on.
    EXPECT_EQ(view->onSize(&larger), vst3::kResultOk);
    view->getSize(&rect);
    EXPECT_EQ(rect.right, 1024);
    EXPECT_EQ(view->onFocus(true), vst3::kResultFalse);
    EXPECT_EQ(view->canResize(), vst3::kResultFalse);
    EXPECT_EQ(view->checkSizeConstraint(&larger), vst3::kResultTrue);
    view->release();

    // The view name must match exactly: a different case, an empty name and null give no view, and
    // none of them leaves an entry in the wrapper's list.
    EXPECT_EQ(wrapper->createView("Editor"), nullptr);
    EXPECT_EQ(wrapper->createView(""), nullptr);
    EXPECT_EQ(wrapper->createView(nullptr), nullptr);
    EXPECT_TRUE(wrapper->getOpenViews().empty());
}

TEST_F(Ostra_VST3_EditorViewTest, EachViewHoldsTheWrapperAndLeavesTheListWhenDestroyed)
{
    // The baseline keeps the checks independent of how many references the fixture itself holds;
    // only the difference counts, one for each living view.
    const uint32_t before = otherReferences();
    vst3::IPlugView* first = wrapper->createView("editor");
    vst3::IPlugView* second = wrapper->createView("editor");
    EXPECT_EQ(otherReferences(), before + 2);
    ASSERT_EQ(wrapper->getOpenViews().size(), 2u);
    EXPECT_EQ(static_cast<vst3::IPlugView*>(wrapper->getOpenViews()[0]), first);

    void* unknown = nullptr;
    // A successful query adds a reference, so the first view now stands at two and needs two
    // releases. The second one destroys it, which also returns its reference on the wrapper and
    // takes it off the list.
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
    // Near misses, one character short or with a trailing space, show that the whole string is
    // compared and not a prefix.
    for (const char* other : {"HWND", "X11EmbedWindowI", "NSView", "OsWindowHandl", "OsWindowHandle ", ""})
        EXPECT_EQ(view->isPlatformTypeSupported(other), vst3::kResultFalse) << other;
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), vst3::kResultFalse);

    int hostWindow = 0;
    // A refused attach must leave the editor closed, whether the type is foreign or the parent is
    // null.
    EXPECT_EQ(view->attached(&hostWindow, "HWND"), vst3::kResultFalse) << "a parent of a foreign type";
    EXPECT_EQ(view->attached(nullptr, os::kWindowPlatformType), vst3::kResultFalse);
    EXPECT_FALSE(editor().isOpen());

    // The variable only lends its address as a window handle. The same pointer has to arrive both
    // at the editor and in the view's own system window, and removed clears the latter again.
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

    // From here the fake reports input as not used. The view passes that answer on, so the host
    // can tell that it may handle the key or wheel itself.
    editor().uses = 0;
    EXPECT_EQ(view->onWheel(1.0f), vst3::kResultFalse) << "an editor that did not use it";
    EXPECT_EQ(view->onKeyDown(u'q', 0, 0), vst3::kResultFalse);
    EXPECT_EQ(view->onKeyUp(u'q', 0, 0), vst3::kResultFalse);
    view->release();
}

// A plain TEST without the fixture, since makeKeyCode is static and needs neither wrapper nor
// view.
TEST(Ostra_VST3_EditorViewKeyTest, KeyRecordsFromTheHostsKeyArguments)
{
    // The character comes from the key if there is one, otherwise from the key code: 129 gives
    // '1', while 127 gives none. Characters outside ASCII become 0. The virtual key keeps only the
    // low byte of the code, so 300 becomes 300 - 256 = 44. Modifier bits are translated rather
    // than copied, with the host's command key becoming the control bit.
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
    // The view is still referenced by the test, so terminate drops it from the list without
    // destroying it. Each later call, and the final release, has to cope with a missing core and
    // with a list that no longer names the view.
    wrapper->terminate();
    EXPECT_TRUE(wrapper->getOpenViews().empty()) << "terminate empties the list";
    EXPECT_EQ(view->onWheel(1.0f), vst3::kResultFalse) << "no core, no editor";
    int hostWindow = 0;
    EXPECT_EQ(view->attached(&hostWindow, os::kWindowPlatformType), vst3::kResultOk);
    EXPECT_EQ(view->removed(), vst3::kResultOk);
    EXPECT_EQ(view->release(), 0u);

    // A terminated wrapper still creates a view; only the size falls back to zero.
    vst3::IPlugView* sizeless = wrapper->createView("editor");
    vst3::ViewRect rect{};
    sizeless->getSize(&rect);
    EXPECT_EQ(rect.right, 0) << "0 x 0 without an editor";
    EXPECT_EQ(rect.bottom, 0);
    sizeless->release();
}

// Hands out descriptors from the fake window system while it lives, as a display connection
// would.
class FakeEventDescriptors {
public:
    // The cast gives null when the active window system is not the fake one. Nothing is set then,
    // and tests check ok() before relying on the descriptors.
    explicit FakeEventDescriptors(std::vector<int> descriptors)
        : fake_(dynamic_cast<gui::FakeWindowSystem*>(&gui::activeWindowSystem()))
    {
        if (fake_)
            fake_->setEventDescriptors(std::move(descriptors));
    }
    // The window system outlives the test, so the descriptors are taken back here; otherwise the
    // next test's attach would register them too.
    ~FakeEventDescriptors()
    {
        if (fake_)
            fake_->setEventDescriptors({});
    }
    bool ok() const { return fake_ != nullptr; }

private:
    gui::FakeWindowSystem* fake_;
};

TEST_F(Ostra_VST3_EditorViewTest, AnX11ParentOpensTheEditorAndTheHostsRunLoopDrivesTheGuiLoopUntilRemoved)
{
    // Set before attached, because the view registers its handlers with the host during that call.
    const FakeEventDescriptors descriptors({7, 9});
    ASSERT_TRUE(descriptors.ok());
    vst3::IPlugView* view = wrapper->createView("editor");
    testsupport::RunLoopPlugFrame frame;
    ASSERT_EQ(view->setFrame(&frame), vst3::kResultOk);
    // An X11 window is identified by a number, which the host passes in the pointer argument. It
    // is compared but must never be dereferenced.
    auto* x11Window = reinterpret_cast<void*>(uintptr_t(0x2a00007));
    ASSERT_EQ(view->attached(x11Window, "X11EmbedWindowID"), vst3::kResultOk);
    EXPECT_TRUE(editor().isOpen());
    EXPECT_EQ(editor().getParentWindow(), x11Window);
    ASSERT_NE(frame.timer, nullptr);
    EXPECT_EQ(frame.interval, vst3::TimerInterval(Ostra::IdleList::instance().getInterval()));
    const int wakeUp = dynamic_cast<gui::FakeWindowSystem&>(gui::activeWindowSystem()).wakeDescriptor();
    ASSERT_GE(wakeUp, 0);
    // Two descriptors of the connection, 7 and 9, plus the window system's own wake-up descriptor.
    ASSERT_EQ(frame.handlers.size(), 3u) << "one handler registration for each descriptor";
    EXPECT_EQ(frame.handlers[0].second, 7);
    EXPECT_EQ(frame.handlers[1].second, 9);
    EXPECT_EQ(frame.handlers[2].second, wakeUp) << "and the wake-up";

    int ran = 0;
    // A posted task waits until the loop is pumped, so the counter shows exactly which host
    // callback ran it: the timer first, then descriptor 9.
    gui::activeWindowSystem().post([&ran] { ++ran; });
    frame.timer->onTimer();
    EXPECT_EQ(ran, 1) << "the timer pumps the GUI loop";
    gui::activeWindowSystem().post([&ran] { ++ran; });
    frame.fireDescriptor(9);
    EXPECT_EQ(ran, 2) << "a readable descriptor pumps it at once";

    EXPECT_EQ(view->removed(), vst3::kResultOk);
    EXPECT_EQ(frame.timer, nullptr);
    EXPECT_EQ(frame.unregistered, 1);
    EXPECT_TRUE(frame.handlers.empty()) << "no handler is left with the host";
    EXPECT_FALSE(editor().isOpen());
    EXPECT_EQ(frame.references, 0) << "the run loop's reference is given back";
    view->release();
}

TEST_F(Ostra_VST3_EditorViewTest, AnX11ParentWithoutARunLoopIsRefusedAndOpensNothing)
{
    struct Case {
        const char* name;
        bool frame, offersRunLoop, acceptsTimers;
    };
    // Each case gets one step further before failing: no frame at all, a frame that offers no run
    // loop, and a run loop that refuses the timer. In the last case whatever was already obtained
    // must be given back, hence the checks for zero references and no handlers.
    for (const Case& c : {Case{"no frame", false, false, false}, Case{"a frame without a run loop", true, false, false},
                          Case{"a run loop refusing the timer", true, true, false}}) {
        // One descriptor is available, so a handler left registered after the refusal would show
        // up in the frame.
        const FakeEventDescriptors descriptors({7});
        vst3::IPlugView* view = wrapper->createView("editor");
        testsupport::RunLoopPlugFrame frame;
        frame.offersRunLoop = c.offersRunLoop;
        frame.acceptsTimers = c.acceptsTimers;
        if (c.frame) {
            ASSERT_EQ(view->setFrame(&frame), vst3::kResultOk);
        }
        EXPECT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(0x2a00007)), "X11EmbedWindowID"),
                  vst3::kResultFalse)
            << c.name;
        EXPECT_FALSE(editor().isOpen()) << c.name;
        EXPECT_EQ(editor().getFrame(), nullptr) << c.name << ": no frame, no window";
        EXPECT_EQ(static_cast<vst3::CPluginView*>(view)->getSystemWindow(), nullptr) << c.name;
        EXPECT_TRUE(frame.handlers.empty()) << c.name;
        EXPECT_EQ(frame.references, 0) << c.name;
        EXPECT_EQ(view->removed(), vst3::kResultOk) << c.name << ": a removed after a refused attach is harmless";
        view->release();
    }
}

TEST_F(Ostra_VST3_EditorViewTest, SizesGoThroughTheHostAndTheEditorFollowsWhatItGrants)
{
    vst3::IPlugView* view = wrapper->createView("editor");
    testsupport::RunLoopPlugFrame frame;
    ASSERT_EQ(view->setFrame(&frame), vst3::kResultOk);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(0x2a00007)), "X11EmbedWindowID"), vst3::kResultOk);

    // A zoom change: the window has the size already, the host is asked and grants it.
    EXPECT_EQ(wrapper->resizeWindow(1000, 700), 1);
    ASSERT_EQ(frame.resizeRequests.size(), 1u);
    EXPECT_EQ(frame.resizeRequests[0].right, 1000);
    EXPECT_EQ(frame.resizeRequests[0].bottom, 700);
    vst3::ViewRect rect{};
    view->getSize(&rect);
    EXPECT_EQ(rect.right, 1000) << "the granted size is the view's";
    EXPECT_EQ(rect.bottom, 700);
    EXPECT_TRUE(editor().sizesSet.empty()) << "the answer to its own request resizes nothing again";

    // The host settles on another size: the editor's window takes it.
    vst3::ViewRect granted{0, 0, 900, 650};
    // 900 x 650 differs from the current 1000 x 700, so the view hands it on to the editor.
    // Repeating it finds no difference and stops there.
    EXPECT_EQ(view->onSize(&granted), vst3::kResultOk);
    EXPECT_EQ(editor().sizesSet, (std::vector<std::pair<int32_t, int32_t>>{{900, 650}}));
    EXPECT_EQ(view->onSize(&granted), vst3::kResultOk);
    EXPECT_EQ(editor().sizesSet.size(), 1u) << "the same size again changes nothing";

    // Only the editor's own size is allowed; the user cannot drag it.
    EXPECT_EQ(view->canResize(), vst3::kResultFalse);
    // The proposed 113 x 25 is replaced while its corner stays: right becomes 10 + 800 and bottom
    // 20 + 600. The editor's own size is used, not the 900 x 650 the host granted just before.
    vst3::ViewRect wanted{10, 20, 123, 45};
    EXPECT_EQ(view->checkSizeConstraint(&wanted), vst3::kResultTrue);
    EXPECT_EQ(wanted.left, 10);
    EXPECT_EQ(wanted.top, 20);
    EXPECT_EQ(wanted.right, 10 + 800);
    EXPECT_EQ(wanted.bottom, 20 + 600);
    EXPECT_EQ(view->checkSizeConstraint(nullptr), vst3::kInvalidArgument);

    EXPECT_EQ(view->removed(), vst3::kResultOk);
    // This size differs from the last one, so only the closed state keeps it from the editor.
    vst3::ViewRect closed{0, 0, 640, 480};
    EXPECT_EQ(view->onSize(&closed), vst3::kResultOk);
    EXPECT_EQ(editor().sizesSet.size(), 1u) << "a closed view only keeps the size";
    view->release();
}

}  // namespace
