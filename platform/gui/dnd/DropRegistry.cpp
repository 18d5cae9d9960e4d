#include "platform/gui/dnd/DropRegistry.h"

#include <map>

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

}  // namespace gui
