#pragma once

#include <cstdint>
#include <vector>

#include "Controls/Merra_CDragContainer.h"
#include "lib/Merra_CPoint.h"

struct mod_source_t;

namespace Merra {

// The payload of a modulation source's drag: one item, the source's record, whose name comes
// first, so the item's text is the source's name.
class CModDragContainer : public CDragContainer {
public:
    CModDragContainer(const void* record, size_t size);

    // A copy of the source's record with the source kept for the drop; the grab point is where
    // the drag started, in frame coordinates. One reference, the caller's.
    static CModDragContainer* create(mod_source_t* source, const CPoint& grabPoint);

    void* first(int32_t& size, int32_t& type) override;
    void* next(int32_t& size, int32_t& type) override;
    int32_t getType() const override { return kDragModulationSource; }
    int32_t getCount() const override { return 1; }

    // Null for a container made from a bare record.
    mod_source_t* getSource() const { return source_; }
    const CPoint& getGrabPoint() const { return grabPoint_; }

private:
    std::vector<uint8_t> record_;
    mod_source_t* source_ = nullptr;  // not owned
    CPoint grabPoint_;
};

}  // namespace Merra
