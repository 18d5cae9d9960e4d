#include "platform/gui/dnd/DropRegistry.h"

#include <map>

#include "platform/gui/window/NativeWindow.h"

namespace gui {

namespace {

// GUI thread only, like the windows themselves.
std::map<os::WindowHandle, DropTargetCallbacks>& registry()
{
    static std::map<os::WindowHandle, DropTargetCallbacks> targets;
    return targets;
}

}  // namespace

bool registerDragDrop(os::WindowHandle window, DropTargetCallbacks callbacks)
{
    if (!window)
        return false;
    revokeDragDrop(window);
    registry()[window] = std::move(callbacks);
    return true;
}

void revokeDragDrop(os::WindowHandle window)
{
    auto found = registry().find(window);
    if (found == registry().end())
        return;
    std::function<void()> revoked = std::move(found->second.revoked);
    registry().erase(found);
    if (revoked)
        revoked();
}

const DropTargetCallbacks* findDropTarget(os::WindowHandle window)
{
    auto found = registry().find(window);
    return found == registry().end() ? nullptr : &found->second;
}

const DropTargetCallbacks* findDropTargetByNative(uintptr_t nativeId)
{
    for (auto& [window, callbacks] : registry()) {
        const NativeWindow* native = os::nativeWindow(window);
        if (native && native->handle() == nativeId)
            return &callbacks;
    }
    return nullptr;
}

}  // namespace gui
