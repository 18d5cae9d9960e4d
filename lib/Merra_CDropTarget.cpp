/*
 * Passes a window's drag and drop events to its frame. dragEnter wraps the dragged data in a
 * container, which dragOver hands on and which dragLeave or drop releases. That container is
 * shared by all drop targets, so one drag is followed at a time.
 */
#include "lib/Merra_CDropTarget.h"

#include "Controls/Merra_CDragContainer.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32.h"

namespace Merra {

namespace {

CDragContainer* currentContainer = nullptr;  // GUI thread only

}  // namespace

CDragContainer* CDropTarget::getCurrentContainer() { return currentContainer; }

int32_t CDropTarget::release()
{
    // The last reference deletes the object without counting down, and 0 is returned as a constant
    // because the members are gone by then.
    if (referenceCount_ <= 1) {
        delete this;
        return 0;
    }
    return --referenceCount_;
}

// Picks one effect from a set of flags, copy before move before link: move and link together give
// move.
uint32_t CDropTarget::reduceEffect(uint32_t offered)
{
    if (offered & kDropEffectCopy)
        return kDropEffectCopy;
    if (offered & kDropEffectMove)
        return kDropEffectMove;
    if (offered & kDropEffectLink)
        return kDropEffectLink;
    return offered;
}

bool CDropTarget::mousePosition(CPoint& where) const
{
    where = CPoint();
    // The position comes from the window, so the point passed with the event is ignored.
    window_->getCurrentMousePosition(where);
    return window_->getFrame() != nullptr;
}

void CDropTarget::dragEnter(gui::DragData* data, uint32_t, const CPoint&, uint32_t& effect)
{
    if (!data || !window_) {
        effect = kDropEffectNone;
        return;
    }
    // A drag that never left or dropped gives up its container to the new one.
    if (currentContainer)
        currentContainer->forget();
    currentContainer = new CDragContainer(data);
    CPoint where;
    if (mousePosition(where))
        window_->getFrame()->onDragEnter(currentContainer, where);
    effect = reduceEffect(effect);
}

void CDropTarget::dragOver(uint32_t, const CPoint&, uint32_t& effect)
{
    if (!currentContainer || !window_)
        return;
    CPoint where;
    if (mousePosition(where))
        window_->getFrame()->onDragMove(currentContainer, where);
    effect = reduceEffect(effect);
}

void CDropTarget::dragLeave()
{
    if (!currentContainer || !window_)
        return;
    CPoint where;
    if (mousePosition(where))
        window_->getFrame()->onDragLeave(currentContainer, where);
    // Released only after the frame has been told, since the frame is handed the container.
    currentContainer->forget();
    currentContainer = nullptr;
}

void CDropTarget::drop(gui::DragData*, uint32_t, const CPoint&, uint32_t&)
{
    if (!currentContainer || !window_)
        return;
    CPoint where;
    if (mousePosition(where))
        window_->getFrame()->onDrop(currentContainer, where);
    currentContainer->forget();
    currentContainer = nullptr;
}

}  // namespace Merra
