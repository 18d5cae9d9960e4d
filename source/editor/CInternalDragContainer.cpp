/*
 * Presents one stored text as a single-item drag; the returned pointer stays owned by the
 * container.
 */
#include "source/editor/CInternalDragContainer.h"

void* CInternalDragContainer::first(int32_t& size, int32_t& type)
{
    size = int32_t(text_.size() + 1);
    type = Merra::kDragInternalText;
    return text_.data();
}

void* CInternalDragContainer::next(int32_t& size, int32_t& type)
{
    size = 0;
    type = Merra::kDragNone;
    return nullptr;
}
