#include "source/editor/routing/CGenericModuleRouteView.h"

#include "lib/Merra_CScrollViewScrollbar.h"
#include "source/editor/routing/CGenericRouteModuleData.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/routing/RouteTable.h"

namespace Merra {

namespace {

// The first output route of a drum slot's table, or null.
route_t* firstOutputRoute(CQuorvel* core, int32_t slot)
{
    route_t* table = core ? core->getRouteTable(4, slot) : nullptr;
    return table ? findRouteEntry(kRouteOutput, table) : nullptr;
}

}  // namespace

CGenericModuleRouteView::CGenericModuleRouteView(const CRect& size, CFrame* frame, CQuorvel* core, int32_t ownerKind,
                                                 int32_t slot)
    : CDataBrowser(size, frame, nullptr, 0, 8), core_(core)
{
    model_ = new CGenericRouteModuleData(core, ownerKind, slot, this, frame);
    setDataBrowser(model_);
    if (CScrollViewScrollbar* bar = getVerticalScrollbar())
        bar->setDrawer(model_);
}

CGenericModuleRouteView::~CGenericModuleRouteView()
{
    if (CScrollViewScrollbar* bar = getVerticalScrollbar())
        bar->setDrawer(nullptr);
    setDataBrowser(nullptr);
    delete model_;
}

void CGenericModuleRouteView::updateRows(int32_t slot)
{
    model_->setSlot(slot);
    recalculateLayout(true);
    setDirty(true);
}

void CGenericModuleRouteView::onIdle() { model_->onIdle(); }

CMessageResult CGenericModuleRouteView::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::BeginSetPreset) {
        model_->setPresetLoading(true);
        recalculateLayout(false);
        setDirty(true);
    } else if (message == Notify::EndSetPreset) {
        model_->setPresetLoading(false);
        model_->rebuildRows(true);
    } else if (message == Notify::PresetChanged || message == Notify::OscRouteChanged ||
               message == Notify::FXBusSendChanged) {
        model_->rebuildRows(true);
    } else if (message == Notify::DKQuickSetAUX || message == Notify::DKQuickSetAUXDefault) {
        // Each slot's first output route to its own AUX output, or all of them to the bus of
        // the view's tag.
        for (int32_t s = 0; s < 12; ++s)
            if (route_t* output = firstOutputRoute(core_, s))
                output->index =
                    message == Notify::DKQuickSetAUX ? CGenericRouteModuleData::kDrumAux + s : getTag();
        return kMessageNotified;
    }
    return CDataBrowser::notify(sender, message);
}

}  // namespace Merra
