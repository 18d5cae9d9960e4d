#include "source/editor/CMidiDragContainer.h"

namespace Merra {

void* CMidiDragContainer::first(int32_t& size, int32_t& type)
{
    size = int32_t(assignment_.size() + 1);
    type = kDragMidiAssignment;
    return assignment_.data();
}

void* CMidiDragContainer::next(int32_t& size, int32_t& type)
{
    size = 0;
    type = kDragNone;
    return nullptr;
}

}  // namespace Merra
