#include "platform/os/OsWindow.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gui/window/WindowSystem.h"

namespace os {

namespace {

struct Windows {
    std::mutex mutex;
    std::map<std::pair<std::u16string, ModuleHandle>, WindowClass> classes;
    std::map<WindowHandle, std::unique_ptr<WindowInfo>> windows;
    std::map<WindowHandle, std::unique_ptr<gui::NativeWindow>> natives;
};

Windows& windows()
{
    // Never destroyed: objects torn down at exit may still call in.
    static Windows* instance = new Windows;
    return *instance;
}

thread_local uint32_t threadLastError = 0;

bool fail(uint32_t code)
{
    threadLastError = code;
    return false;
}

// Caller holds the mutex.
WindowInfo* find(Windows& state, WindowHandle window)
{
    auto found = state.windows.find(window);
    return found == state.windows.end() ? nullptr : found->second.get();
}

template <typename Change>
bool changeWindow(WindowHandle window, Change change)
{
    Windows& state = windows();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowInfo* record = find(state, window);
    if (!record)
        return fail(kErrorInvalidWindowHandle);
    return change(*record);
}

}  // namespace

intptr_t defaultWindowProcedure(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

bool registerWindowClass(const WindowClass& windowClass)
{
    if (!windowClass.className || !*windowClass.className)
        return fail(kErrorInvalidParameter);
    Windows& state = windows();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto key = std::make_pair(std::u16string(windowClass.className), windowClass.instance);
    if (state.classes.count(key))
        return fail(kErrorClassAlreadyExists);
    WindowClass stored = windowClass;
    stored.className = nullptr;  // the key keeps the name; the caller's text may go
    state.classes[key] = stored;
    return true;
}

bool unregisterWindowClass(const char16_t* className, ModuleHandle instance)
{
    if (!className)
        return fail(kErrorInvalidParameter);
    Windows& state = windows();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.classes.erase(std::make_pair(std::u16string(className), instance)) == 0)
        return fail(kErrorClassDoesNotExist);
    return true;
}

bool isWindowClassRegistered(const char16_t* className, ModuleHandle instance)
{
    if (!className)
        return false;
    Windows& state = windows();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.classes.count(std::make_pair(std::u16string(className), instance)) > 0;
}

WindowHandle createWindow(uint32_t /*extendedStyle*/, const char16_t* className, const char16_t* title,
                          uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                          WindowHandle parent, ModuleHandle instance, uintptr_t visual)
{
    if (!className) {
        fail(kErrorInvalidParameter);
        return nullptr;
    }
    Windows& state = windows();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.classes.count(std::make_pair(std::u16string(className), instance))) {
        fail(kErrorCannotFindWindowClass);
        return nullptr;
    }
    // A child window needs a parent; a host's parent is not ours to check beyond that.
    if ((style & kWindowStyleChild) && !parent) {
        fail(kErrorInvalidWindowHandle);
        return nullptr;
    }
    uintptr_t nativeParent = 0;
    if (parent) {
        const WindowInfo* parentRecord = find(state, parent);
        nativeParent = parentRecord ? parentRecord->nativeId : reinterpret_cast<uintptr_t>(parent);
    }
    auto record = std::make_unique<WindowInfo>();
    record->parent = parent;
    record->className = className;
    record->title = title ? title : u"";
    record->style = style;
    record->x = x;
    record->y = y;
    record->width = width;
    record->height = height;
    record->visible = (style & kWindowStyleVisible) != 0;
    // On X11, children get a native window; the host's window id comes as the parent handle.
    std::unique_ptr<gui::NativeWindow> native;
    gui::WindowSystem& system = gui::activeWindowSystem();
    if (nativeParent) {
        native = system.createChild(nativeParent, std::max(width, 1), std::max(height, 1), visual);
        if (!native) {
            fail(kErrorInvalidWindowHandle);
            return nullptr;
        }
        record->nativeId = native->handle();
    }
    WindowHandle handle = record.get();
    state.windows[handle] = std::move(record);
    if (native)
        state.natives[handle] = std::move(native);
    return handle;
}

bool destroyWindow(WindowHandle window)
{
    Windows& state = windows();
    std::vector<std::unique_ptr<gui::NativeWindow>> natives;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!find(state, window))
            return fail(kErrorInvalidWindowHandle);
        // The window and its descendants, children before their parents.
        std::vector<WindowHandle> doomed = {window};
        for (size_t k = 0; k < doomed.size(); ++k)
            for (const auto& [handle, record] : state.windows)
                if (record->parent == doomed[k])
                    doomed.push_back(handle);
        for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
            auto native = state.natives.find(*it);
            if (native != state.natives.end()) {
                natives.push_back(std::move(native->second));
                state.natives.erase(native);
            }
            state.windows.erase(*it);
        }
    }
    natives.clear();  // the native windows go outside the lock
    return true;
}

gui::NativeWindow* nativeWindow(WindowHandle window)
{
    Windows& state = windows();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = state.natives.find(window);
    return found == state.natives.end() ? nullptr : found->second.get();
}

bool showWindow(WindowHandle window, int32_t command)
{
    // Answers whether the window was visible before, as the system call does.
    return changeWindow(window, [command](WindowInfo& record) {
        const bool wasVisible = record.visible;
        record.visible = command != 0;
        return wasVisible;
    });
}

bool invalidateWindow(WindowHandle window)
{
    if (gui::NativeWindow* native = nativeWindow(window))
        native->invalidate(0, 0, native->width(), native->height());
    return changeWindow(window, [](WindowInfo& record) {
        ++record.pendingPaints;
        return true;
    });
}

bool updateWindow(WindowHandle window)
{
    return changeWindow(window, [](WindowInfo& record) {
        record.pendingPaints = 0;
        return true;
    });
}

bool isWindow(WindowHandle window)
{
    Windows& state = windows();
    std::lock_guard<std::mutex> lock(state.mutex);
    return find(state, window) != nullptr;
}

uint32_t lastError() { return threadLastError; }

bool getWindowInfo(WindowHandle window, WindowInfo& info)
{
    Windows& state = windows();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowInfo* record = find(state, window);
    if (!record)
        return false;
    info = *record;
    return true;
}

}  // namespace os

namespace os {

bool setWindowUserData(WindowHandle window, void* data)
{
    return changeWindow(window, [data](WindowInfo& record) {
        record.userData = data;
        return true;
    });
}

void* getWindowUserData(WindowHandle window)
{
    Windows& state = windows();
    std::lock_guard<std::mutex> lock(state.mutex);
    const WindowInfo* record = find(state, window);
    return record ? record->userData : nullptr;
}

WindowHandle getOwnParent(WindowHandle window)
{
    Windows& state = windows();
    std::lock_guard<std::mutex> lock(state.mutex);
    const WindowInfo* record = find(state, window);
    return record && find(state, record->parent) ? record->parent : nullptr;
}

WindowHandle getOwnTopLevel(WindowHandle window)
{
    Windows& state = windows();
    std::lock_guard<std::mutex> lock(state.mutex);
    const WindowInfo* record = find(state, window);
    if (!record)
        return nullptr;
    while (const WindowInfo* parent = find(state, record->parent)) {
        window = record->parent;
        record = parent;
    }
    return window;
}

bool setWindowSize(WindowHandle window, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return fail(kErrorInvalidParameter);
    gui::NativeWindow* native = nativeWindow(window);
    if (!changeWindow(window, [width, height](WindowInfo& record) {
            record.width = width;
            record.height = height;
            return true;
        }))
        return false;
    // The native call outside the lock: on X11 it goes to the server.
    if (native)
        native->setSize(width, height);
    return true;
}

}  // namespace os
