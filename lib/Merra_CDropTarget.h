#pragma once

#include <cstdint>

#include "lib/Merra_CPoint.h"

namespace gui {
class DragData;
}

namespace Merra {

class CDragContainer;
class CFrameWin32;

// Drop effects a drag source offers and a target answers.
constexpr uint32_t kDropEffectNone = 0;
constexpr uint32_t kDropEffectCopy = 1;
constexpr uint32_t kDropEffectMove = 2;
constexpr uint32_t kDropEffectLink = 4;

// Lets other applications drop files and text onto the frame's window: wraps each drag's data
// in a drag container and hands enter, move, leave and drop to the frame at the window's current
// mouse position in GUI units. The platform's drag protocol calls it on the GUI thread, so the
// count and the shared current container are not guarded.
class CDropTarget {
public:
    explicit CDropTarget(CFrameWin32* window) : window_(window) {}

    int32_t addRef() { return ++referenceCount_; }
    // Deletes the object when the count was 1 or less.
    int32_t release();

    // The operations answer nothing: every step succeeds from the protocol's view.
    void dragEnter(gui::DragData* data, uint32_t keyState, const CPoint& point, uint32_t& effect);
    void dragOver(uint32_t keyState, const CPoint& point, uint32_t& effect);
    void dragLeave();
    // The effect stays as offered.
    void drop(gui::DragData* data, uint32_t keyState, const CPoint& point, uint32_t& effect);

    int32_t getReferenceCount() const { return referenceCount_; }
    // Copy, else move, else link; anything else stays as offered.
    static uint32_t reduceEffect(uint32_t offered);
    // The drag container of the drag in progress, shared by all targets; null between drags.
    static CDragContainer* getCurrentContainer();

private:
    ~CDropTarget() = default;
    bool mousePosition(CPoint& where) const;

    int32_t referenceCount_ = 0;
    CFrameWin32* window_;  // not counted
};

}  // namespace Merra
