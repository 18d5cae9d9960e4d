/*
 * Lets the user edit the routes aimed at one target: a left drag changes the selected route's
 * strength, a right click opens a menu that selects, locates or deletes routes. slotList_ caches
 * the matrix slots aimed at the target, and selectedIndex_ and the menu tags are positions in that
 * cache, not slot numbers. The matrix can change between rebuilds, so positions go through
 * checkedSlot, and menu tags through slotOfEntry, before a slot is touched. Strength changes go to
 * the gauge as well as the matrix, and edits are announced through the frame.
 */
#include "source/editor/widgets/CModulationController.h"

#include <algorithm>
#include <cstring>

#include "Controls/Merra_CMenuItem.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDependentModuleCaller.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/widgets/CModulateValueGauge.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/modmatrix/ModRouteTable.h"

namespace Merra {

namespace {

// Compares whole thousandths after truncation, not the distance, so a slow drift in tiny steps is
// still noticed when it crosses a boundary: 0.4996 and 0.4999 both give 499, 0.5002 gives 500.
bool differsByThousandth(float a, float b) { return int32_t(a * 1000.0f) != int32_t(b * 1000.0f); }

const CColor kDeleteBoxFill(63, 63, 63, 20);
const CColor kDeleteMark(255, 0, 0, 255);

}  // namespace

// Menu items ----------------------------------------------------------------------------------

IMenuItemHandler* CModKnobContextHandler::defaultHandler()
{
    if (!default_)
        default_ = getDefaultMenuItemHandler();
    return default_;
}

// Used for both drawing and hit testing, so the visible box and the clickable one stay the same. A
// row from 100 to 120 has its box at 105 to 115.
CRect CModKnobContextHandler::deleteBox(const CRect& itemRect)
{
    const double centre = (itemRect.top + itemRect.bottom) / 2.0;
    return CRect(itemRect.right - 12, centre - 5, itemRect.right - 2, centre + 5);
}

// A press in the delete box returns early so that it does not also locate the source. Elsewhere on
// the row the source is located, and the pick itself arrives separately through valueChanged.
bool CModKnobContextHandler::onItemMouseDown(CMenuItem* item, const CRect& rect, const CPoint& where,
                                             const CButtonState&)
{
    if (!item || item->isSeparator())
        return true;
    const CRect box = deleteBox(rect);
    if (box.left <= where.x && where.x <= box.right && box.top <= where.y && where.y <= box.bottom) {
        if (controller_)
            controller_->removeRouteOfEntry(item->getTag());
        return true;
    }
    if (controller_)
        controller_->locateSourceOfEntry(item->getTag());
    return false;
}

void CModKnobContextHandler::drawBackground(CDrawContext* context, const CRect& rect, CCustomOptionMenu* menu)
{
    defaultHandler()->drawBackground(context, rect, menu);
}

void CModKnobContextHandler::drawItem(CDrawContext* context, const CRect& rect, CMenuItem* item, int32_t state,
                                      CCustomOptionMenu* menu)
{
    defaultHandler()->drawItem(context, rect, item, state, menu);
    if (!context || !item || item->isSeparator())
        return;
    const CRect box = deleteBox(rect);
    context->setFillColor(kDeleteBoxFill);
    context->drawRoundRect(box, 3.0f, kDrawFilled);
    const CRect mark(box.left - 2, box.top - 2, box.right + 2, box.bottom + 2);
    context->setFont(&kFontOswald, rect.getHeight(), 0);
    context->setFontColor(kDeleteMark);
    context->drawString("X", mark, true, kCenterText);
}

bool CModKnobContextHandler::measureItem(CMenuItem* item, int32_t* width, int32_t* height, CCustomOptionMenu* menu)
{
    return defaultHandler()->measureItem(item, width, height, menu);
}

// The handle -----------------------------------------------------------------------------------

CModulationController::CModulationController(const CRect& size, CFrame* frame, CQuorvel* core,
                                             mod_target_t** targetRef)
    : CView(size, frame),
      core_(core),
      targetRef_(targetRef),
      menu_(new CCustomOptionMenu(CRect(), frame, nullptr, nullptr, 0)),
      itemHandler_(this)
{
    dragger_.init(CValueDragger::kVertical);
    menu_->setItemHandler(&itemHandler_);
    setTransparency(true);
}

// The copy gets a menu of its own, since each destructor closes and forgets its menu, and an item
// handler that points to the copy. The target pointer and gauge start out as the original's. The
// menu snapshots are not copied, so no tag resolves until the copy opens its menu.
CModulationController::CModulationController(const CModulationController& other)
    : CView(other),
      CControlListener(other),
      core_(other.core_),
      targetRef_(other.targetRef_),
      gauge_(other.gauge_),
      currentStrength_(other.currentStrength_),
      selectedIndex_(other.selectedIndex_),
      dragger_(other.dragger_),
      slotList_(other.slotList_),
      menu_(new CCustomOptionMenu(CRect(), other.getFrame(), nullptr, nullptr, 0)),
      itemHandler_(this)
{
    menu_->setItemHandler(&itemHandler_);
}

CModulationController::~CModulationController()
{
    // An open pop-up must not call back into a handle that is gone.
    menu_->setListener(nullptr);
    menu_->closePopup();
    menu_->setItemHandler(nullptr);
    menu_->forget();
}

bool CModulationController::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CModulationController") == 0) || CView::isTypeOf(className);
}

void CModulationController::setFrame(CFrame* frame)
{
    CView::setFrame(frame);
    menu_->setFrame(frame);
}

bool CModulationController::removed(CView* parent)
{
    menu_->closePopup();
    return CView::removed(parent);
}

CModHandler* CModulationController::matrix() const { return core_ ? core_->getModHandler() : nullptr; }

// Turns a position in slotList_ into a slot number, or -1 when the cache no longer matches the
// matrix. With slotList_ {3, 7}, position 1 gives 7 only while slot 7 exists and still aims at
// this target. A result of 0 or more also proves that matrix() is not null, which callers rely on
// when they dereference it.
int32_t CModulationController::checkedSlot(int32_t position)
{
    CModHandler* handler = matrix();
    if (!handler || position < 0 || size_t(position) >= slotList_.size() || !target())
        return -1;
    const int32_t slot = slotList_[size_t(position)];
    if (slot < 0 || slot >= handler->getNumSlots())
        return -1;
    const mod_slot_t* record = handler->getSlot(slot);
    return record && record->target == target() ? slot : -1;
}

// A tag is a position in the list as it was when the menu opened, so a list that has changed since
// refuses every tag. The source is compared too, because the slot number could by now hold another
// route to the same target.
int32_t CModulationController::slotOfEntry(int32_t tag)
{
    if (slotList_ != menuSlots_ || tag < 0 || size_t(tag) >= menuSources_.size())
        return -1;
    const int32_t slot = checkedSlot(tag);
    return slot >= 0 && matrix()->getSlot(slot)->source == menuSources_[size_t(tag)] ? slot : -1;
}

void CModulationController::rebuildSlotList()
{
    slotList_.clear();
    CModHandler* handler = matrix();
    mod_target_t* aimed = target();
    if (handler && aimed) {
        for (int32_t i = 0; i < handler->getNumSlots(); ++i) {
            const mod_slot_t* record = handler->getSlot(i);
            if (record && record->target == aimed)
                slotList_.push_back(i);
        }
    }
    // The selection is kept as a position: index 2 with two routes left becomes 1. An empty list
    // gives -1, which is raised to 0, and checkedSlot then rejects 0 by the list's size.
    selectedIndex_ = std::min(selectedIndex_, int32_t(slotList_.size()) - 1);
    if (selectedIndex_ < 0)
        selectedIndex_ = 0;
}

void CModulationController::showSelectedStrength()
{
    const int32_t slot = checkedSlot(selectedIndex_);
    if (slot < 0) {
        setGaugeStrength(0.0f, 0);
        return;
    }
    setGaugeStrength(matrix()->getSlot(slot)->strength, matrix()->getSlotMode(slot));
}

// A slot may aim at the target and have no source, so a non-empty list is not enough.
bool CModulationController::hasSourcedRoute()
{
    for (size_t i = 0; i < slotList_.size(); ++i) {
        const int32_t slot = checkedSlot(int32_t(i));
        if (slot >= 0 && matrix()->getSlot(slot)->source)
            return true;
    }
    return false;
}

void CModulationController::draw(CDrawContext* context)
{
    setDirty(false);
    if (!context)
        return;
    const CRect& size = getViewSize();
    const CRect r(size.left + 0.5, size.top + 0.5, size.right - 0.5, size.bottom - 0.5);
    CSkinFile* skin = getSkinFile();
    context->setLineWidth(0.5);
    context->setFrameColor(CColor(0, 0, 0, 255));
    context->setFillColor(dragging_ ? skin->modControllerColorActive : skin->modControllerColorInactive);
    CPoint corners[3];
    r.getTopLeft(corners[0]);
    r.getBottomLeft(corners[1]);
    r.getTopRight(corners[2]);
    const int32_t count = 3;
    context->drawPolygon(corners, count, kDrawFilledAndStroked, true, false);
    context->setFillColor(CColor(0, 0, 0, 0));
    context->setFrameColor(CColor(0, 0, 0, 0));
}

CMouseEventResult CModulationController::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons & kLButton) {
        dragging_ = true;
        beginStrengthDrag(where, buttons);
        return onMouseMoved(where, buttons);
    }
    if (buttons & kRButton)
        openRouteMenu();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CModulationController::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (dragging_)
        dragStrength(where, buttons, this);
    return kMouseEventHandled;
}

CMouseEventResult CModulationController::onMouseUp(CPoint&, const CButtonState&)
{
    endStrengthDrag();
    dragging_ = false;
    setDirty(true);
    return kMouseEventHandled;
}

// Pins the slot for the whole drag. endStrengthDrag must follow, or the gauge stays in its active
// state.
void CModulationController::beginStrengthDrag(const CPoint& where, const CButtonState& buttons)
{
    dragSlot_ = checkedSlot(selectedIndex_);
    if (dragSlot_ < 0)
        return;
    setGaugeActive(true);
    // Strength runs from -1 to 1, the dragger from 0 to 1: -0.5 goes in as 0.25, and dragStrength
    // turns 0.25 back into -0.5.
    dragger_.beginDrag(0.5f + 0.5f * matrix()->getSlot(dragSlot_)->strength, where, int32_t(buttons));
}

void CModulationController::dragStrength(const CPoint& where, const CButtonState& buttons, CBaseObject* sender)
{
    dragger_.drag(where, int32_t(buttons));
    currentStrength_ = 2.0f * dragger_.getValue() - 1.0f;
    // The slot the drag began on, while the matrix still aims it at the target.
    const int32_t slot = dragSlot_ >= 0 && checkedSlot(selectedIndex_) == dragSlot_ ? dragSlot_ : -1;
    setGaugeStrength(currentStrength_, slot >= 0 ? matrix()->getSlotMode(slot) : 0);
    if (slot >= 0)
        matrix()->setSlotStrength(slot, currentStrength_);
    notifyFrame(sender, Notify::MMXSlotStrengthChanged);
}

void CModulationController::endStrengthDrag()
{
    setGaugeActive(false);
    dragSlot_ = -1;
    // At rest the gauge shows only the strength's end.
    if (gauge_)
        gauge_->setDirty(true);
}

void CModulationController::setGaugeActive(bool active)
{
    if (gauge_)
        gauge_->active = active;
}

void CModulationController::setGaugeStrength(float strength, int32_t mode)
{
    if (!gauge_)
        return;
    // Mode 1 fills the additive entry and every other mode the scaled one. The unused entry is
    // cleared, so going from scaled 0.4 to additive 0.4 changes both entries and causes a redraw.
    const int32_t m = mode == 1 ? 1 : 0;
    const float before[2] = {gauge_->strength[0], gauge_->strength[1]};
    gauge_->strength[m] = strength;
    gauge_->strength[1 - m] = 0.0f;
    if (differsByThousandth(before[0], gauge_->strength[0]) || differsByThousandth(before[1], gauge_->strength[1]))
        gauge_->setDirty(true);
}

// startFlash only starts the timer and sets a flag; the dirty mark here brings the first draw, and
// the gauge's own draw keeps the rest coming.
void CModulationController::flashGauge()
{
    if (!gauge_)
        return;
    gauge_->startFlash();
    gauge_->setDirty(true);
}

void CModulationController::openRouteMenu()
{
    CRect rect = getViewSize();
    convertRectToAncestor(getFrame(), this, rect);
    menu_->setFrame(getFrame());
    menu_->setViewSize(rect, false);
    menu_->setListener(this);
    menu_->removeAllEntries();
    CModHandler* handler = matrix();
    // Sized to the whole list, not just the rows shown, because tags index it. With three slots of
    // which the middle one has no source, the menu shows two rows, tagged 0 and 2.
    menuSources_.assign(slotList_.size(), nullptr);
    for (size_t i = 0; i < slotList_.size(); ++i) {
        const int32_t slot = checkedSlot(int32_t(i));
        const mod_source_t* source = slot >= 0 ? handler->getSlot(slot)->source : nullptr;
        menuSources_[i] = source;
        if (!source)
            continue;
        const int32_t flags = int32_t(i) == selectedIndex_ ? CMenuItem::kChecked : 0;
        menu_->addEntry(source->displayName, -1, flags)->setTag(int32_t(i));
    }
    // Both snapshots have to be in place before the menu opens, since slotOfEntry checks presses
    // and picks against them.
    menuSlots_ = slotList_;
    menu_->popup();
}

void CModulationController::valueChanged(CControl* control)
{
    if (control != menu_)
        return;
    CMenuItem* chosen = menu_->getCurrent();
    if (!chosen)
        return;
    const int32_t tag = chosen->getTag();
    const int32_t slot = slotOfEntry(tag);
    if (slot < 0)
        return;
    selectedIndex_ = tag;
    setGaugeStrength(matrix()->getSlot(slot)->strength, matrix()->getSlotMode(slot));
    flashGauge();
}

// The notification goes out after the removal, so that whoever reacts to it reads the matrix
// without the route. slotList_ is not rebuilt here; until it is, checkedSlot and slotOfEntry hold
// back positions that no longer fit.
bool CModulationController::removeRouteOfEntry(int32_t tag)
{
    const int32_t slot = slotOfEntry(tag);
    if (slot < 0)
        return false;
    CModHandler* handler = matrix();
    handler->setEditorEdit(true);
    handler->removeSlot(slot, true);
    notifyFrame(this, Notify::ModMatrixModified);
    return true;
}

void CModulationController::locateSourceOfEntry(int32_t tag)
{
    const int32_t slot = slotOfEntry(tag);
    mod_source_t* source = slot >= 0 ? matrix()->getSlot(slot)->source : nullptr;
    if (!source)
        return;
    if (source->locateCallback) {
        source->locateCallback(source, source->locateArgument);
        return;
    }
    if (!source->owner)
        return;
    // The caller object lives on the stack and is valid only during notify, so a receiver must
    // copy what it needs from it.
    CDependentModuleCaller caller(source->owner->getModuleType(), source->owner->getIndex());
    if (CFrame* frame = getFrame())
        frame->notify(&caller, Notify::ShowDependendModule);
}

}  // namespace Merra
