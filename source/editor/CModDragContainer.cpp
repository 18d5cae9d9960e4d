#include "source/editor/CModDragContainer.h"

namespace Merra {

CModDragContainer::CModDragContainer(const void* record, size_t size)
    : record_(static_cast<const uint8_t*>(record), static_cast<const uint8_t*>(record) + (record ? size : 0))
{
}

void* CModDragContainer::first(int32_t& size, int32_t& type)
{
    size = int32_t(record_.size());
    type = kDragModulationSource;
    return record_.data();
}

void* CModDragContainer::next(int32_t& size, int32_t& type)
{
    size = 0;
    type = kDragNone;
    return nullptr;
}

}  // namespace Merra
