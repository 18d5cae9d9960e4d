#pragma once

#include <cstdint>
#include <string>

#include "platform/os/OsModule.h"

namespace gui {
class NativeWindow;
}

namespace os {

// A window handle; a host's window arrives as an opaque value of the same type.
using WindowHandle = void*;

// The platform type under which a host hands plug-in views a parent window of this layer.
inline constexpr char kWindowPlatformType[] = "OsWindowHandle";
using WindowProcedure = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// What a window does with a message it does not handle itself.
intptr_t defaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

constexpr uint32_t kClassStyleVerticalRedraw = 0x0001;
constexpr uint32_t kClassStyleHorizontalRedraw = 0x0002;
constexpr uint32_t kWindowStyleChild = 0x40000000;
constexpr uint32_t kWindowStyleVisible = 0x10000000;
constexpr int32_t kShowNormal = 1;
constexpr intptr_t kIconApplication = 32512;
constexpr intptr_t kCursorArrow = 32512;

// Error codes of the window calls, read with lastError on the failing thread.
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorInvalidWindowHandle = 1400;
constexpr uint32_t kErrorCannotFindWindowClass = 1407;
constexpr uint32_t kErrorClassAlreadyExists = 1410;
constexpr uint32_t kErrorClassDoesNotExist = 1411;

struct WindowClass {
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    ModuleHandle instance = nullptr;
    intptr_t icon = 0;
    intptr_t cursor = 0;
    intptr_t background = 0;  // a brush handle or a system colour index + 1
    const char16_t* className = nullptr;
};

// A class name is unique per module instance.
bool registerWindowClass(const WindowClass& windowClass);
bool unregisterWindowClass(const char16_t* className, ModuleHandle instance);
bool isWindowClassRegistered(const char16_t* className, ModuleHandle instance);

// Null on failure, with the reason in lastError. The native window takes the visual (the window
// system's own when 0), as windows that OpenGL draws into need.
WindowHandle createWindow(uint32_t extendedStyle, const char16_t* className, const char16_t* title,
                          uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                          WindowHandle parent, ModuleHandle instance, uintptr_t visual = 0);
// Destroys the window's children with it.
bool destroyWindow(WindowHandle window);
bool showWindow(WindowHandle window, int32_t command);
// The whole client area, without erasing.
bool invalidateWindow(WindowHandle window);
bool updateWindow(WindowHandle window);
bool isWindow(WindowHandle window);
uint32_t lastError();

// Every window is this record; a child of a window with a native window, or of a host's window,
// also has a native window (a child of our parent's native window, or of the host's window when
// the parent is not ours), on X11 or on the fake window system. Windows under records without
// native windows are records only.
struct WindowInfo {
    WindowHandle parent = nullptr;
    std::u16string className;
    std::u16string title;
    uint32_t style = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool visible = false;
    int32_t pendingPaints = 0;  // invalidations not yet painted by an update
    uintptr_t nativeId = 0;     // the native window's id, 0 without one
    void* userData = nullptr;
};

bool getWindowInfo(WindowHandle window, WindowInfo& info);
// The window's own value (a window procedure's object); null for none or an unknown window.
bool setWindowUserData(WindowHandle window, void* data);
void* getWindowUserData(WindowHandle window);
// The parent when it is one of our windows; null for a top-level window or a host's window,
// which this module neither measures nor resizes.
WindowHandle getOwnParent(WindowHandle window);
// The top-most of our windows above the window (the window itself when it has no own parent).
WindowHandle getOwnTopLevel(WindowHandle window);
// Resizes the window (and its native window) without moving it.
bool setWindowSize(WindowHandle window, int32_t width, int32_t height);

// The dialog-frame height a size walk measures against. X11 draws no dialog frames; the value
// is the common Windows one, so that walks over our own windows take the same turns.
constexpr int32_t kDialogFrameHeight = 3;
// The native window of a window, null without one. GUI thread only.
gui::NativeWindow* nativeWindow(WindowHandle window);

}  // namespace os
