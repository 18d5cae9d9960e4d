#include "platform/os/OsWindow.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace os {

namespace {

struct Windows {
    std::mutex mutex;
    std::map<std::pair<std::u16string, ModuleHandle>, WindowClass> classes;
    std::map<WindowHandle, std::unique_ptr<WindowInfo>> windows;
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
                          WindowHandle parent, ModuleHandle instance)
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
    WindowHandle handle = record.get();
    state.windows[handle] = std::move(record);
    return handle;
}

bool destroyWindow(WindowHandle window)
{
    Windows& state = windows();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.windows.erase(window) == 0)
        return fail(kErrorInvalidWindowHandle);
    return true;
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
