/*
 * Turns the drag of a modulation source over a control into highlighted zones and, on a drop, into
 * a route. Moving and dropping share one test, zoneTakes, so a zone lights up under the same
 * conditions under which it takes a drop. The setters fill the list of zones and the matrix
 * handler, which the drag methods then work on.
 */
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

#include "Controls/Merra_CDragContainer.h"
#include "source/editor/CModDragContainer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace Merra {

namespace {

// All four edges count as inside, so two zones that share an edge both match there; onDrop then
// takes the one added first.
bool insideWithEdges(const CRect& rect, const CPoint& where)
{
    return rect.left <= where.x && where.x <= rect.right && rect.top <= where.y && where.y <= rect.bottom;
}

bool zoneTakes(const ModDropZone& zone, mod_source_t* source, const CPoint& where)
{
    return source && isModRouteAllowed(nullptr, source, zone.target) && insideWithEdges(zone.rect, where);
}

}  // namespace

mod_source_t* getDraggedModSource(CDragContainer* drag)
{
    if (!drag)
        return nullptr;
    int32_t size = 0;
    int32_t type = kDragNone;
    drag->first(size, type);
    if (type != kDragModulationSource)
        return nullptr;
    // The item type alone does not prove the container's class, so the cast is tested and another
    // class yields null.
    auto* payload = dynamic_cast<CModDragContainer*>(drag);
    return payload ? payload->getSource() : nullptr;
}

mod_target_t* findModTargetOfParameter(CQuorvelParam* parameter)
{
    CQuorvel* core = parameter ? parameter->getCore() : nullptr;
    CModHandler* handler = core ? core->getModHandler() : nullptr;
    return handler ? handler->findTarget(parameter->getKind(), parameter->getInstance(), parameter->getIndex())
                   : nullptr;
}

bool IModDragNDropResponderMulti::onDrop(CDragContainer* drag, const CPoint& where)
{
    mod_source_t* source = getDraggedModSource(drag);
    for (const ModDropZone& zone : zones_) {
        if (zoneTakes(zone, source, where)) {
            assign(source, zone.target);
            return true;
        }
    }
    return false;
}

void IModDragNDropResponderMulti::onDragEnter(CDragContainer* drag, const CPoint& where) { onDragMove(drag, where); }

void IModDragNDropResponderMulti::onDragLeave(CDragContainer*, const CPoint&)
{
    for (ModDropZone& zone : zones_)
        zone.highlighted = false;
}

void IModDragNDropResponderMulti::onDragMove(CDragContainer* drag, const CPoint& where)
{
    mod_source_t* source = getDraggedModSource(drag);
    // Set anew on each move, so a zone the pointer has left goes dark by itself. A drag without a
    // modulation source makes source null and darkens them all.
    for (ModDropZone& zone : zones_)
        zone.highlighted = zoneTakes(zone, source, where);
}

void IModDragNDropResponderMulti::assign(mod_source_t* source, mod_target_t* target)
{
    // Tested again although onDrop has done so, because assign is public and can be called without
    // a zone.
    if (!modHandler_ || !isModRouteAllowed(nullptr, source, target))
        return;
    modHandler_->setEditorEdit(true);
    modHandler_->addRoute(source, target, CModHandler::kAddRouteReuse);
    // Follows addRoute so that the table takes in the new route.
    modHandler_->rebuildRouteTable();
}

void IModDragNDropResponderMulti::takeHandlerOf(const mod_target_t* target)
{
    // Only fills an empty handler: one set before stays, even when a later target belongs to
    // another core.
    if (!modHandler_ && target && target->core)
        modHandler_ = target->core->getModHandler();
}

void IModDragNDropResponderMulti::setModTarget(mod_target_t* target, const CRect& rect)
{
    zones_.clear();
    addModTarget(target, rect);
}

void IModDragNDropResponderMulti::addModTarget(mod_target_t* target, const CRect& rect)
{
    if (!target)
        return;
    takeHandlerOf(target);
    zones_.push_back({false, target, rect});
}

void IModDragNDropResponderMulti::setModTargetRect(mod_target_t* target, const CRect& rect)
{
    for (ModDropZone& zone : zones_) {
        if (zone.target == target) {
            zone.rect = rect;
            return;
        }
    }
}

void IModDragNDropResponderMulti::setModTargetFromParameter(CQuorvelParam* parameter, const CRect& rect)
{
    if (!parameter)
        return;
    CQuorvel* core = parameter->getCore();
    // Replaces the earlier handler, unlike takeHandlerOf, so the routes go to the matrix of the
    // core that owns the parameter.
    modHandler_ = core ? core->getModHandler() : nullptr;
    mod_target_t* target = findModTargetOfParameter(parameter);
    // Emptied before the target is known to exist: a parameter without a target ends up with no
    // zone, while a null parameter returned above and left the zones alone.
    zones_.clear();
    addModTarget(target, rect);
}

bool IModDragNDropResponderMulti::hasHighlightedZone() const
{
    for (const ModDropZone& zone : zones_)
        if (zone.highlighted)
            return true;
    return false;
}

CRect IModDragNDropResponderMulti::getHighlightedZoneRect() const
{
    for (const ModDropZone& zone : zones_)
        if (zone.highlighted)
            return zone.rect;
    return CRect(0, 0, 0, 0);
}

}  // namespace Merra
