/*
 * Builds the drum-kit page and spreads edits made on one slot over every selected slot. The
 * factory at the end creates the panel with its slot views and a separate routing column, then
 * gives the panel plain pointers to the column's views. A selection message from a slot view makes
 * the panel point the route header and route list at that slot. A route edit takes another path:
 * the list's hooks walk the panel's selection and change the matching route in each slot's own
 * table, so the selection vector decides what an edit touches.
 */
#include "source/editor/drumkit/CDrumKitContainer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/drumkit/CDrumKitBrowser.h"
#include "source/editor/drumkit/CDrumKitSlotView.h"
#include "source/editor/drumkit/DrumKitNotifications.h"
#include "source/editor/routing/CGenericRouteModuleData.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/routing/RouteTable.h"

namespace Merra {

namespace {

// The first route of the type whose key matches, in the slot's table; null for none.
route_t* findDrumRoute(CQuorvel* core, int32_t slot, int32_t type, int32_t key)
{
    route_t* table = core ? core->getRouteTable(4, slot) : nullptr;
    if (!table)
        return nullptr;
    const int32_t count = countRoutes(table);
    // The result points into the table itself, so what the callers write through it needs no
    // copying back. With duplicates the lowest position wins.
    for (int32_t i = 0; i < count; ++i)
        if (table[i].kind == type && table[i].index == key)
            return &table[i];
    return nullptr;
}

// The kinds that retargetRoute and setRouteEnabled accept; for any other kind both return without
// touching a table.
bool hasSwitch(int32_t type)
{
    return type == kRouteSend || type == kRouteOutput || type == 8 || type == kRouteTranceGate;
}

}  // namespace

// ---- Route view ----------------------------------------------------------------------------

CDrumKitRouteView::CDrumKitRouteView(const CRect& size, CFrame* frame, CQuorvel* core, int32_t slot,
                                     CDrumKitContainer* panel)
    : CGenericModuleRouteView(size, frame, core, 4, slot), panel_(panel)
{
}

CDrumKitRouteView::~CDrumKitRouteView() = default;

// Compares the text, not the pointers. CScrollView is answered here as well, before the base class
// is asked.
bool CDrumKitRouteView::isTypeOf(const char* className) const
{
    return std::string_view(className) == "CDrumKitRouteView" || std::string_view(className) == "CScrollView" ||
           CGenericModuleRouteView::isTypeOf(className);
}

// Each selected slot is searched for its own route with the old key, since the same route can sit
// at different positions in different tables. Slots without such a route are skipped.
void CDrumKitRouteView::retargetRoute(int32_t type, int32_t key, int32_t newKey)
{
    if (!panel_ || !hasSwitch(type))
        return;
    for (CDrumKitSlotView* view : panel_->getSelection())
        if (route_t* route = findDrumRoute(core_, view->getSlotIndex(), type, key))
            route->index = newKey;
}

void CDrumKitRouteView::setRouteValue(int32_t type, int32_t key, float value)
{
    if (!panel_ || (type != kRouteGain && type != kRouteSend))
        return;
    for (CDrumKitSlotView* view : panel_->getSelection())
        if (route_t* route = findDrumRoute(core_, view->getSlotIndex(), type, key)) {
            // A gain arrives in decibels and is stored as a linear factor: 0 gives 1.0, 20 gives
            // 10.0 and -20 gives 0.1. A send level is stored as it comes.
            if (type == kRouteGain)
                route->flag.gain = std::pow(10.0f, value / 20.0f);
            else
                route->level = value;
        }
}

void CDrumKitRouteView::setRouteEnabled(int32_t type, int32_t key, bool on)
{
    if (!panel_ || !hasSwitch(type))
        return;
    for (CDrumKitSlotView* view : panel_->getSelection())
        if (route_t* route = findDrumRoute(core_, view->getSlotIndex(), type, key))
            route->flag.on = on ? 1 : 0;
}

CMessageResult CDrumKitRouteView::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::DKQuickSetAUX || message == Notify::DKQuickSetAUXDefault) {
        const auto* control = dynamic_cast<const CView*>(sender);
        // The sender's tag picks the bus, held to 0 to 5: a tag of 9 becomes 5, and a sender that
        // is no view counts as 0.
        const int32_t bus = std::clamp(control ? control->getTag() : 0, 0, 5);
        // This covers all twelve slots, whatever the selection. DKQuickSetAUX gives each slot its
        // own target, so slot 3 gets kDrumAux + 3, while the default message sends them all to the
        // one bus. A slot without an output route is left alone.
        for (int32_t s = 0; s < CDrumKitContainer::kNumSlots; ++s) {
            route_t* table = core_ ? core_->getRouteTable(4, s) : nullptr;
            if (route_t* output = table ? findRouteEntry(kRouteOutput, table) : nullptr)
                output->index = message == Notify::DKQuickSetAUX ? CGenericRouteModuleData::kDrumAux + s : bus;
        }
        // The generic list would assign the unclamped tag again: its own handling ends here.
        return CDataBrowser::notify(sender, message);
    }
    return CGenericModuleRouteView::notify(sender, message);
}

// ---- Panel ---------------------------------------------------------------------------------

CDrumKitContainer::CDrumKitContainer(const CRect& size, CFrame* frame, CQuorvel* core)
    : CViewContainer(size, frame), core_(core)
{
}

// Gives back the reference taken in setOverlay. The pointers to slot views and routing views are
// not released here.
CDrumKitContainer::~CDrumKitContainer()
{
    if (overlay_)
        overlay_->forget();
}

bool CDrumKitContainer::isTypeOf(const char* className) const
{
    return std::string_view(className) == "CDrumKitContainer" || CViewContainer::isTypeOf(className);
}

bool CDrumKitContainer::isSelected(const CDrumKitSlotView* view) const
{
    return std::find(selection_.begin(), selection_.end(), view) != selection_.end();
}

// Also null for a valid slot whose view has not been registered yet, as the array starts out
// empty.
CDrumKitSlotView* CDrumKitContainer::getSlotView(int32_t slot) const
{
    return slot >= 0 && slot < kNumSlots ? slots_[size_t(slot)] : nullptr;
}

// Only records the pointer for lookup. The caller must also add the view to the panel, as the
// factory does; a slot out of range is ignored.
void CDrumKitContainer::setSlotView(int32_t slot, CDrumKitSlotView* view)
{
    if (slot >= 0 && slot < kNumSlots)
        slots_[size_t(slot)] = view;
}

void CDrumKitContainer::setRouting(CDrumKitRouteHeader* header, CDrumKitRouteView* view)
{
    header_ = header;
    routeView_ = view;
}

// The new bitmap is retained before the old one is released, so setting the bitmap already held
// cannot drop its last reference. Null removes the overlay.
void CDrumKitContainer::setOverlay(CBitmap* bitmap, const CRect& rect)
{
    if (bitmap)
        bitmap->remember();
    if (overlay_)
        overlay_->forget();
    overlay_ = bitmap;
    overlayRect_ = rect;
}

CMessageResult CDrumKitContainer::notify(CBaseObject* sender, const char* message)
{
    // The routing column shows a single slot, the sender's, even when several are selected; edits
    // still go to the whole selection.
    if (message == DrumKitMessage::SlotSelectionChanged) {
        if (auto* slot = dynamic_cast<CDrumKitSlotView*>(sender)) {
            if (header_)
                header_->setSlot(slot->getSlotIndex());
            if (routeView_)
                routeView_->updateRows(slot->getSlotIndex());
        }
    } else if (message == Notify::DrumSlotVoiceModeMono || message == Notify::DrumSlotVoiceModePoly) {
        // The sample editor sets the mode of its own slot before it sends this message, so work is
        // left here only when at least two slots are selected.
        CDrumKitModule* kit = core_ ? core_->getDrumKitModule() : nullptr;
        if (kit && selection_.size() >= 2)
            for (CDrumKitSlotView* view : selection_)
                kit->setSlotVoiceMode(view->getSlotIndex(), message == Notify::DrumSlotVoiceModeMono ? 0 : 1);
    }
    return CViewContainer::notify(sender, message);
}

void CDrumKitContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CViewContainer::drawRect(context, updateRect);
    if (!overlay_)
        return;
    // On top of the slots, in the panel's coordinates.
    CRect r = overlayRect_;
    // With the panel's left edge at 100, an overlay rectangle starting at 5 is drawn at 105. Only
    // the local copy is moved, so repeated draws do not drift.
    r.offset(CPoint(getViewSize().left, getViewSize().top));
    overlay_->drawAlphaBlend(context, r, CPoint(0, 0), 255);
}

void CDrumKitContainer::addRouteToSelection(int32_t menuFlags)
{
    if (!core_)
        return;
    // Held until the function returns, so it also covers the notification and the rebuild after
    // the loop.
    CFrameLock lock(this);
    for (CDrumKitSlotView* view : selection_) {
        const int32_t slot = view->getSlotIndex();
        route_t* table = core_->getRouteTable(4, slot);
        CRouteHeader::setRouteByMenuFlags(core_, 4, slot, table, menuFlags);
        if (table)
            core_->updateRoute(table);
    }
    core_->notifyOscRouteChanged();
    core_->rebuildRouting();
}

}  // namespace Merra

Merra::CDrumKitContainer* CreateDrumKitGUIModule(CDynamicTabView* tabs, int32_t tabIndex, Merra::CFrame* frame,
                                                CQuorvel* core)
{
    using namespace Merra;
    CSkinFile* skin = getSkinFile();
    if (!tabs || !skin)
        return nullptr;
    auto* panel = new CDrumKitContainer(skin->getRect("drumkit.container.pos"), frame, core);
    if (CBitmap* background = skin->getBitmap("drumkit.bitmap_path"))
        panel->setBackground(background);
    panel->setTransparency(true);

    CRect slotRect = skin->getRect("drumkit.slot.pos");
    const int32_t offset = skin->getInt("drumkit.slot.offset");
    // Slots are placed from the last to the first: slot 11 gets the skin's rectangle and slot 0
    // lies eleven offsets from it. With an offset of 30 that is 330.
    for (int32_t slot = CDrumKitContainer::kNumSlots - 1; slot >= 0; --slot) {
        auto* view = new CDrumKitSlotView(slotRect, frame, core, slot, panel);
        panel->addView(view);
        panel->setSlotView(slot, view);
        slotRect.top += offset;
        slotRect.bottom += offset;
    }
    // The shown slot is the selection, so the header's add-route acts on it from the start.
    CDrumKitSlotView* first = panel->getSlotView(0);
    first->setSelected(true);
    panel->getSelection().assign(1, first);
    if (skin->hasKey("drumkit.slot.overlay.bitmap"))
        panel->setOverlay(skin->getBitmap("drumkit.slot.overlay.bitmap"), skin->getRect("drumkit.slot.overlay.pos"));

    auto* routing = new CViewContainer(skin->getRect("drumkit.routing.container.pos"), frame);
    if (CBitmap* background = skin->getBitmap("drumkit.routing.container.bitmap_path"))
        routing->setBackground(background);
    routing->setTransparency(true);
    auto* header = new CDrumKitRouteHeader(skin->getRect("drumkit.routing.header.pos"), frame, core, 4, 0);
    // Starts on slot 0, like the header above and the initial selection, so all three agree before
    // the first message.
    auto* list = new CDrumKitRouteView(skin->getRect("drumkit.routing.pos"), frame, core, 0, panel);
    header->setRouteView(list);
    // The callback holds a plain pointer to the panel, so the menu must not fire once the panel is
    // gone.
    if (CCustomOptionMenu* menu = header->getAddMenu())
        menu->setSelectCallback([panel](CMenuItem* item) {
            if (item)
                panel->addRouteToSelection(item->getTag());
        });
    routing->addView(header);
    routing->addView(list);
    CDrumKitBrowser* browser = CreateDrumKitBrowser(frame, core, skin->getRect("drumkit.browser.pos"));
    auto* name = new CDrumKitNameDisplay("drumkit.presetname", frame, core);
    routing->addView(browser);
    routing->addView(name);
    panel->setRouting(header, list);
    panel->setBrowser(browser, name);

    tabs->addViewToTab(tabIndex, panel);
    tabs->addViewToTab(tabIndex, routing);
    // Sent last, when the slots and the routing column are complete and in the tab, so that
    // listeners start out on slot 0.
    if (frame)
        frame->notify(first, Notify::DrumKitSlotChanged);
    return panel;
}
