#pragma once

#include <cstdint>
#include <functional>

#include "platform/os/OsWindow.h"

namespace gui {

class DragData;

// What a window answers to drags from other applications; effects are the bits copy 1,
// move 2, link 4. The drag protocol calls these on the GUI thread.
struct DropTargetCallbacks {
    std::function<void(DragData* data, uint32_t& effect)> enter;
    std::function<void(uint32_t& effect)> over;
    std::function<void()> leave;
    std::function<void(DragData* data, uint32_t& effect)> drop;
    // Called once when the registration ends: the registry's reference goes.
    std::function<void()> revoked;
};

// One target per window; registering again replaces (and revokes) the earlier one. False for a
// missing window.
bool registerDragDrop(os::WindowHandle window, DropTargetCallbacks callbacks);
// Ends the window's registration; nothing for a window without one.
void revokeDragDrop(os::WindowHandle window);
// The window's target for the drag protocol; null when it has none.
const DropTargetCallbacks* findDropTarget(os::WindowHandle window);
// The same, by the native window's id.
const DropTargetCallbacks* findDropTargetByNative(uintptr_t nativeId);

}  // namespace gui
