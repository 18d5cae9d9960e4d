#pragma once

#include <vector>

#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"

class CModHandler;
class CQuorvelParam;
struct mod_source_t;
struct mod_target_t;

// One area of a control that takes a dropped modulation source, and the target a drop there is
// routed to (never null in a stored zone; not owned).
struct ModDropZone {
    bool highlighted = false;
    mod_target_t* target = nullptr;
    Merra::CRect rect;
};

namespace Merra {

class CDragContainer;

// The source a drag carries when it is a modulation source's drag (item type 1000), else null.
mod_source_t* getDraggedModSource(CDragContainer* drag);

// The target the matrix of the parameter's core keeps for the parameter; null for none.
mod_target_t* findModTargetOfParameter(CQuorvelParam* parameter);

// The drop side of a modulation drag: the zones of a control, each a rectangle naming the target
// a dropped source is routed to, and the matrix that receives the routes. It decides whether a
// drag is taken, keeps the highlight of the zones under the pointer and makes the route. GUI
// thread only.
class IModDragNDropResponderMulti {
public:
    IModDragNDropResponderMulti() = default;
    IModDragNDropResponderMulti(const IModDragNDropResponderMulti&) = default;
    IModDragNDropResponderMulti& operator=(const IModDragNDropResponderMulti&) = default;
    virtual ~IModDragNDropResponderMulti() = default;

    // Routes the source to the target of the first zone under the point that takes it; false
    // when none does. The point is in the zones' coordinates.
    virtual bool onDrop(CDragContainer* drag, const CPoint& where);
    virtual void onDragEnter(CDragContainer* drag, const CPoint& where);
    virtual void onDragLeave(CDragContainer* drag, const CPoint& where);
    virtual void onDragMove(CDragContainer* drag, const CPoint& where);
    // Adds the route (reusing a slot of the source without a target) and rebuilds the route
    // table; nothing without a matrix or for a route the matrix refuses.
    virtual void assign(mod_source_t* source, mod_target_t* target);

    void setModHandler(CModHandler* handler) { modHandler_ = handler; }
    CModHandler* getModHandler() const { return modHandler_; }
    // Empties the zones; a target then adds the one zone (and gives a matrix when none is set).
    void setModTarget(mod_target_t* target, const CRect& rect);
    // A further zone; a null target is ignored.
    void addModTarget(mod_target_t* target, const CRect& rect);
    // Moves the first zone of the target.
    void setModTargetRect(mod_target_t* target, const CRect& rect);
    // The one zone of the parameter's target, with the matrix of the parameter's core.
    void setModTargetFromParameter(CQuorvelParam* parameter, const CRect& rect);

    bool hasHighlightedZone() const;
    // Of the first highlighted zone; (0, 0, 0, 0) when none is.
    CRect getHighlightedZoneRect() const;
    const std::vector<ModDropZone>& getZones() const { return zones_; }

private:
    void takeHandlerOf(const mod_target_t* target);

    std::vector<ModDropZone> zones_;
    CModHandler* modHandler_ = nullptr;  // not owned
};

}  // namespace Merra
