/*
 * Shows a plug-in's editor inside a VST2 host. The constructor registers a window class of its
 * own, open creates a child window of that class in the host's window and lets the plug-in editor
 * open inside it, and close takes both down again. Size, key and wheel calls are passed to the
 * plug-in editor, with neutral answers when there is none.
 */
#include "framework/vst2/COstraVST2_Editor.h"

#include <algorithm>
#include <cstdio>

#include "framework/CKeyCode.h"
#include "framework/HostEventLoop.h"
#include "framework/ModuleEntry.h"

namespace Ostra {

namespace {

// Background brush value 5: the system window colour.
constexpr intptr_t kWindowBackground = 5;

// ERect has 16-bit coordinates: 40000 becomes 32767 instead of wrapping to a negative number, and
// -5 becomes 0.
int16_t toCoordinate(int32_t value) { return static_cast<int16_t>(std::clamp(value, 0, 32767)); }

Merra::CKeyCode toKeyCode(const VstKeyCode& keyCode)
{
    Merra::CKeyCode key;
    key.character = keyCode.character;
    key.virtualKey = keyCode.virt;
    key.modifiers = keyCode.modifier;
    return key;
}

}  // namespace

COstraVST2_Editor::COstraVST2_Editor(AudioEffect* wrapper, IPluginEditor* editor)
    : AEffEditor(wrapper), editor(editor)
{
    // The low 32 bits of the address, so that every editor object has its own class.
    char name[32];
    // An address ending in 12345678 gives "OstraVST2_12345678"; with the terminator that is 19 of
    // the 32 characters.
    std::snprintf(name, sizeof(name), "OstraVST2_%08X",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this) & 0xFFFFFFFFu));
    // The name is plain ASCII, so widening each character gives the same text in UTF-16.
    for (size_t i = 0; name[i]; ++i)
        className[i] = static_cast<char16_t>(name[i]);

    windowClass.style = os::kClassStyleHorizontalRedraw | os::kClassStyleVerticalRedraw;
    windowClass.procedure = &os::defaultWindowProcedure;  // the editor's own window does the work
    windowClass.instance = getModuleHandle();
    windowClass.icon = os::kIconApplication;
    windowClass.cursor = os::kCursorArrow;
    windowClass.background = kWindowBackground;
    windowClass.className = className;
    // Remembered because open refuses to work without the class and the destructor removes only a
    // class that was registered.
    registered = os::registerWindowClass(windowClass);
}

COstraVST2_Editor::~COstraVST2_Editor()
{
    if (registered)
        os::unregisterWindowClass(className, getModuleHandle());
}

void COstraVST2_Editor::editorSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (editor)
        editor->getSize(width, height);
}

int32_t COstraVST2_Editor::getRect(ERect** out)
{
    int32_t width, height;
    editorSize(width, height);
    rect.top = 0;
    rect.left = 0;
    rect.bottom = toCoordinate(height);
    rect.right = toCoordinate(width);
    // The host gets a pointer to a member: it is valid as long as this object, and the next call
    // overwrites its content.
    if (out)
        *out = &rect;
    return 1;
}

int32_t COstraVST2_Editor::open(void* parent)
{
    if (!registered || !parent)
        return 0;
    int32_t width, height;
    editorSize(width, height);
    parentWindow = parent;
    childWindow = os::createWindow(0, className, u"OSTRA_VST2", os::kWindowStyleChild | os::kWindowStyleVisible,
                                   0, 0, width, height, parent, getModuleHandle());
    if (!childWindow) {
        parentWindow = nullptr;
        // Read here, before another system call can replace the error code.
        openError = os::lastError();
        return 0;
    }
    openError = 0;
    systemWindow = parent;
    // The plug-in editor needs an existing window as its parent, so it opens only after the child
    // window is created and shown.
    os::showWindow(childWindow, os::kShowNormal);
    if (editor)
        editor->open(childWindow);
    // Marks the whole window as dirty and paints it at once instead of waiting for the host's
    // message loop.
    os::invalidateWindow(childWindow);
    os::updateWindow(childWindow);
    return 1;
}

void COstraVST2_Editor::close()
{
    // The plug-in editor closes first, while its parent window still exists. A second close finds
    // no window and does nothing more.
    if (childWindow) {
        if (editor)
            editor->close();
        os::destroyWindow(childWindow);
    }
    childWindow = nullptr;
    systemWindow = nullptr;
}

// A host that idles this editor on another thread than the one that pumps the window system
// hands the work to that thread.
void COstraVST2_Editor::idle() { HostEventLoop::idleFromHost(); }

int32_t COstraVST2_Editor::onKeyDown(VstKeyCode& keyCode)
{
    if (!editor)
        return 0;
    // The editor works on a local copy, so changes it makes to the key do not reach the host's
    // structure.
    Merra::CKeyCode key = toKeyCode(keyCode);
    return editor->onKeyDown(&key);
}

int32_t COstraVST2_Editor::onKeyUp(VstKeyCode& keyCode)
{
    if (!editor)
        return 0;
    Merra::CKeyCode key = toKeyCode(keyCode);
    return editor->onKeyUp(&key);
}

int32_t COstraVST2_Editor::onWheel(float distance) { return editor ? editor->onWheel(distance) : 0; }

}  // namespace Ostra
