/*
 * Drives the VST2 editor window through creation, opening, sizing, input and closing, and looks at
 * the resulting windows through the os layer. A recording editor stands behind the window and
 * notes the calls it gets, so a test can compare both ends of one action. Creating the object
 * registers a window class named after its own address, open creates a child of that class and
 * opens the editor in it, and close undoes both. The failure tests interfere with that
 * registration, before or after construction, and restore the balance at the end.
 */
#include "framework/vst2/COstraVST2_Editor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "framework/CKeyCode.h"
#include "framework/ModuleEntry.h"

using Ostra::COstraVST2_Editor;

namespace {

// A core editor that records what the window asks of it.
class RecordingEditor : public Ostra::IPluginEditor {
public:
    void open(void* parent) override
    {
        openedIn = parent;
        ++opens;
    }
    void close() override { ++closes; }
    int32_t setOpenMode(int32_t) override { return 1; }
    int32_t getSize(int32_t& w, int32_t& h) override
    {
        w = width;
        h = height;
        return 1;
    }
    void setSize(int32_t, int32_t) override {}
    // Derived from the two counters, so it is true after one open and false again after the
    // matching close.
    bool isOpen() override { return opens > closes; }
    void idle() override {}
    void notify(const char*) override {}
    void parameterChanged(Ostra::IPluginParameter*, Merra::CView*) override {}
    void updateAllParameters() override {}
    int32_t onWheel(float distance) override
    {
        lastWheel = distance;
        return 1;
    }
    int32_t onKeyDown(Merra::CKeyCode* key) override
    {
        // Copies the key instead of keeping the pointer, so the test can read it after the call
        // has returned.
        lastKey = *key;
        return answer;
    }
    int32_t onKeyUp(Merra::CKeyCode* key) override
    {
        lastKey = *key;
        // One more than the key-down answer, so a window that mixed up the two calls would return
        // the wrong number: with answer 1, down gives 1 and up gives 2.
        return answer + 1;
    }

    int32_t width = 640;
    int32_t height = 480;
    int opens = 0;
    int closes = 0;
    void* openedIn = nullptr;
    float lastWheel = 0.0f;
    Merra::CKeyCode lastKey;
    int32_t answer = 0;
};

// Rebuilds the class name independently of the window: the prefix plus the low 32 bits of the
// address as eight uppercase hex digits. Address 0x7FFE12345678 gives OstraVST2_12345678.
std::u16string expectedClassName(const void* address)
{
    // The prefix has 10 characters and the digits 8, so 19 bytes with the terminator fit.
    char name[32];
    std::snprintf(name, sizeof(name), "OstraVST2_%08X",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(address) & 0xFFFFFFFFu));
    // Widening char by char is enough because the name is plain ASCII.
    return std::u16string(name, name + std::char_traits<char>::length(name));
}

int hostWindow = 0;  // stands for the host's window; only its address is used
void* const kHostWindow = &hostWindow;

}  // namespace

TEST(COstraVST2_Editor, RegistersAClassNamedAfterItsAddress)
{
    RecordingEditor core;
    // Held by pointer so that the test can destroy it early and then look at what is left.
    auto window = std::make_unique<COstraVST2_Editor>(nullptr, &core);
    EXPECT_TRUE(window->isRegistered());
    EXPECT_EQ(std::u16string(window->getClassName()), expectedClassName(window.get()));
    // Copied because the name is still needed after the window object is gone.
    const std::u16string name = window->getClassName();
    EXPECT_TRUE(os::isWindowClassRegistered(name.c_str(), Ostra::getModuleHandle()));
    window.reset();
    EXPECT_FALSE(os::isWindowClassRegistered(name.c_str(), Ostra::getModuleHandle())) << "unregistered on destruction";
}

TEST(COstraVST2_Editor, GetRectReportsTheEditorSizeBeforeOpen)
{
    RecordingEditor core;
    COstraVST2_Editor window(nullptr, &core);
    ERect* rect = nullptr;
    EXPECT_EQ(window.getRect(&rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 480);
    EXPECT_EQ(rect->right, 640);

    // Without an editor the call still succeeds and reports an empty rectangle, replacing the 480
    // and 640 read before.
    COstraVST2_Editor empty(nullptr, nullptr);
    EXPECT_EQ(empty.getRect(&rect), 1);
    EXPECT_EQ(rect->bottom, 0);
    EXPECT_EQ(rect->right, 0);
}

TEST(COstraVST2_Editor, OpenCreatesAVisibleChildAndOpensTheEditorInIt)
{
    RecordingEditor core;
    COstraVST2_Editor window(nullptr, &core);
    ASSERT_EQ(window.open(kHostWindow), 1);
    // Kept in a local because the getter returns null after close, while the test still has to ask
    // whether that window exists.
    os::WindowHandle child = window.getChildWindow();
    os::WindowInfo info;
    ASSERT_TRUE(os::getWindowInfo(child, info));
    EXPECT_EQ(info.parent, kHostWindow);
    EXPECT_EQ(info.className, std::u16string(window.getClassName()));
    EXPECT_EQ(info.title, u"OSTRA_VST2");
    EXPECT_EQ(info.style, os::kWindowStyleChild | os::kWindowStyleVisible);
    EXPECT_EQ(info.x, 0);
    EXPECT_EQ(info.y, 0);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);
    EXPECT_TRUE(info.visible);
    EXPECT_EQ(info.pendingPaints, 0) << "invalidated and updated";
    EXPECT_EQ(core.opens, 1);
    // The editor gets the new child as its parent, not the host's window.
    EXPECT_EQ(core.openedIn, child);
    EXPECT_EQ(window.getParentWindow(), kHostWindow);
    EXPECT_TRUE(window.isOpen());

    window.close();
    EXPECT_EQ(core.closes, 1);
    EXPECT_FALSE(os::isWindow(child));
    EXPECT_EQ(window.getChildWindow(), nullptr);
    EXPECT_FALSE(window.isOpen());
}

// Both objects are alive at once, so their addresses differ and so do the class names; a shared
// name would make the second registration collide with the first.
TEST(COstraVST2_Editor, TwoInstancesUseTwoClassesAndBothOpen)
{
    RecordingEditor first, second;
    COstraVST2_Editor a(nullptr, &first);
    COstraVST2_Editor b(nullptr, &second);
    EXPECT_NE(std::u16string(a.getClassName()), std::u16string(b.getClassName()));
    EXPECT_EQ(a.open(kHostWindow), 1);
    EXPECT_EQ(b.open(kHostWindow), 1);
    EXPECT_NE(a.getChildWindow(), b.getChildWindow());
    a.close();
    b.close();
}

// An unmatched close must not reach the editor, and a null parent makes open return 0 before the
// editor is touched.
TEST(COstraVST2_Editor, CloseWithoutOpenAndOpenWithoutParentDoNothing)
{
    RecordingEditor core;
    COstraVST2_Editor window(nullptr, &core);
    window.close();
    EXPECT_EQ(core.closes, 0);
    EXPECT_EQ(window.open(nullptr), 0);
    EXPECT_EQ(core.opens, 0);
}

TEST(COstraVST2_Editor, NoEditorStillGivesAnEmptyChild)
{
    COstraVST2_Editor window(nullptr, nullptr);
    ASSERT_EQ(window.open(kHostWindow), 1);
    os::WindowInfo info;
    ASSERT_TRUE(os::getWindowInfo(window.getChildWindow(), info));
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.height, 0);
    VstKeyCode key{'a', 0, 0};
    // With no editor to ask, input is answered with 0, meaning not handled.
    EXPECT_EQ(window.onKeyDown(key), 0);
    EXPECT_EQ(window.onKeyUp(key), 0);
    EXPECT_EQ(window.onWheel(1.0f), 0);
    window.close();
}

TEST(COstraVST2_Editor, FailedRegistrationMakesEveryOpenFail)
{
    // Take the class name this object will build before it is constructed at that address.
    alignas(COstraVST2_Editor) unsigned char storage[sizeof(COstraVST2_Editor)] = {};
    const std::u16string name = expectedClassName(storage);
    os::WindowClass taken;
    taken.className = name.c_str();
    taken.instance = Ostra::getModuleHandle();
    ASSERT_TRUE(os::registerWindowClass(taken));

    RecordingEditor core;
    // Construction has to survive the name clash: it only records that registration failed, and
    // open then refuses.
    auto* window = new (storage) COstraVST2_Editor(nullptr, &core);
    EXPECT_FALSE(window->isRegistered());
    EXPECT_EQ(window->open(kHostWindow), 0);
    EXPECT_EQ(core.opens, 0);
    // An object made by placement new has no delete, so the destructor is called directly; the
    // storage itself goes with the scope.
    window->~COstraVST2_Editor();
    EXPECT_TRUE(os::isWindowClassRegistered(name.c_str(), Ostra::getModuleHandle()))
        << "a class it did not register is not unregistered";
    // The test registered this class, so the test removes it.
    os::unregisterWindowClass(name.c_str(), Ostra::getModuleHandle());
}

TEST(COstraVST2_Editor, FailedChildCreationForgetsTheParentAndKeepsTheReason)
{
    RecordingEditor core;
    COstraVST2_Editor window(nullptr, &core);
    // Removing the class behind the object's back lets registration succeed but makes the creation
    // of the child fail, which is a different path from the test above.
    ASSERT_TRUE(os::unregisterWindowClass(window.getClassName(), Ostra::getModuleHandle()));
    EXPECT_EQ(window.open(kHostWindow), 0);
    // The parent must not be left set after a failed open, or the object would look half open.
    EXPECT_EQ(window.getParentWindow(), nullptr);
    EXPECT_EQ(window.getChildWindow(), nullptr);
    EXPECT_EQ(window.getOpenError(), os::kErrorCannotFindWindowClass);
    EXPECT_EQ(core.opens, 0);
    // Put the class back so that the destructor's unregistration finds it.
    os::WindowClass again;
    again.className = window.getClassName();
    again.instance = Ostra::getModuleHandle();
    ASSERT_TRUE(os::registerWindowClass(again));
}

TEST(COstraVST2_Editor, KeysAndWheelReachTheEditorWithItsAnswer)
{
    RecordingEditor core;
    core.answer = 1;
    COstraVST2_Editor window(nullptr, &core);
    // Character, virtual key and two combined modifier bits all differ from their defaults, so a
    // field lost on the way to the editor is noticed.
    VstKeyCode key{'q', Merra::CKeyCode::kReturn, Merra::CKeyCode::kModShift | Merra::CKeyCode::kModControl};
    EXPECT_EQ(window.onKeyDown(key), 1);
    EXPECT_EQ(core.lastKey.character, 'q');
    EXPECT_EQ(core.lastKey.virtualKey, Merra::CKeyCode::kReturn);
    EXPECT_EQ(core.lastKey.modifiers, Merra::CKeyCode::kModShift | Merra::CKeyCode::kModControl);
    EXPECT_EQ(window.onKeyUp(key), 2);
    // The wheel result is the recorder's constant 1 and does not depend on answer.
    EXPECT_EQ(window.onWheel(-2.5f), 1);
    EXPECT_FLOAT_EQ(core.lastWheel, -2.5f);
}
