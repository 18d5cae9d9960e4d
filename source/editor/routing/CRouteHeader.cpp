/*
 * Draws a routing title with a plus button and turns a menu choice into an edit of the slot's
 * route table. A click on the plus refills the menu from the active modules and the current table,
 * giving each stage a tag of one kind bit plus, for modules, the index. The chosen tag comes back
 * through the menu callback, which edits the table in place under the frame lock and then commits
 * it to the core and the route view. The FM state is stored and refreshed on notifications;
 * drawing and mouse handling go by the stored value.
 */
#include "source/editor/routing/CRouteHeader.h"

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/IconGlyph.h"
#include "source/editor/routing/CGenericModuleRouteView.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/routing/RouteTable.h"
#include "source/fx/CFXBusModule.h"

namespace Merra {

namespace {

constexpr uint32_t kHeavyPlus = 0x2795;

// A missing table counts as not having the route, so the menu entry that asks stays enabled.
bool tableHasRoute(route_t* table, int32_t kind, int32_t index)
{
    return table && findRouteEntryWithIndex(kind, index, table) != nullptr;
}

// The first record of the kind at or after the position, -1 when none.
int32_t firstOfKindFrom(const route_t* table, int32_t kind, int32_t from)
{
    const int32_t routes = countRoutes(table);
    for (int32_t i = from < 0 ? 0 : from; i < routes; ++i)
        if (table[i].kind == kind)
            return i;
    return -1;
}

}  // namespace

CRouteHeader::CRouteHeader(const CRect& size, CFrame* frame, CQuorvel* core, int32_t ownerKind, int32_t slot)
    : CView(size, frame), core(core), ownerKind(ownerKind), slot(slot)
{
    // A header from 0 to 100 gives the title 0 to 80 and the plus 82 to 100, with a gap of two
    // pixels between.
    titleRect = size;
    titleRect.right -= 20;
    addRect = size;
    addRect.left = titleRect.right + 2;
    addMenu = new CCustomOptionMenu(CRect(), frame, nullptr, nullptr, 0);
    // The callback holds this header's pointer, so the destructor has to take it off the menu
    // before the header goes.
    addMenu->setSelectCallback([this](CMenuItem* item) { onAddMenuChoice(item); });
    // A skin without the header keys still shows a title and a usable plus button.
    titleColor = CColor(214, 218, 226, 255);
    titleSize = 12.0f;
    addGlyphColor = CColor(230, 230, 230, 255);
    addBackgroundColor = CColor(60, 64, 72, 255);
    if (CSkinFile* skin = getSkinFile()) {
        if (skin->hasKey("osc.routing.header.font")) {
            const CSkinFile::font_item_t title = skin->getFont("osc.routing.header.font");
            titleColor = title.color;
            titleSize = title.size;
        }
        if (skin->hasKey("osc.routing.header.add.font"))
            addGlyphColor = skin->getFont("osc.routing.header.add.font").color;
        if (skin->hasKey("osc.routing.header.add.bg.color"))
            addBackgroundColor = skin->getColor("osc.routing.header.add.bg.color");
    }
    // Just owner kind 3 asks for the FM state; for other kinds the flag keeps its false and the
    // plus stays available.
    if (ownerKind == 3)
        fmSource = isOscillatorFmSource(core, slot);
}

CRouteHeader::~CRouteHeader()
{
    // An open pop-up would call back into a header that is gone.
    if (addMenu->getOpenContainer())
        addMenu->closePopup();
    // forget() gives up this header's reference and need not end the menu, so the pointers back to
    // the header and its frame are cleared first.
    addMenu->setSelectCallback(nullptr);
    addMenu->setFrame(nullptr);
    addMenu->forget();
}

route_t* CRouteHeader::routeTable() const { return core ? core->getRouteTable(ownerKind, slot) : nullptr; }

void CRouteHeader::draw(CDrawContext* context)
{
    context->setFontColor(titleColor);
    context->setFont(&kFontOswald, titleSize, 1);
    context->drawString("ROUTE", titleRect, true, kCenterText);
    if (!fmSource) {
        context->setFillColor(addBackgroundColor);
        context->drawRect(addRect, kDrawFilled);
        context->setFontColor(addGlyphColor);
        drawIconGlyph(context, addRect, 1.6f * float(addRect.getHeight()), kHeavyPlus, true);
    }
    setDirty(false);
}

CMouseEventResult CRouteHeader::onMouseDown(CPoint& where, const CButtonState& /*buttons*/)
{
    if (fmSource)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (where.x >= addRect.left && where.x <= addRect.right && where.y >= addRect.top && where.y <= addRect.bottom) {
        pressed = true;
        setDirty(true);
        openAddMenu();
    }
    return kMouseEventHandled;
}

CMouseEventResult CRouteHeader::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    pressed = false;
    setDirty(true);
    return kMouseEventHandled;
}

CMessageResult CRouteHeader::notify(CBaseObject* sender, const char* message)
{
    // Messages are compared by address, so a sender has to pass the Notify constant itself; equal
    // text at another address does not match.
    if ((message == Notify::PresetChanged || message == Notify::OSCExternalFMChanged) && ownerKind == 3) {
        const bool now = isOscillatorFmSource(core, slot);
        if (now != fmSource) {
            fmSource = now;
            setDirty(true);
        }
    }
    return CView::notify(sender, message);
}

// Leaves the found modules in the member list, which openAddMenu() tests afterwards to decide on a
// separator. Module 3 with the filter tag 0x400 gets 0x403, and clearing the tag bit yields 3
// again, so an index must stay below 0x400 to leave the kind bits alone. A module already routed
// in the table is listed but disabled.
void CRouteHeader::addModuleEntries(int32_t moduleType, int32_t routeType, int32_t tagBase)
{
    modules.clear();
    if (core && core->getModuleKeeper())
        core->getModuleKeeper()->getActiveModules(moduleType, modules);
    route_t* table = routeTable();
    for (CBasicModule* module : modules) {
        CMenuItem* item = addMenu->addEntry(module->getName());
        item->setTag(tagBase + module->getIndex());
        item->setEnabled(!tableHasRoute(table, routeType, module->getIndex()));
    }
}

void CRouteHeader::openAddMenu()
{
    addMenu->removeAllEntries();
    route_t* table = routeTable();
    addMenu->addEntry("Gain")->setTag(kGainTag);
    addMenu->addSeparator();
    // Filters are offered only while the table still has a filter marker, since that is the record
    // a new filter replaces.
    if (table && findRouteEntry(kRouteFilterMarker, table)) {
        addModuleEntries(2, kRouteFilter, kFilterTag);
        if (!modules.empty())
            addMenu->addSeparator();
    }
    addModuleEntries(12, kRouteShaper, kShaperTag);
    if (!modules.empty())
        addMenu->addSeparator();
    sends.clear();
    buses.clear();
    if (core && core->getModuleKeeper()) {
        core->getModuleKeeper()->getActiveModules(15, sends);
        core->getModuleKeeper()->getActiveModules(13, buses);
    }
    for (CBasicModule* module : sends) {
        const int32_t index = module->getIndex();
        CMenuItem* item = addMenu->addEntry(module->getName());
        item->setTag((module->getModuleTag() == kSendRackTag ? kSendSlotTag : kSendBusTag) + index);
        item->setEnabled(!tableHasRoute(table, kRouteSend, index));
    }
    if (!sends.empty())
        addMenu->addSeparator();
    for (CBasicModule* module : buses) {
        CMenuItem* item = addMenu->addEntry(module->getName());
        item->setTag(kFxBusTag + module->getIndex());
        item->setEnabled(!tableHasRoute(table, kRouteOutput, module->getIndex()));
    }
    // Opens under the title, in the frame's coordinates.
    CRect at = titleRect;
    // Without a frame the menu is filled but not opened.
    if (CFrame* frame = getFrame()) {
        convertRectToAncestor(frame, this, at);
        addMenu->setFrame(frame);
        addMenu->setViewSize(at, false);
        addMenu->popup();
    }
}

// Edits the table in place and tells nobody; onAddMenuChoice() does the commit. The kind bits are
// tested in a fixed order and the first match decides. Every false return comes before the table
// is touched.
bool CRouteHeader::setRouteByMenuFlags(CQuorvel* core, int32_t ownerKind, int32_t slot, route_t* table, int32_t f)
{
    if (!table)
        return false;
    if (f & kFilterTag) {
        int32_t filter = -1;
        findRouteEntry(kRouteFilter, table, &filter);
        // The search starts behind the filter found: with one at position 2 it begins at 3, so a
        // marker ahead of that filter is passed over. With no filter it begins at 0.
        const int32_t at = firstOfKindFrom(table, kRouteFilterMarker, filter < 0 ? 0 : filter + 1);
        if (at < 0)
            return false;
        table[at].kind = kRouteFilter;
        table[at].index = f & ~kFilterTag;
        table[at].flag.on = 1;
        return true;
    }
    if (f & kShaperTag) {
        route_t* entry = findRouteEntry(kRouteMarker, table);
        if (!entry)
            return false;
        entry->kind = kRouteShaper;
        entry->index = f & ~kShaperTag;
        entry->flag.on = 1;
        return true;
    }
    if (f & kGainTag) {
        route_t* entry = findRouteEntry(kRouteModuleMarker, table);
        if (!entry)
            return false;
        entry->kind = kRouteGain;
        entry->index = 0;
        entry->flag.gain = 1.0f;
        int64_t id = 0;
        CModuleDispatcher* dispatcher = core ? core->getDispatcher() : nullptr;
        // Without a dispatcher the record still becomes a gain stage, with a null target and id 0.
        entry->target = dispatcher ? dispatcher->allocateSendRoute(ownerKind, slot, &id) : nullptr;
        entry->gainId = id;
        return true;
    }
    if (f & (kSendSlotTag | kSendBusTag)) {
        route_t* entry = findRouteEntry(kRoutePlaceholder, table);
        if (!entry)
            return false;
        entry->kind = kRouteSend;
        entry->index = (f & kSendSlotTag) ? f & ~kSendSlotTag : 8;
        entry->flag.on = 1;
        entry->level = 0.2f;
        return true;
    }
    if (f & kFxBusTag) {
        const int32_t bus = f & ~kFxBusTag;
        // An existing output is redirected to the new bus instead of getting a second output
        // record beside it.
        if (route_t* output = findRouteEntry(kRouteOutput, table)) {
            output->index = bus;
            return true;
        }
        const int32_t end = countRoutes(table);
        if (end >= kRouteTableUsed - 1)
            return false;  // the end record is already the table's last
        route_t record{};
        record.kind = kRouteOutput;
        record.index = bus;
        record.flag.on = 1;
        record.level = 1.0f;
        insertRouteEntry(table, end, record);
        return true;
    }
    return false;
}

void CRouteHeader::commitRouteChange(route_t* table)
{
    if (!core)
        return;
    // The core takes the new table first, then listeners are told, and last the route view if one
    // was set, so both react to the updated route.
    core->updateRoute(table);
    core->notifyOscRouteChanged();
    if (routeView)
        routeView->onRouteCommitted();
}

void CRouteHeader::onAddMenuChoice(CMenuItem* item)
{
    if (!item || !core)
        return;
    // Held to the end of the method, so fetching, editing and committing the table happen under a
    // single frame lock.
    CFrameLock lock(this);
    route_t* table = routeTable();
    setRouteByMenuFlags(core, ownerKind, slot, table, item->getTag());
    core->rebuildRouting();
    commitRouteChange(table);
    core->rebuildRouting();
}

}  // namespace Merra
