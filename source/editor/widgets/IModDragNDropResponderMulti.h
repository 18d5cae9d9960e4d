#pragma once

#include <vector>

#include "lib/Merra_CRect.h"

class CModHandler;
struct mod_target_t;

namespace Merra {

// The drop side of a modulation drag: the matrix that a dropped source is routed in and the
// zones of the view, each a rectangle in the parent's coordinates naming the target a drop
// there modulates. What a drop does comes with the modulation drag-and-drop work.
class IModDragNDropResponderMulti {
public:
    struct zone_t {
        mod_target_t* target = nullptr;  // null: a drop there finds no target
        CRect rect;
    };

    IModDragNDropResponderMulti() = default;
    virtual ~IModDragNDropResponderMulti() = default;

    virtual void setModHandler(CModHandler* handler) { modHandler_ = handler; }
    CModHandler* getModHandler() const { return modHandler_; }
    // Clears the zones and adds this one.
    virtual void setModTarget(mod_target_t* target, const CRect& rect);
    const std::vector<zone_t>& getZones() const { return zones_; }

private:
    CModHandler* modHandler_ = nullptr;  // not owned
    std::vector<zone_t> zones_;
};

}  // namespace Merra
