/*
 * Carries a byte copy of a modulation source's record through a drag, beside a pointer to the
 * source itself.
 */
#include "source/editor/CModDragContainer.h"

#include "source/modmatrix/ModRecords.h"

namespace Merra {

// A null record gives an empty payload whatever the size, because both ends of the range are then
// null.
CModDragContainer::CModDragContainer(const void* record, size_t size)
    : record_(static_cast<const uint8_t*>(record), static_cast<const uint8_t*>(record) + (record ? size : 0))
{
}

CModDragContainer* CModDragContainer::create(mod_source_t* source, const CPoint& grabPoint)
{
    auto* drag = new CModDragContainer(source, source ? sizeof(mod_source_t) : 0);
    drag->source_ = source;
    drag->grabPoint_ = grabPoint;
    return drag;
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
