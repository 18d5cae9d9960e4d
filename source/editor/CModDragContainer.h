#pragma once

#include <cstdint>
#include <vector>

#include "Controls/Merra_CDragContainer.h"

namespace Merra {

// The payload of a modulation source's drag: one item, the source's record.
class CModDragContainer : public CDragContainer {
public:
    CModDragContainer(const void* record, size_t size);

    void* first(int32_t& size, int32_t& type) override;
    void* next(int32_t& size, int32_t& type) override;
    int32_t getType() const override { return kDragModulationSource; }
    int32_t getCount() const override { return 1; }

private:
    std::vector<uint8_t> record_;
};

}  // namespace Merra
