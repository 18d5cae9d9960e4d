/*
 * Hands a drop target one controller number as a fixed-size item, with no read position kept
 * between calls.
 */
#include "source/editor/CMidiDragContainer.h"

namespace Merra {

CMidiDragContainer::CMidiDragContainer(uint8_t controller, const CPoint& startPoint)
    : controller_(controller), startPoint_(startPoint)
{
    item_[0] = controller;
}

// The returned pointer leads into the container and lives no longer than it.
void* CMidiDragContainer::first(int32_t& size, int32_t& type)
{
    size = kItemSize;
    type = kDragMidiAssignment;
    return item_;
}

void* CMidiDragContainer::next(int32_t& size, int32_t& type)
{
    size = 0;
    type = kDragNone;
    return nullptr;
}

}  // namespace Merra
