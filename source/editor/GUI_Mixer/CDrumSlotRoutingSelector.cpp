#include "source/editor/GUI_Mixer/CDrumSlotRoutingSelector.h"

#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/routing/RouteTable.h"

namespace Merra {

namespace {

constexpr int32_t kDrumSlotKind = 4;

const char* const kDrumOutputTitles[CDrumSlotRoutingSelector::kNumDrumSlots] = {
    "AUX [BD]",  "AUX [RIM]",   "AUX [SN1]",  "AUX [CLP]",   "AUX [SN2]",  "AUX [PRC1]",
    "AUX [CLHH1]", "AUX [PRC2]", "AUX [CLHH2]", "AUX [Ride]", "AUX [OPHH]", "AUX [CRSH]",
};

}  // namespace

CDrumSlotRoutingSelector::CDrumSlotRoutingSelector(const CRect& size, CFrame* frame, uint8_t slot, CQuorvel* core)
    : CCustomOptionMenu(size, frame, nullptr, nullptr, 0), core_(core), slot_(slot)
{
    setTransparency(true);
    rebuildMenu();
    setSelectCallback([this](CMenuItem* item) { onEntrySelected(item); });
}

void CDrumSlotRoutingSelector::rebuildMenu()
{
    std::vector<CBasicModule*> buses;
    if (core_)
        if (CModuleKeeper* keeper = core_->getModuleKeeper())
            keeper->getActiveModules(kModuleFX, buses);
    removeAllEntries();
    for (CBasicModule* bus : buses)
        addEntry(bus->getName())->setTag(bus->getIndex());
    addSeparator();
    for (int32_t i = 0; i < kNumDrumSlots; ++i)
        addEntry(kDrumOutputTitles[i])->setTag(kDrumOutputBase + i);

    showMaster_ = true;
    checkEntryAlone(-1);
    route_t* table = core_ ? core_->getRouteTable(kDrumSlotKind, slot_) : nullptr;
    const route_t* output = table ? findRouteEntry(kRouteOutput, table) : nullptr;
    if (output) {
        for (int32_t position = 0; position < getNbEntries(); ++position) {
            CMenuItem* item = getEntry(position);
            if (item->isSeparator() || item->getTag() != output->index)
                continue;
            checkEntry(position, true);
            setCurrentItem(item);
            showMaster_ = false;
        }
    }
    setDirty(true);
}

void CDrumSlotRoutingSelector::onEntrySelected(CMenuItem* item)
{
    route_t* table = core_ ? core_->getRouteTable(kDrumSlotKind, slot_) : nullptr;
    if (!item || item->isSeparator() || !table)
        return;
    if (route_t* output = findRouteEntry(kRouteOutput, table)) {
        output->index = item->getTag();
    } else {
        route_t record{};
        record.kind = kRouteOutput;
        record.index = item->getTag();
        record.flag.on = 1;
        record.level = 1.0f;
        int32_t end = -1;
        findRouteEntry(kRouteEnd, table, &end);
        insertRouteEntry(table, end >= 0 ? end : countRoutes(table), record);
    }
    core_->rebuildRouting();
    notifyFrame(this, Notify::OscRouteChanged);
}

CMessageResult CDrumSlotRoutingSelector::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::OscRouteChanged || message == Notify::PresetChanged)
        rebuildMenu();
    return CCustomOptionMenu::notify(sender, message);
}

void CDrumSlotRoutingSelector::draw(CDrawContext* context)
{
    if (showMaster_) {
        drawText(context, kMasterOutText);
        setDirty(false);
        return;
    }
    CCustomOptionMenu::draw(context);
}

}  // namespace Merra
