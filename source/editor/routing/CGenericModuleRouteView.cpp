/*
 * Shows one slot's route list in the editor and keeps it in step with the engine. The view owns a
 * model that it hands to the browser as data source and to the scrollbar as drawer, so rows and
 * mouse events reach the model through the base class. Editor and engine messages arrive in
 * notify, which hides, rebuilds or redraws the rows and commits a waiting slider click. A cached
 * FM flag, read from the engine for owner kind 3, replaces the rows with a notice and blocks
 * clicks.
 */
#include "source/editor/routing/CGenericModuleRouteView.h"

#include <cstring>
#include <string>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/routing/CGenericRouteModuleData.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/routing/RouteTable.h"

namespace Merra {

namespace {

// The first output route of a drum slot's table, or null.
route_t* firstOutputRoute(CQuorvel* core, int32_t slot)
{
    route_t* table = core ? core->getRouteTable(4, slot) : nullptr;
    return table ? findRouteEntry(kRouteOutput, table) : nullptr;
}

int32_t routingScrollbarWidth()
{
    CSkinFile* skin = getSkinFile();
    const int32_t width = skin ? skin->getInt("osc.routing.scrollbar_width") : 0;
    return width > 0 ? width : 8;
}

}  // namespace

bool isOscillatorFmSource(CQuorvel* core, int32_t slot)
{
    COscillator* osc = core ? core->getOscillator(slot) : nullptr;
    // A negative modTarget means that the oscillator modulates no other one; a missing core or
    // oscillator also gives false.
    return osc && osc->modTarget >= 0;
}

CGenericModuleRouteView::CGenericModuleRouteView(const CRect& size, CFrame* frame, CQuorvel* core, int32_t ownerKind,
                                                 int32_t slot)
    : CDataBrowser(size, frame, nullptr, 1028, routingScrollbarWidth()),
      core_(core),
      ownerKind_(ownerKind),
      slot_(slot)
{
    model_ = new CGenericRouteModuleData(core, ownerKind, slot, this, frame);
    // The base was built with a null source because the model needs this view first; from here on
    // the browser asks the model for its rows.
    setDataBrowser(model_);
    if (CScrollViewScrollbar* bar = getVerticalScrollbar())
        bar->setDrawer(model_);
    setTransparency(true);
    if (ownerKind_ == 3)
        fmSource_ = isOscillatorFmSource(core_, slot_);
}

CGenericModuleRouteView::~CGenericModuleRouteView()
{
    // The scrollbar belongs to the base class and outlives this body, so it must let go of the
    // model before the delete.
    if (CScrollViewScrollbar* bar = getVerticalScrollbar())
        bar->setDrawer(nullptr);
    // The browser lets go of its source before the source goes.
    setDataBrowser(nullptr);
    delete model_;
    model_ = nullptr;
}

void CGenericModuleRouteView::updateRows(int32_t slot)
{
    // setSlot locks this view again inside this lock; holding it here makes slot, rows and FM flag
    // change together.
    CFrameLock lock(this);
    slot_ = slot;
    model_->setSlot(slot);
    if (ownerKind_ == 3)
        fmSource_ = isOscillatorFmSource(core_, slot_);
    recalculateLayout(true);
    setDirty(true);
}

void CGenericModuleRouteView::onIdle() { model_->onIdle(); }

void CGenericModuleRouteView::setViewSize(const CRect& rect, bool invalidate)
{
    CDataBrowser::setViewSize(rect, invalidate);
    // The scroll position follows the new size.
    if (CScrollViewScrollbar* bar = getVerticalScrollbar())
        CDataBrowser::valueChanged(bar);
}

void CGenericModuleRouteView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (!fmSource_) {
        CDataBrowser::drawRect(context, updateRect);
        return;
    }
    drawBackgroundRect(context, updateRect);
    CSkinFile* skin = getSkinFile();
    constexpr float kSize = 14.0f;
    context->setFont(&kFontOswald, kSize, 0);
    context->setFontColor(skin ? skin->labelFontColor : CColor(255, 255, 255, 255));
    // Three lines, the block centred in the view.
    const CRect& view = getViewSize();
    const char* lines[] = {"ROUTE DISABLED!", "THIS OSC IS A", "FM SOURCE OSC."};
    const double lineHeight = kSize + 2.0;
    // In a view 100 high the block takes 3 * 16 = 48, so the first line starts 26 below the top.
    double top = view.top + (view.getHeight() - 3 * lineHeight) / 2.0;
    for (const char* line : lines) {
        context->drawString(line, CRect(view.left, top, view.right, top + lineHeight), true, kCenterText);
        top += lineHeight;
    }
}

CMouseEventResult CGenericModuleRouteView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (fmSource_)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return CDataBrowser::onMouseDown(where, buttons);
}

CMessageResult CGenericModuleRouteView::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::kOnEditorIdle) {
        onIdle();
        return CDataBrowser::notify(sender, message);
    }
    if (message == Notify::EditorWillBeClosed) {
        // A click waiting for its double click is the musician's edit all the same.
        model_->commitPendingClick();
        return CDataBrowser::notify(sender, message);
    }
    // While the flag is set the model reports no rows, so this layout pass empties the list until
    // EndSetPreset.
    if (message == Notify::BeginSetPreset) {
        model_->setPresetLoading(true);
        recalculateLayout(false);
        setDirty(true);
    } else if (message == Notify::EndSetPreset) {
        // The flag is cleared first, or the layout pass inside rebuildRows would still count no
        // rows.
        model_->setPresetLoading(false);
        model_->rebuildRows(true);
    } else if (message == Notify::PresetChanged || message == Notify::OscRouteChanged ||
               message == Notify::FXBusSendChanged) {
        model_->rebuildRows(true);
        setDirty(true);
    } else if (message == Notify::DKQuickSetAUX || message == Notify::DKQuickSetAUXDefault) {
        // Each slot's first output route to its own AUX output, or all of them to the bus of
        // the view's tag.
        for (int32_t s = 0; s < 12; ++s)
            if (route_t* output = firstOutputRoute(core_, s))
                output->index =
                    message == Notify::DKQuickSetAUX ? CGenericRouteModuleData::kDrumAux + s : getTag();
        // The entries are changed in place without a redraw; onDestinationChosen, which sends both
        // messages, rebuilds the rows and the routing afterwards.
        return kMessageNotified;
    }
    // PresetChanged gets here after its rebuild above, since a preset can also change whether this
    // oscillator is an FM source.
    if ((message == Notify::OSCExternalFMChanged || message == Notify::PresetChanged) && ownerKind_ == 3) {
        const bool now = isOscillatorFmSource(core_, slot_);
        if (now != fmSource_) {
            fmSource_ = now;
            setDirty(true);
        }
    }
    return CDataBrowser::notify(sender, message);
}

}  // namespace Merra
