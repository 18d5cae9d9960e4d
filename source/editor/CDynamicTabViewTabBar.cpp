/*
 * Draws the tab row of a CDynamicTabView and turns mouse input on it into selections, modulation
 * drags, context menus and module edits. The owner holds the listed tabs and the selection; the
 * bar keeps one slot rectangle per listed tab, relative to its own corner, and rebuilds them on
 * demand before a paint or a hit test. Paints and hit tests read the list under the owner's order
 * lock. Module edits are posted to engineSteps_, run their engine calls without the frame lock,
 * and take it for the view updates. While something is dragged over the bar, a timer posts a tab
 * switch through handOver_.
 */
#include "source/editor/CDynamicTabViewTabBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CORE/StringUtils.h"
#include "CORE/TickCount.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CModDragContainer.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/IconGlyph.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"

using Merra::CColor;
using Merra::CDrawContext;
using Merra::CPoint;
using Merra::CRect;

// drawRouteIndicators clamps its index to 0..8, so the table needs nine entries; change both
// together.
const CColor kOscColors[9] = {
    CColor(31, 190, 137, 255), CColor(184, 124, 129, 255), CColor(25, 159, 226, 255),
    CColor(220, 81, 51, 255),  CColor(95, 95, 203, 255),   CColor(183, 175, 72, 255),
    CColor(77, 115, 77, 255),  CColor(138, 68, 173, 255),  CColor(125, 128, 134, 255),
};

namespace {

const CColor kTabWhite(255, 255, 255, 255);
const CColor kTabBlack(0, 0, 0, 255);
const CColor kTabYellow(255, 255, 0, 255);
constexpr float kTabRadius = 2.0f;
// A tab name holds at most 64 characters plus the terminator, so copying it into a label buffer of
// this size never cuts it.
constexpr size_t kLabelBytes = 256;

// Both edges count as inside, so a rectangle of zero size still contains its own corner point.
// onMouseDown therefore tests the add button's rectangle for emptiness as well.
bool insideEdgesIncluded(const CRect& rect, const CPoint& p)
{
    return p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
}

// Slots are stored relative to the bar; this shifts a copy by the bar's top left corner for
// drawing and hit tests. With the bar at left 10, a slot from 52 to 102 becomes 62 to 112.
CRect movedBy(CRect rect, const CRect& by)
{
    rect.offset(CPoint(by.left, by.top));
    return rect;
}

// Two blinks over the flash: full at each start, gone at half time and at the end.
uint8_t flashAlpha(float progress)
{
    // The remaining time is scaled to 510 steps and folded into two runs of 255, then halved, so
    // the alpha peaks at 127 and the label stays readable. At progress 0.25 the step is 382, the
    // phase 127 and the alpha 63.
    const int32_t phase = int32_t(std::trunc((1.0f - progress) * 510.0f)) % 255;
    return uint8_t(std::trunc(double(phase) * 0.5));
}

}  // namespace

CDynamicTabViewTabBar::CDynamicTabViewTabBar(const CRect& size, CDynamicTabView* owner, int32_t flags)
    : CView(size), owner_(owner), flags_(flags)
{
    hoverTick_ = Merra::getTickCount();
}

CDynamicTabViewTabBar::~CDynamicTabViewTabBar()
{
    // The timer goes first because onTimer can still post to handOver_; then both queues are
    // revoked, since their queued calls hold a bare pointer to this bar.
    unregisterTimer(this);
    handOver_->revoke();
    engineSteps_.revoke();
    if (menu_) {
        // A pop-up still open must not call back into a bar that is gone.
        menu_->setSelectCallback({});
        menu_->closePopup();
        menu_->forget();
    }
    // Non-null here means the bar goes away in mid-drag: onMouseUp, which otherwise releases the
    // container, has not dropped it.
    if (dragContainer_)
        dragContainer_->forget();
}

bool CDynamicTabViewTabBar::removed(Merra::CView* parent)
{
    unregisterTimer(this);
    // The timer is quiet now: a switch posted before must not reach a bar off its view.
    handOver_ = std::make_unique<Merra::GuiHandOver>();
    engineSteps_.revoke();
    // With the flag down, the next onDragMove goes through onDragEnter again and registers the
    // timer anew once the bar is back in a view.
    hoverActive_ = false;
    return CView::removed(parent);
}

// Slots -------------------------------------------------------------------------------------

int32_t CDynamicTabViewTabBar::tabAtPoint(const CPoint& where)
{
    if (!owner_)
        return -1;
    CDynamicTabView::OrderLock reading(owner_);
    // The owner may have relisted its tabs since the last layout, so the two lists can differ in
    // length; the shorter one bounds the loop.
    const size_t listed = std::min(tabRects_.size(), owner_->getOrder().size());
    for (size_t i = 0; i < listed; ++i)
        if (insideEdgesIncluded(movedBy(tabRects_[i], viewSize_), where))
            return int32_t(i);
    // Also the result for a point in the gap between two tabs or on the add button. listedTab
    // accepts -1 and answers null.
    return -1;
}

void CDynamicTabViewTabBar::setModuleButtons(bool canAdd, bool canRemove)
{
    // The drawing reads these under the same lock.
    CDynamicTabView::OrderLock writing(owner_);
    canAdd_ = canAdd;
    canRemove_ = canRemove;
    gap_ = CDynamicTabView::kTabGap;
    // The template gives the slots their left origin, top and bottom, one unit short of the bar's
    // height: a bar 20 high gives slots from 0 to 19. Its width is unused, as each tab brings its
    // own.
    tabTemplate_ = CRect(0, 0, 0, viewSize_.getHeight() - 1);
    needsLayout_ = true;
}

void CDynamicTabViewTabBar::rebuildEntries()
{
    // layoutIfNeeded calls this with the order lock already held, and drawTabs holds it around
    // that again, so the lock has to be re-entrant for its own thread.
    CDynamicTabView::OrderLock reading(owner_);
    needsLayout_ = false;
    if (!owner_)
        return;
    const std::vector<CDynamicTabView::TabEntry*>& order = owner_->getOrder();
    tabRects_.resize(order.size());
    const double barWidth = viewSize_.getWidth();
    // x runs from the left for plain tabs, fixedSum from the right for fixed ones; each counts
    // widths and gaps. In a bar 300 wide with gap 2, plain tabs of 50 and 50 get 0 to 50 and 52 to
    // 102, while fixed tabs of 40 and 40 get 260 to 300 and 218 to 258.
    double x = 0;
    double fixedSum = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const CDynamicTabView::TabEntry& tab = *order[i];
        CRect& rect = tabRects_[i];
        rect.top = tabTemplate_.top;
        rect.bottom = tabTemplate_.bottom;
        if (tab.flags & CDynamicTabView::kTabFixed) {
            // Fixed tabs line up from the right edge leftwards, in list order.
            rect.right = barWidth - fixedSum;
            rect.left = rect.right - tab.width;
            fixedSum += tab.width + gap_;
        } else {
            rect.left = tabTemplate_.left + x;
            rect.right = rect.left + tab.width;
            x += tab.width + gap_;
        }
    }
}

// The position is -1 when drawAddButton borrows this background, so code that looks up the tab
// here must allow for none.
void CDynamicTabViewTabBar::drawTabBackground(CDrawContext* context, int32_t /*position*/, const CRect& rect,
                                              const CColor& colour, bool /*selected*/)
{
    const CRect saved = context->getClipRect(rect);
    context->setFillColor(colour);
    context->drawRoundRect(rect, kTabRadius, Merra::kDrawFilled);
    context->setClipRect(saved);
}

void CDynamicTabViewTabBar::drawTab(CDrawContext* context, int32_t position, const CRect& tabRect, const char* label,
                                    bool selected)
{
    const Merra::CSkinFile::shapeinfo_item_t& shape = shapeOf(selected);
    CRect rect = tabRect;
    const bool indicators = (flags_ & CDynamicTabView::kViewRouteIndicators) != 0;
    // Makes room for the source strip, which straddles the body's new top edge: for a slot
    // starting at 0 the body starts at 2 and the strip covers 1 to 3.
    if (indicators)
        rect.top += 2;
    drawTabBackground(context, position, rect, shape.fill, selected);
    // Painted over the background and under the label, so the text keeps its full strength while
    // the tab blinks.
    drawFlash(context, position, rect, kTabYellow);

    CRect labelRect = rect;
    const CDynamicTabView::TabEntry* tab = listedTab(position);
    if (tab && tab->object) {
        context->setFontColor(kTabBlack);
        // The grip's return value serves as a horizontal position: the label is centred in what is
        // left to the right of the grip.
        labelRect.left = drawGrip(context, rect) + 2;
    }
    // Set after the grip, which was drawn in black.
    context->setFontColor(shape.font.color);
    context->setFont(&Merra::kFontOswald, shape.font.size, shape.font.face);
    context->drawString(label, labelRect, true, Merra::kCenterText);
    if (indicators)
        drawRouteIndicators(context, position, rect, rect.top - 1, rect.top + 1);
}

void CDynamicTabViewTabBar::drawTabContents(CDrawContext* context, int32_t position, const CRect& rect,
                                            const char* label, bool selected)
{
    const Merra::CSkinFile::shapeinfo_item_t& shape = shapeOf(selected);
    drawFlash(context, position, rect, kTabWhite);

    CRect labelRect = rect;
    const CDynamicTabView::TabEntry* tab = listedTab(position);
    if (tab && tab->object) {
        context->setFontColor(shape.font.color);
        labelRect.left = drawGrip(context, rect) - 6;
    }
    context->setFontColor(shape.font.color);
    context->setFont(&Merra::kFontOswald, shape.font.size, shape.font.face);
    if (selected) {
        context->setFrameColor(shape.frame);
        context->setLineWidth(shape.width);
        // Moves the frame inwards onto half coordinates, where thin lines come out crisp. A slot
        // from 52 to 102 gives 53.5 to 100.5.
        const CRect snapped(std::floor(rect.left + 1) + 0.5, std::floor(rect.top + 1) + 0.5,
                            std::floor(rect.right - 1) - 0.5, std::floor(rect.bottom - 1) - 0.5);
        Merra::drawCornerBrackets(context, snapped, 5, 4);
    }
    context->drawString(label, labelRect, true, Merra::kCenterText);
    // In this style the strip lies in the two units above the slot, outside the tab and, for a
    // slot at the top, outside the bar. drawRouteIndicators lifts the clip for that reason.
    if (flags_ & CDynamicTabView::kViewRouteIndicators)
        drawRouteIndicators(context, position, rect, rect.top - 2, rect.top);
}

void CDynamicTabViewTabBar::drawAddButton(CDrawContext* context, const CRect& rect)
{
    const Merra::CSkinFile::shapeinfo_item_t& shape = shapeOf(false);
    drawTabBackground(context, -1, rect, shape.fill, false);
    context->setFontColor(shape.font.color);
    Merra::drawIconGlyph(context, rect, float(rect.getHeight() * 1.6), kAddGlyph, true);
}

// Drawing helpers -------------------------------------------------------------------------------

const Merra::CSkinFile::shapeinfo_item_t& CDynamicTabViewTabBar::shapeOf(bool selected) const
{
    // Static because the function returns a reference; without an owner the caller still gets an
    // object that outlives the call.
    static const Merra::CSkinFile::shapeinfo_item_t kNoShape;
    if (!owner_)
        return kNoShape;
    return selected ? owner_->getStyle().tab_selected : owner_->getStyle().tab_normal;
}

// Takes any position, including the -1 of tabAtPoint, and gives null for those outside the list.
// It does not take the order lock itself; the drawing reaches it from drawTabs, which holds it.
CDynamicTabView::TabEntry* CDynamicTabViewTabBar::listedTab(int32_t position) const
{
    if (!owner_ || position < 0 || position >= int32_t(owner_->getOrder().size()))
        return nullptr;
    return owner_->getOrder()[size_t(position)];
}

void CDynamicTabViewTabBar::drawFlash(CDrawContext* context, int32_t position, const CRect& rect,
                                      const CColor& colour)
{
    CDynamicTabView::TabEntry* tab = listedTab(position);
    if (!tab)
        return;
    const float progress = tab->flash.getProgress();
    if (tab->flash.isFinished())
        return;
    CColor fill = colour;
    fill.alpha = flashAlpha(progress);
    context->setFillColor(fill);
    context->drawRect(rect, Merra::kDrawFilled);
    Merra::drawHighlight(context, getFrame(), rect, progress);
    // Tells draw to mark the bar dirty again, which gives the flash its next step. A finished
    // flash returns above and so lets the repainting stop.
    flashDrawn_ = true;
}

void CDynamicTabViewTabBar::drawRouteIndicators(CDrawContext* context, int32_t position, const CRect& rect,
                                                double top, double bottom)
{
    const CDynamicTabView::TabEntry* tab = listedTab(position);
    if (!tab || tab->routeSources.empty())
        return;
    const CRect saved = context->getClipRectLocal();
    context->resetClipRect();
    const double width = rect.getWidth();
    const double slots = double(tab->routeSources.size());
    // Each source gets an equal share of the tab's width, less one unit as a divider. With a width
    // of 50 and two sources the strips run from 0 to 24 and from 25 to 49, counted from the tab's
    // left edge.
    for (size_t k = 0; k < tab->routeSources.size(); ++k) {
        const int32_t oscillator = std::clamp(tab->routeSources[k], 0, 8);
        context->setFillColor(kOscColors[oscillator]);
        context->drawRect(CRect(rect.left + double(k) * width / slots, top,
                                rect.left - 1 + double(k + 1) * width / slots, bottom),
                          Merra::kDrawFilled);
    }
    context->setClipRect(saved);
}

// The grip sits in a square as wide as the tab is high, at the tab's left end. The result is
// passed on to the callers, which place the label by it.
int32_t CDynamicTabViewTabBar::drawGrip(CDrawContext* context, const CRect& rect)
{
    const double side = rect.getHeight();
    return Merra::drawIconGlyph(context, CRect(rect.left, rect.top, rect.left + side, rect.top + side), float(side),
                                Merra::kGripGlyph, true);
}

// Does nothing while the slots are current, so it can be called ahead of every paint and hit test.
// setModuleButtons raises the flag under the same lock.
void CDynamicTabViewTabBar::layoutIfNeeded()
{
    CDynamicTabView::OrderLock reading(owner_);
    if (owner_ && needsLayout_) {
        needsLayout_ = false;
        rebuildEntries();
    }
}

void CDynamicTabViewTabBar::draw(CDrawContext* context)
{
    drawTabs(context);
    setDirty(false);
    // A running flash keeps the bar repainting until it ends; marked outside the order lock,
    // which is never held around the frame's.
    if (flashDrawn_)
        setDirty(true);
}

void CDynamicTabViewTabBar::drawTabs(CDrawContext* context)
{
    // Cleared ahead of the early return, so a bar without an owner does not go on repainting for
    // an old flash.
    flashDrawn_ = false;
    if (!owner_ || !context)
        return;
    {
        // Held for the whole pass, so that the list, the slots and the labels drawn belong to the
        // same state of the view.
        CDynamicTabView::OrderLock reading(owner_);
        layoutIfNeeded();
        context->setFontColor(kTabWhite);
        context->setFont(&Merra::kFontOswald, 10.0, 1);
        const std::vector<CDynamicTabView::TabEntry*>& order = owner_->getOrder();
        const bool contentsStyle = owner_->getStyle().style == 1;
        // Sums the plain tabs just as rebuildEntries does, to find where the add button goes.
        // After two plain tabs of 50 with gap 2 it is 104; fixed tabs stay out of it.
        double x = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            const CDynamicTabView::TabEntry& tab = *order[i];
            char label[kLabelBytes];
            // A copy, because the abbreviation below edits the text in place and must leave the
            // tab's own name alone.
            std::snprintf(label, sizeof(label), "%s", tab.name);
            if (hasAbbreviations_) {
                // Measured in the font in effect: the last tab's drawing left its own.
                const float available = std::trunc(float(tab.width) - 4.0f);
                size_t next = 0;
                // Takes the character sets in order, one per round, until the label fits, the sets
                // run out or the label is exactly two bytes long. A tab of width 50 offers 46; if
                // "Filter 1" is too wide, the set "ie" makes it "Fltr 1", which is then measured
                // again.
                while (context->getStringWidth(label) > available && next < abbreviations_.size()) {
                    if (std::strlen(label) == 2)
                        break;
                    Core::remove_chars_cstr(label, abbreviations_[next++].c_str());
                }
            }
            // A tab without a slot yet gets an empty rectangle instead of a read past the end of
            // the list.
            const CRect rect = i < tabRects_.size() ? movedBy(tabRects_[i], viewSize_) : CRect();
            const bool selected = int32_t(i) == owner_->getSelected();
            if (contentsStyle)
                drawTabContents(context, int32_t(i), rect, label, selected);
            else
                drawTab(context, int32_t(i), rect, label, selected);
            if (!(tab.flags & CDynamicTabView::kTabFixed))
                x += tab.width + gap_;
        }
        if (canAdd_) {
            // Stored relative to the bar, like the slots, because onMouseDown tests clicks against
            // it later. It is set by painting, so the button cannot be hit before it has first
            // been drawn.
            addButtonRect_ = CRect(tabTemplate_.left + x, tabTemplate_.top,
                                   tabTemplate_.left + x + getAddButtonWidth(), tabTemplate_.bottom);
            drawAddButton(context, movedBy(addButtonRect_, viewSize_));
        }
    }
}

void CDynamicTabViewTabBar::setAbbreviations(std::vector<std::string> sets)
{
    // The drawing walks these sets while it measures labels, so they are swapped under the lock it
    // holds.
    CDynamicTabView::OrderLock writing(owner_);
    abbreviations_ = std::move(sets);
    hasAbbreviations_ = !abbreviations_.empty();
}

// Mouse -------------------------------------------------------------------------------------

Merra::CMouseEventResult CDynamicTabViewTabBar::onMouseDown(CPoint& where, const Merra::CButtonState& buttons)
{
    if (!owner_)
        return Merra::kMouseEventHandled;
    // A click between the view's rebuild and the next paint meets the tabs as listed now.
    layoutIfNeeded();
    const int32_t position = tabAtPoint(where);
    const CRect addButton = movedBy(addButtonRect_, viewSize_);
    // The comparison is exact: a left click with a further button or modifier bit set does not add
    // a module.
    if (canAdd_ && !addButtonRect_.isEmpty() && insideEdgesIncluded(addButton, where) && buttons == Merra::kLButton) {
        // Input runs under the frame lock, and the activation takes the processing lock.
        engineSteps_.post([this] { addModule(); });
        return Merra::kMouseEventHandled;
    }
    CDynamicTabView::TabEntry* tab = listedTab(position);
    if (!tab)
        return Merra::kMouseEventHandled;
    if (!(buttons & Merra::kRButton)) {
        // Pressing a tab that has an object just arms the drag; onMouseMoved starts it after
        // enough movement, so a plain click still does no more than select.
        if (tab->object) {
            dragArmed_ = true;
            dragStart_ = where;
        }
        if (position != owner_->getSelected()) {
            // The pressed tab becomes the selected one here, and startModulationDrag relies on it
            // by taking its object from the selection.
            owner_->selectTab(position);
            setDirty(true);
        }
    } else if (flags_ & CDynamicTabView::kViewTabMenus) {
        prepare_custom_context(position);
    } else {
        prepare_context(position);
    }
    return Merra::kMouseEventHandled;
}

void CDynamicTabViewTabBar::addModule()
{
    // Runs from the posted queue without the frame lock, which is taken below once the keeper's
    // work is done.
    if (!owner_)
        return;
    const int32_t kind = owner_->getKind();
    CBasicModule* added = nullptr;
    if (CModuleKeeper* keeper = owner_->getModuleKeeper()) {
        keeper->addModuleWithUndo(kind);
        added = keeper->activateFirstInactive(kind);
    }
    Merra::CFrameLock lock(getFrame());
    // Comes before the search so that the list can already contain the new module's tab.
    owner_->updateTabBar();
    // The test also matters for the search: plain tabs have a null module and would match a null
    // result.
    if (added) {
        const std::vector<CDynamicTabView::TabEntry*>& order = owner_->getOrder();
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i]->module == added) {
                owner_->selectTab(int32_t(i));
                break;
            }
    }
    setDirty(true);
}

Merra::CMouseEventResult CDynamicTabViewTabBar::onMouseMoved(CPoint& where, const Merra::CButtonState& /*buttons*/)
{
    Merra::CFrame* frame = getFrame();
    // A running drag takes every move; without one, an armed press is measured against the drag
    // distance, and other moves are left unhandled.
    if (dragContainer_) {
        if (frame)
            frame->onDragMove(dragContainer_, frame->getCurrentMouseLocation());
        return Merra::kMouseEventHandled;
    }
    if (!dragArmed_)
        return Merra::kMouseEventNotHandled;
    const int32_t dx = int32_t(std::trunc(where.x - dragStart_.x));
    const int32_t dy = int32_t(std::trunc(where.y - dragStart_.y));
    // Each axis is judged by itself after the fraction is cut off, so a diagonal move must reach
    // the distance on one of them.
    if (std::abs(dx) >= kDragDistance || std::abs(dy) >= kDragDistance)
        startModulationDrag();
    return Merra::kMouseEventHandled;
}

void CDynamicTabViewTabBar::startModulationDrag()
{
    Merra::CFrame* frame = getFrame();
    const CDynamicTabView::TabEntry* tab = listedTab(owner_ ? owner_->getSelected() : -1);
    if (!frame || !tab || !tab->object)
        return;
    const CPoint location = frame->getCurrentMouseLocation();
    dragContainer_ = Merra::CModDragContainer::create(tab->object, location);
    frame->onDragEnter(dragContainer_, location);
    frame->onDragMove(dragContainer_, location);
}

Merra::CMouseEventResult CDynamicTabViewTabBar::onMouseUp(CPoint& /*where*/, const Merra::CButtonState& buttons)
{
    if (!dragContainer_) {
        dragArmed_ = false;
        return Merra::kMouseEventHandled;
    }
    if (buttons & Merra::kLButton)
        return Merra::kMouseMoveEventHandledButDontNeedMoreEvents;
    Merra::CModDragContainer* payload = dragContainer_;
    // The member is cleared before the drop, so anything that calls back into the bar during it
    // finds no drag running. From here the local pointer holds the reference, which is released
    // after the drop.
    dragContainer_ = nullptr;
    dragArmed_ = false;
    if (Merra::CFrame* frame = getFrame())
        frame->onDrop(payload, frame->getCurrentMouseLocation());
    payload->forget();
    return Merra::kMouseEventHandled;
}

// Menus -------------------------------------------------------------------------------------

void CDynamicTabViewTabBar::createMenu()
{
    // One menu serves every pop-up of the bar. Its entries are rebuilt each time, and each caller
    // then sets its own select callback.
    if (!menu_)
        menu_ = new Merra::CCustomOptionMenu(CRect(), getFrame(), nullptr, nullptr, 0);
    // The menu pops up in the frame the bar is in now.
    menu_->setFrame(getFrame());
    menu_->removeAllEntries();
}

void CDynamicTabViewTabBar::popupMenuAt(int32_t position)
{
    menu_->setListener(nullptr);
    CRect rect = position >= 0 && size_t(position) < tabRects_.size() ? movedBy(tabRects_[size_t(position)], viewSize_)
                                                                       : CRect();
    // The menu works in the frame's coordinates, while the slot is in the bar's.
    Merra::convertRectToAncestor(getFrame(), this, rect);
    menu_->setViewSize(rect, false);
    menu_->popup();
}

void CDynamicTabViewTabBar::prepare_context(int32_t position)
{
    const CDynamicTabView::TabEntry* tab = listedTab(position);
    if (!tab)
        return;
    createMenu();
    const bool noCopy = (tab->flags & CDynamicTabView::kTabNoCopyPaste) != 0;
    // Deleting needs the consent of the tab's flags, the bar and the module itself; a tab without
    // a module never offers it.
    const bool canDelete = !(tab->flags & CDynamicTabView::kTabNoDelete) && canRemove_ && tab->module &&
                           tab->module->canRemove();
    auto entry = [this](const char* title, int32_t tag, bool enabled) {
        Merra::CMenuItem* item = menu_->addEntry(title);
        item->setTag(tag);
        item->setEnabled(enabled);
    };
    entry("Copy", kMenuCopy, !noCopy);
    // Offered only while the copied module is still active, and not on a tab that refuses copy and
    // paste.
    entry("Paste", kMenuPaste, copySource_ && copySource_->isActive() && !noCopy);
    menu_->addSeparator();
    entry("Initialize", kMenuInitialize, true);
    menu_->addSeparator();
    entry("Delete", kMenuDelete, canDelete);
    // Stored before the menu opens because runMenuChoice looks the tab up by it.
    menuTab_ = position;
    menu_->setSelectCallback([this](Merra::CMenuItem* item) {
        if (item)
            runMenuChoice(item->getTag());
    });
    popupMenuAt(position);
}

void CDynamicTabViewTabBar::runMenuChoice(int32_t tag)
{
    if (!owner_)
        return;
    const CDynamicTabView::TabEntry* tab = listedTab(menuTab_);
    CBasicModule* module = tab ? tab->module : nullptr;
    switch (tag) {
    case kMenuCopy:
        // Just the pointer is kept, so Paste takes the source's settings as they are when it runs.
        // On a tab without a module this stores null, which disables Paste.
        copySource_ = module;
        break;
    case kMenuPaste:
        // Paste, Initialize and Delete take the engine's locks, and a menu choice runs under
        // the frame lock as all input does: they run from the GUI loop once the input has let
        // the frame go.
        engineSteps_.post([this, module, source = copySource_] { pasteModule(module, source); });
        break;
    case kMenuInitialize:
        engineSteps_.post([this, module] { initializeModule(module); });
        break;
    case kMenuDelete:
        if (module && module->canRemove())
            engineSteps_.post([this, module, position = menuTab_] { deleteModule(module, position); });
        break;
    default:
        break;
    }
}

void CDynamicTabViewTabBar::pasteModule(CBasicModule* module, CBasicModule* source)
{
    // Both modules were fixed when the choice was made, so a later Copy or a new selection does
    // not redirect a paste that is already queued.
    if (!owner_)
        return;
    CQuorvel* core = owner_->getCore();
    if (module && source)
        module->copyFrom(source);
    if (module && module->getModuleType() == kModuleOscillator && core)
        core->rebuildRouting();
    Merra::CFrame* frame = getFrame();
    Merra::CFrameLock lock(frame);
    if (frame)
        frame->notify(this, Notify::PresetChanged);
}

void CDynamicTabViewTabBar::initializeModule(CBasicModule* module)
{
    // The reset is framed by a begin and an end notice. Each takes the frame lock for itself, so
    // that the lock is free while the module is reset.
    Merra::CFrame* frame = getFrame();
    if (frame) {
        Merra::CFrameLock lock(frame);
        frame->notify(this, Notify::BeginSetPreset);
    }
    if (module)
        module->resetToDefaults();
    if (frame) {
        Merra::CFrameLock lock(frame);
        frame->notify(this, Notify::EndSetPreset);
        frame->notify(this, Notify::PresetChanged);
    }
}

void CDynamicTabViewTabBar::deleteModule(CBasicModule* module, int32_t position)
{
    // The call was queued, so the module may have been deactivated since the choice. The caller
    // has already ruled out null.
    if (!owner_ || !module->isActive() || !module->canRemove())
        return;
    Merra::CFrame* frame = getFrame();
    {
        Merra::CFrameLock lock(frame);
        const int32_t selected = owner_->getSelected();
        // Moves off the tab before it goes, to its left neighbour: deleting the selected tab 2
        // selects 1. At position 0 there is none, so the selection stays at 0.
        if (selected == position && selected > 0)
            owner_->selectTab(selected - 1);
        // Stays up through the engine steps, so code that reacts to the deactivation can ask
        // isDeletingModule; it is lowered just before the bar is refreshed.
        owner_->setDeletingModule(true);
    }
    // The engine's steps without the frame lock: the undo record and the removal take the preset
    // holder's and the processing lock, which come before a frame's.
    const int32_t type = module->getModuleType();
    // Read before the removal, as the keeper's calls and the solo and mute slot below all need the
    // module's index as it was.
    const int32_t index = module->getIndex();
    if (CModuleKeeper* keeper = owner_->getModuleKeeper()) {
        keeper->removeModuleWithUndo(type, index);
        keeper->deactivateModule(type, index);
    }
    CQuorvel* core = owner_->getCore();
    if (type == kModuleOscillator && core)
        core->removeOscSoloMuteSlot(index);
    Merra::CFrameLock lock(frame);
    owner_->setDeletingModule(false);
    owner_->updateTabBar();
    setDirty(true);
}

void CDynamicTabViewTabBar::prepare_custom_context(int32_t position)
{
    CDynamicTabView::TabEntry* tab = listedTab(position);
    if (!tab || tab->menuEntries.empty())
        return;
    createMenu();
    // Kept as a pointer and not as a position, so the callback still finds this tab's entries if
    // the list changes while the menu is open.
    customMenuTab_ = tab;
    // The tag is the entry's index in the full list, separators counted: "Load", "-" and "Save"
    // give the tags 0 and 2. The callback can therefore index menuEntries directly.
    for (size_t i = 0; i < tab->menuEntries.size(); ++i) {
        const std::string& label = tab->menuEntries[i].label;
        if (!label.empty() && label[0] == '-')
            menu_->addSeparator();
        else
            menu_->addEntry(label.c_str())->setTag(int32_t(i));
    }
    menu_->setSelectCallback([this](Merra::CMenuItem* item) {
        if (!item || !customMenuTab_)
            return;
        const int32_t tag = item->getTag();
        // Separators carry a negative tag of their own.
        if (tag < 0 || size_t(tag) >= customMenuTab_->menuEntries.size())
            return;
        // A copy: the action may add entries to its own tab.
        const auto action = customMenuTab_->menuEntries[size_t(tag)].action;
        if (action)
            action(item);
    });
    popupMenuAt(position);
}

// Switching while dragging ----------------------------------------------------------------------

void CDynamicTabViewTabBar::onDragEnter(Merra::CDragContainer* /*drag*/, const CPoint& /*where*/)
{
    // The time is set before the flag, so the timer cannot see an active hover with an old time
    // and switch at once.
    hoverTick_ = Merra::getTickCount();
    hoverActive_ = true;
    registerTimer(this, kHoverTimerMs, false);
}

void CDynamicTabViewTabBar::onDragMove(Merra::CDragContainer* drag, const CPoint& where)
{
    if (!hoverActive_)
        onDragEnter(drag, where);
    // Every move restarts the wait, so a switch needs the pointer to rest. After a switch or a
    // leave, the next move starts a new hover through onDragEnter.
    hoverTick_ = Merra::getTickCount();
}

void CDynamicTabViewTabBar::onDragLeave(Merra::CDragContainer* /*drag*/, const CPoint& /*where*/)
{
    // The timer may go on ticking; onTimer returns at once while the flag is down.
    hoverActive_ = false;
}

void CDynamicTabViewTabBar::onTimer(int32_t /*elapsedMs*/)
{
    if (!hoverActive_ || Merra::getTickCount() - hoverTick_.load() <= kHoverSwitchMs)
        return;
    // The exchange lets one tick claim the switch. If the drag has left or another tick was first,
    // nothing is posted.
    if (!hoverActive_.exchange(false))
        return;
    // The view tree is the GUI thread's: the hit test and the switch are handed over.
    handOver_->post([this] { switchToHoveredTab(); });
}

void CDynamicTabViewTabBar::switchToHoveredTab()
{
    Merra::CFrame* frame = getFrame();
    if (!owner_ || !frame)
        return;
    Merra::CFrameLock lock(frame);
    // The pointer is read now and not when the timer fired, so the switch goes by where the drag
    // is at this moment.
    CPoint where = frame->getCurrentMouseLocation();
    frameToLocal(where);
    layoutIfNeeded();
    const int32_t position = tabAtPoint(where);
    if (position != owner_->getSelected())
        owner_->selectTab(position);
}
