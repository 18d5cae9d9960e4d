#pragma once

#include <cstdint>
#include <string>

#include "Controls/Merra_CDragContainer.h"
#include "lib/Merra_CPoint.h"

namespace Merra {

// The payload of a MIDI controller assignment's drag: one 8-byte item holding the controller
// number in its first byte; as text "CC " and the number in decimal. The start point is where
// the drag began.
class CMidiDragContainer : public CDragContainer {
public:
    static constexpr int32_t kItemSize = 8;

    explicit CMidiDragContainer(uint8_t controller, const CPoint& startPoint = CPoint());

    void* first(int32_t& size, int32_t& type) override;
    void* next(int32_t& size, int32_t& type) override;
    int32_t getType() const override { return kDragMidiAssignment; }
    int32_t getCount() const override { return 1; }
    std::string getItemText(int32_t) override { return "CC " + std::to_string(int(controller_)); }

    uint8_t getController() const { return controller_; }
    const CPoint& getStartPoint() const { return startPoint_; }

private:
    uint8_t controller_;
    CPoint startPoint_;
    uint8_t item_[kItemSize] = {};
};

}  // namespace Merra
