/*
 * Shows one bus's effect slots as rows and turns mouse, menu and drag input into calls on the
 * effect manager. The constructors make a gain parameter and a knob per row; the knobs are not
 * children, so the list passes drawing, mouse, drags, frame and messages on to them itself. A left
 * press starts either a knob gesture or a possible reorder, which the moves and the release then
 * carry on. A right press leads through the menu to applyEffectChoice. A framework drag that rests
 * starts an editor switch, timed on the timer thread and run on the GUI loop.
 */
#include "source/editor/fx/CFXListView.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "CORE/TickCount.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "lib/Merra_GuiHandOver.h"
#include "source/editor/CDependentModuleCaller.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/FittedName.h"
#include "source/editor/ViewMessageBox.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CSlotGainParam.h"
#include "source/fx/CFXManager.h"
#include "source/fx/EffectTable.h"
#include "source/presets/CConfigStore.h"

namespace Merra {

namespace {

// The bus with its own row art and a solo button per row; its rows cannot be reordered, and
// emptying one also removes its routings.
constexpr int32_t kSendRackBus = 7;
constexpr int32_t kSendEffectModuleKind = 15;
const CColor kDropStripColour(255, 255, 255, 200);
const CColor kDropRowColour(255, 255, 255, 40);
const CColor kGhostColour(27, 29, 44, 255);
constexpr int32_t kGhostLayer = 12;
constexpr char kAskOnSendFXDelete[] = "AskOnSendFXDelete";
// A long name gets smaller down to this size before words are left off.
constexpr double kSmallestNameSize = 8.0;
constexpr double kNameMargin = 2.0;

// Right and bottom edges count as inside, so touching rectangles share a line. The callers scan
// from row 0 up, so the upper row wins: with rows at 0 to 24 and 24 to 48, y = 24 is row 0.
bool insideInclusive(const CRect& r, const CPoint& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

CRect movedBy(CRect r, double x, double y)
{
    r.offset(CPoint(x, y));
    return r;
}

}  // namespace

CFXListView::CFXListView(const CRect& size, CFrame* frame, CQuorvel* core, int32_t bus,
                         CViewContainer* displayContainer)
    : CView(size, frame),
      core_(core),
      effects_(core ? core->getFXManager() : nullptr),
      bus_(bus),
      handOver_(std::make_unique<GuiHandOver>())
{
    hoverTick_ = getTickCount();
    // The core does not register the question yet; an existing registration stays as it is.
    CConfigStore::registerSetting(kAskOnSendFXDelete, "true", "", 0, nullptr);
    // The parameters come before layoutRows(), which builds the knobs on them. Each one is bound
    // to a row index, not to the effect that happens to sit there.
    for (int32_t i = 0; i < kNumRows; ++i)
        gainParameters_[i] = new CSlotGainParam(effects_, bus_, i, core_);
    // Has to run before layoutRows(), which places the rows from the positions and the row height
    // read here.
    readSkin();
    effectMenu_ = new CCustomOptionMenu(CRect(), nullptr, nullptr, nullptr, 0);
    layoutRows();
    if (effects_ && displayContainer) {
        // Makes the container this bus's editor area in the manager; the reference taken below
        // lasts until the destructor gives it back.
        effects_->setListView(bus_, displayContainer);
        displayContainer_ = displayContainer;
        displayContainer_->remember();
    }
}

// The copy shows the same bus with knobs, parameters and a menu of its own; it does not take
// the bus's editor area over.
CFXListView::CFXListView(const CFXListView& other)
    : CView(other),
      CTimerObject(other),
      core_(other.core_),
      effects_(other.effects_),
      bus_(other.bus_),
      onOffItem_(other.onOffItem_),
      soloItem_(other.soloItem_),
      gainItem_(other.gainItem_),
      gainDial_(other.gainDial_),
      nameBox_(other.nameBox_),
      rowHeight_(other.rowHeight_),
      rowRect_(other.rowRect_),
      handOver_(std::make_unique<GuiHandOver>())
{
    // Only the bus, the skin data and the bitmaps come from the other list. Pressed row, drag and
    // menu state start at their defaults, and displayContainer_ stays null, so the copy's
    // destructor leaves the bus's registration alone.
    hoverTick_ = getTickCount();
    for (int32_t i = 0; i < kNumRows; ++i)
        gainParameters_[i] = new CSlotGainParam(effects_, bus_, i, core_);
    rowBitmap_ = other.rowBitmap_;
    selectedRowBitmap_ = other.selectedRowBitmap_;
    onOffBitmap_ = other.onOffBitmap_;
    soloBitmap_ = other.soloBitmap_;
    effectMenu_ = new CCustomOptionMenu(CRect(), nullptr, nullptr, nullptr, 0);
    layoutRows();
}

CFXListView::~CFXListView()
{
    // Comes first, because a posted springLoadEditor() call holds a bare pointer to this list.
    handOver_->revoke();
    unregisterTimer(this);
    if (effectMenu_) {
        if (effectMenu_->getOpenContainer())
            effectMenu_->closePopup();
        // The callback captures this list, so it is taken out before the reference is dropped, in
        // case the menu object lives on.
        effectMenu_->setSelectCallback(nullptr);
        effectMenu_->setFrame(nullptr);
        effectMenu_->forget();
    }
    // Only a list that registered a container withdraws it; for a copy the pointer is null.
    if (effects_ && displayContainer_)
        effects_->setListView(bus_, nullptr);
    if (displayContainer_)
        displayContainer_->forget();
    for (FXListRow& row : rows_) {
        if (row.knob) {
            row.knob->removed(this);
            row.knob->forget();
        }
    }
    // Deleted after the knobs are released, since the knobs were built with pointers to these
    // parameters.
    for (CSlotGainParam*& parameter : gainParameters_) {
        delete parameter;
        parameter = nullptr;
    }
}

// ---- Skin and layout --------------------------------------------------------------------------

void CFXListView::readSkin()
{
    CSkinFile* skin = getSkinFile();
    // Without a skin the defaults stay: null bitmaps, which draw() leaves out, and a row height of
    // 0, which puts the rows on top of one another.
    if (!skin)
        return;
    const bool send = bus_ == kSendRackBus;
    rowBitmap_ = skin->getBitmap(send ? "fx.list.row.send.bitmap_path" : "fx.list.row.bitmap_path");
    selectedRowBitmap_ =
        skin->getBitmap(send ? "fx.list.row.send.selected_bitmap_path" : "fx.list.row.selected_bitmap_path");
    onOffItem_ = skin->getBitmapItem("fx.list.row.button.onoff");
    // An empty path gives a null bitmap; draw() then skips the button, while its rectangle still
    // comes from the item.
    onOffBitmap_ = onOffItem_.bitmap_path.empty() ? nullptr : skin->getBitmapByPath(onOffItem_.bitmap_path.c_str());
    soloItem_ = skin->getBitmapItem("fx.list.row.button.solo");
    soloBitmap_ = soloItem_.bitmap_path.empty() ? nullptr : skin->getBitmapByPath(soloItem_.bitmap_path.c_str());
    gainItem_ = skin->getBitmapItem("fx.list.row.dial.gain");
    gainDial_ = skin->getDialInfo("fx.list.row.dial.gain");
    nameBox_ = skin->getTextBox(send ? "fx.list.row.textbox.fxselect_send" : "fx.list.row.textbox.fxselect");
    rowHeight_ = skin->getInt("fx.list.row.height");
    rowRect_ = skin->getRect("fx.list.row.size");
}

// Creates fresh knobs without releasing earlier ones, so it may run only once per list, from a
// constructor.
void CFXListView::layoutRows()
{
    for (int32_t i = 0; i < kNumRows; ++i) {
        FXListRow& row = rows_[i];
        const double x = viewSize_.left;
        // Skin positions are relative to a row's top left corner. With the list's top at 100 and a
        // row height of 24, row 2 starts at 148, and an item at y = 4 lands at 152.
        const double y = viewSize_.top + double(i) * rowHeight_;
        row.row = movedBy(rowRect_, x, y);
        row.onOff = movedBy(onOffItem_.pos, x, y);
        row.solo = movedBy(soloItem_.pos, x, y);
        row.gainHint = movedBy(gainItem_.pos, x, y);
        row.name = movedBy(nameBox_.pos, x, y);
        // A copy is moved, so that gainDial_ keeps its row-relative position for the next row.
        CSkinFile::dialinfo_item_t item = gainDial_;
        item.pos = movedBy(gainDial_.pos, x, y);
        row.knob = new CModableKnob(item, getFrame(), core_, gainParameters_[i], nullptr, nullptr);
        row.knob->setTag(kKnobTag);
        // The list stands in as parent until attached() passes the real container on.
        row.knob->attached(this);
    }
}

bool CFXListView::attached(CView* parent)
{
    const bool done = CView::attached(parent);
    // The knobs are drawn and fed by the list, but their frame positions go through the list's
    // container, which holds the list's coordinates.
    for (FXListRow& row : rows_)
        if (row.knob) {
            row.knob->setParentView(parent);
            row.knob->setFrame(getFrame());
        }
    return done;
}

bool CFXListView::removed(CView* parent)
{
    // Stops the spring-loading ticks, as a list outside the view tree has no editor to switch.
    unregisterTimer(this);
    for (FXListRow& row : rows_)
        if (row.knob)
            row.knob->setParentView(this);
    // By now the knobs point back at the list, so they keep no pointer to the container being
    // left.
    return CView::removed(parent);
}

void CFXListView::setFrame(CFrame* frame)
{
    CView::setFrame(frame);
    // The knobs are not in any container's child list here, so the new frame has to be passed on
    // by hand.
    for (FXListRow& row : rows_)
        if (row.knob)
            row.knob->setFrame(frame);
}

bool CFXListView::isTypeOf(const char* className) const
{
    return std::strcmp(className, "CFXListView") == 0 || CView::isTypeOf(className);
}

// ---- Drawing ----------------------------------------------------------------------------------

void CFXListView::drawName(CDrawContext* context, const char* text, const CRect& rect)
{
    // The margin is taken off both sides for the fit only: a box 100 wide leaves 96 for the text,
    // which is then centred in the full box. The size starts at the skin's font size and stops at
    // kSmallestNameSize.
    const FittedName fitted = fitName(context, &standardFont, nameBox_.font.face, text, nameBox_.font.size,
                                      kSmallestNameSize, rect.getWidth() - 2 * kNameMargin);
    context->setFontColor(nameBox_.font.color);
    context->drawString(fitted.text.c_str(), rect, true, kCenterText);
}

void CFXListView::draw(CDrawContext* context)
{
    const bool backgrounds = rowBitmap_ && selectedRowBitmap_;
    int32_t dropIndex = -1;
    // Drop marks are worked out at paint time from the last drag point, so a move needs only to
    // store the point and ask for a repaint.
    const DropKind dropKind = reordering_ ? classifyDropPoint(dragPoint_, dropIndex) : kDropNone;
    const auto band = [this](int32_t i) {
        const double top = viewSize_.top + double(i) * rowHeight_;
        return CRect(viewSize_.left, top, viewSize_.right, top + rowHeight_);
    };
    // The place before the first row has index -1, which the row loop never reaches, so its strip
    // is drawn here.
    if (dropKind == kDropAfterRow && dropIndex == -1) {
        const CRect b = band(0);
        context->setFillColor(kDropStripColour);
        context->drawRect(CRect(b.left, b.top, b.right, b.top + 2), kDrawFilled);
    }
    const int32_t current = effects_ ? effects_->getCurrentEditorSlot(bus_) : -1;
    const int32_t soloMask = effects_ ? effects_->getSoloMask() : 0;
    for (int32_t i = 0; i < kNumRows; ++i) {
        const FXListRow& row = rows_[i];
        const bool holds = effects_ && effects_->getEffect(bus_, i);
        const char* name = "---";
        if (effects_)
            if (const char* text = effects_->getSlotPresetName(bus_, i))
                name = text;
        if (backgrounds)
            (i == current ? selectedRowBitmap_ : rowBitmap_)->drawAlphaBlend(context, row.row, CPoint(), 255);
        if (holds && onOffBitmap_) {
            const bool on = !effects_->isSlotBypassed(bus_, i);
            // The bitmap holds two states one above the other, off on top. With height_of_one at
            // 12, a slot that is on is drawn from y = 12.
            onOffBitmap_->drawAlphaBlend(context, row.onOff, CPoint(0, on ? onOffItem_.height_of_one : 0), 255);
        }
        drawName(context, name, row.name);
        if (holds && row.knob)
            row.knob->drawRect(context, getViewSize());
        if (bus_ == kSendRackBus && soloBitmap_) {
            // One bit per row: row 3 is soloed when the mask contains 8.
            const bool soloed = (soloMask & (1 << i)) != 0;
            soloBitmap_->drawAlphaBlend(context, row.solo, CPoint(0, soloed ? soloItem_.height_of_one : 0), 255);
        }
        if (dropIndex == i && dropKind == kDropOnRow) {
            context->setFillColor(kDropRowColour);
            context->drawRect(band(i), kDrawFilled);
        } else if (dropIndex == i && dropKind == kDropAfterRow) {
            const CRect b = band(i);
            context->setFillColor(kDropStripColour);
            context->drawRect(CRect(b.left, b.bottom, b.right, b.bottom + 2), kDrawFilled);
        }
    }
    if (reordering_) {
        // The ghost keeps row 0's size and horizontal place; only its top follows the pointer, so
        // it slides up and down the list.
        CRect ghost = rows_[0].row;
        ghost.offset(CPoint(0, dragPoint_.y - ghost.top));
        const int32_t savedLayer = context->setBlendMode(kGhostLayer);
        context->setGlobalAlpha(0.75f);
        context->setFillColor(kGhostColour);
        context->drawRoundRect(ghost, 3.0f, kDrawFilled);
        if (backgrounds)
            rowBitmap_->drawAlphaBlend(context, ghost, CPoint(), 255);
        // Back to full opacity before the name, so that the text stays readable on the translucent
        // ghost and later painting is not dimmed.
        context->setGlobalAlpha(1.0f);
        drawName(context, draggedName_.c_str(), ghost);
        // Puts the earlier blend mode back. If that was already the ghost's own mode, 0 is set
        // instead, so the ghost's mode never outlasts this paint.
        context->setBlendMode(savedLayer == kGhostLayer ? 0 : savedLayer);
    }
    setDirty(false);
}

// ---- Drop zones -------------------------------------------------------------------------------

CFXListView::DropKind CFXListView::classifyDropPoint(const CPoint& where, int32_t& index) const
{
    // The middles of the names are tested before the gaps, which settles the overlap. With names
    // at 0 to 20 and 20 to 40, row 0 takes about 3 to 17 and row 1 about 23 to 37; the strip after
    // row 0 spans 15 to 25, but only 17 to 23 is left for it.
    for (int32_t i = 0; i < kNumRows; ++i) {
        CRect inner = rows_[i].name;
        inner.top += 3;
        inner.bottom -= 3;
        if (inner.pointInside(where)) {
            index = i;
            return kDropOnRow;
        }
    }
    for (int32_t i = 0; i < kNumRows; ++i) {
        const CRect& name = rows_[i].name;
        const CRect edge(name.left, name.bottom - 5, name.right, name.bottom + 5);
        if (edge.pointInside(where)) {
            index = i;
            return kDropAfterRow;
        }
    }
    // The upper edge of the first name stands for the place before it, reported as "after row -1".
    const CRect& first = rows_[0].name;
    if (CRect(first.left, first.top - 3, first.right, first.top + 3).pointInside(where)) {
        index = -1;
        return kDropAfterRow;
    }
    index = -1;
    return kDropNone;
}

int32_t CFXListView::rowAt(const CPoint& where) const
{
    for (int32_t i = 0; i < kNumRows; ++i)
        if (insideInclusive(rows_[i].row, where))
            return i;
    return -1;
}

// ---- Mouse ------------------------------------------------------------------------------------

CMouseEventResult CFXListView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // The order of the tests matters where areas overlap: on/off button, knob, solo button, then
    // name. The first hit ends the search.
    for (int32_t i = 0; i < kNumRows; ++i) {
        FXListRow& row = rows_[i];
        if ((buttons & kLButton) && insideInclusive(row.onOff, where)) {
            // While the whole bus is bypassed the press is still consumed but changes nothing.
            if (effects_ && !effects_->isBusBypassed(bus_)) {
                const bool wasOn = !effects_->isSlotBypassed(bus_, i);
                if (CUndoHandler* undo = core_ ? core_->getUndoHandler() : nullptr)
                    undo->fxBypassChanged(bus_, i, wasOn);
                // The old on state is the new bypass state: a slot that was on becomes bypassed,
                // and one that was off plays again. The undo handler is told before the change.
                effects_->setSlotBypass(bus_, i, wasOn);
                setDirty(true);
            }
            return kMouseEventHandled;
        }
        if (row.knob && row.knob->hitTest(where, buttons)) {
            // Remembered so that moves and the release reach this knob even when the pointer has
            // left it; onMouseUp lets it go.
            mouseKnob_ = row.knob;
            CPoint point = where;
            return mouseKnob_->onMouseDown(point, buttons);
        }
        if (bus_ == kSendRackBus && insideInclusive(row.solo, where)) {
            if (effects_) {
                const int32_t bit = 1 << i;
                // Solo is exclusive, because the mask is replaced and not extended. With row 2
                // soloed (mask 4), a press on row 0 gives 1, and a second press on row 0 gives 0.
                effects_->setSoloMask((effects_->getSoloMask() & bit) ? 0 : bit);
            }
            return kMouseEventHandled;
        }
        if (insideInclusive(row.name, where)) {
            if (buttons & kRButton) {
                clickedRow_ = i;
                prepareContextMenu(where);
                setDirty(true);
                // With no release event to follow, onMouseUp does not reset clickedRow_, which the
                // menu's callback still needs to know its row.
                return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
            }
            // An exact comparison: a left press with a modifier or a second button neither selects
            // the slot nor arms a drag.
            if (buttons == kLButton) {
                clickedRow_ = i;
                if (effects_)
                    effects_->selectEditorSlot(bus_, i);
                dragArmed_ = true;
                pressPoint_ = where;
                setDirty(true);
                return kMouseEventHandled;
            }
        }
    }
    return kMouseEventHandled;
}

CMouseEventResult CFXListView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // A knob that took the press keeps the gesture, so a reorder cannot start during a knob turn.
    if ((buttons & kAnyButton) && mouseKnob_) {
        setDirty(true);
        CPoint point = where;
        return mouseKnob_->onMouseMoved(point, buttons);
    }
    if ((buttons & kLButton) && dragArmed_) {
        dragPoint_ = where;
        // The distance is cut to a whole number: 5.9 counts as 5 and is still a click, while 6
        // starts the reorder. Only vertical movement counts.
        if (!reordering_ && bus_ != kSendRackBus && clickedRow_ >= 0 &&
            int32_t(std::fabs(where.y - pressPoint_.y)) > 5) {
            const char* name = effects_ ? effects_->getSlotPresetName(bus_, clickedRow_) : nullptr;
            // The name is copied once at the start and stays on the ghost for the whole drag.
            draggedName_ = name ? name : "---";
            reordering_ = true;
        }
        setDirty(true);
        return kMouseEventHandled;
    }
    // With no button down, the gain area of a row puts that slot's level in the frame's hint text.
    if (!(buttons & kAnyButton)) {
        for (int32_t i = 0; i < kNumRows; ++i) {
            if (!insideInclusive(rows_[i].gainHint, where))
                continue;
            if (CFrame* frame = getFrame()) {
                char text[64];
                const float gain = effects_ ? effects_->getSlotGain(bus_, i) : 0.5f;
                std::snprintf(text, sizeof(text), "GAIN: %.2fdB", double(slotGainToDb(gain)));
                frame->setHintText(text);
            }
            break;
        }
    }
    return kMouseEventHandled;
}

CMouseEventResult CFXListView::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (reordering_) {
        // The drop is classified again from the release point, which may differ from the last
        // move.
        int32_t index = -1;
        const DropKind kind = classifyDropPoint(where, index);
        if (effects_) {
            effects_->markChanged();
            if (kind == kDropOnRow)
                effects_->swapSlots(bus_, clickedRow_, index);
            else if (kind == kDropAfterRow)
                effects_->moveSlot(bus_, clickedRow_, index);
        }
        // The effects have moved while the knobs stayed bound to their rows, so the dials must
        // read their values again.
        reloadKnobs();
        reordering_ = false;
        draggedName_.clear();
        setDirty(true);
    }
    if (mouseKnob_) {
        CPoint point = where;
        mouseKnob_->onMouseUp(point, buttons);
        mouseKnob_ = nullptr;
    }
    // Runs for a plain click too, so the pressed row and the armed drag never carry over to the
    // next press.
    clickedRow_ = -1;
    dragArmed_ = false;
    setDirty(true);
    return kMouseEventHandled;
}

void CFXListView::reloadKnobs()
{
    for (FXListRow& row : rows_) {
        if (!row.knob || !row.knob->dial)
            continue;
        CControl* dial = row.knob->dial;
        // Reads the value back from the dial's own parameter; the parameter objects themselves are
        // not exchanged.
        dial->updateFromParameter(dial->getParameter());
        dial->setDirty(true);
    }
}

// ---- The effect-type menu ---------------------------------------------------------------------

void CFXListView::prepareContextMenu(const CPoint& where)
{
    // Needs clickedRow_ set by the press, since both the "---" entry and the later choice refer to
    // that row.
    if (!effects_ || !effectMenu_)
        return;
    effectMenu_->setFrame(getFrame());
    CPoint at = where;
    // The menu lives in the frame's coordinates, so the point is converted and used as a rectangle
    // of no size.
    localToFrame(at);
    effectMenu_->setViewSize(CRect(at.x, at.y, at.x, at.y), false);
    // The entries are built anew on each opening, because the state of "---" depends on the
    // clicked slot.
    effectMenu_->removeAllEntries();
    int32_t count = 0;
    const EffectTableRow* table = getEffectTable(&count);
    const bool send = bus_ == kSendRackBus;
    for (int32_t group = 0; group < kNumEffectMenuGroups; ++group) {
        effectMenu_->addEntry(getEffectGroupCaption(group), -1, CMenuItem::kTitle);
        // Starts at 1: row 0 of the table is the "no effect" choice, added below the groups as
        // "---".
        for (int32_t r = 1; r < count; ++r) {
            const EffectTableRow& entry = table[r];
            if (entry.group != group)
                continue;
            const bool refused = send && !entry.sendCapable;
            std::string title = entry.menuName;
            if (refused)
                title += " (no Send FX!)";
            if (CMenuItem* item = effectMenu_->addEntry(title.c_str(), -1, refused ? CMenuItem::kDisabled : 0))
                item->setTag(entry.id);
        }
    }
    effectMenu_->addSeparator();
    // There is nothing to remove from an unused slot, so "---" is greyed out there.
    const bool used = effects_->isSlotUsed(bus_, clickedRow_);
    if (CMenuItem* none = effectMenu_->addEntry("---", -1, used ? 0 : CMenuItem::kDisabled))
        none->setTag(table[0].id);
    effectMenu_->setSelectCallback([this](CMenuItem* item) {
        if (item)
            handleContextClick(item->getTag());
    });
    effectMenu_->popup();
}

void CFXListView::handleContextClick(int32_t effectId)
{
    CFrameLock lock(getFrame());
    if (!effects_ || clickedRow_ < 0)
        return;
    const int32_t row = clickedRow_;
    // Only emptying a send row affects other modules' routings; replacing its effect with another
    // one leaves them in place.
    if (effectId == kEffectNone && bus_ == kSendRackBus) {
        sendRemoval_ = true;
        if (CConfigStore::getValue(kAskOnSendFXDelete) == "true") {
            pendingEffectId_ = effectId;
            // The answer comes later, when another row may have been clicked: the box keeps the
            // row and the id it asks about.
            showMessageBox(
                this, "Cancel|OK",
                [this, row, effectId](int32_t button) {
                    if (button == 1)
                        applyEffectChoice(row, effectId, true);
                },
                0, nullptr, "Warning", "%s", "This will remove the SendFX from all routings!");
            // Nothing has changed yet: the box's callback applies the choice on OK, and on Cancel
            // the slot stays as it was.
            return;
        }
    } else {
        sendRemoval_ = false;
    }
    // Also reached for a send removal when the setting is not "true"; the routings then go without
    // a question.
    applyEffectChoice(row, effectId, sendRemoval_);
}

void CFXListView::applyEffectChoice(int32_t row, int32_t effectId, bool sendRemoval)
{
    if (!effects_)
        return;
    effects_->markChanged();
    // The slot is changed first and the routes are removed after it, so a listener told through
    // the frame finds both done.
    effects_->assignEffect(bus_, row, effectId);
    if (displayContainer_)
        displayContainer_->setDirty(true);
    if (sendRemoval) {
        if (CModuleDispatcher* dispatcher = core_ ? core_->getDispatcher() : nullptr)
            dispatcher->removeSendFromAllRoutes(row);
        if (CFrame* frame = getFrame())
            frame->notify(this, Notify::FXBusSendChanged);
    }
    setDirty(true);
    if (CFrame* frame = getFrame())
        frame->setDirty(true);
}

// ---- Framework drags and the spring-loaded editor ---------------------------------------------

CModableKnob* CFXListView::dragKnobAt(const CPoint& where)
{
    for (int32_t i = 0; i < kNumRows; ++i) {
        CModableKnob* knob = rows_[i].knob;
        // Rows without an effect are passed over, as their knobs are not drawn. The left button is
        // supplied because a framework drag brings no button state.
        if (knob && effects_ && effects_->getEffect(bus_, i) && knob->hitTest(where, kLButton))
            return knob;
    }
    return nullptr;
}

void CFXListView::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    dragHovering_ = true;
    hoverTick_ = getTickCount();
    // The spring-loading timer runs only while a drag hovers.
    registerTimer(this, kTimerMs, false);
    dropTarget_ = dragKnobAt(where);
    if (dropTarget_)
        dropTarget_->onDragEnter(drag, where);
}

void CFXListView::onDragMove(CDragContainer* drag, const CPoint& where)
{
    // Also the case after a spring-load has fired: the timer cleared the flag, so the next move
    // enters again and restarts the timer for another row.
    if (!dragHovering_)
        onDragEnter(drag, where);
    // Restarted by each move, so the time counts rest and not the length of the drag.
    hoverTick_ = getTickCount();
    CModableKnob* hit = dragKnobAt(where);
    if (hit) {
        // The old knob hears that the drag left before the new one gets its move.
        if (dropTarget_ && dropTarget_ != hit)
            dropTarget_->onDragLeave(drag, where);
        hit->onDragMove(drag, where);
        dropTarget_ = hit;
    } else if (dropTarget_) {
        dropTarget_->onDragLeave(drag, where);
        dropTarget_ = nullptr;
    }
}

void CFXListView::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    dragHovering_ = false;
    CModableKnob* hit = dragKnobAt(where);
    if (hit)
        hit->onDragLeave(drag, where);
    // The comparison keeps a knob that is both hit and target from getting the leave twice.
    if (dropTarget_ && dropTarget_ != hit)
        dropTarget_->onDragLeave(drag, where);
    dropTarget_ = nullptr;
}

bool CFXListView::onDrop(CDragContainer* drag, const CPoint& where)
{
    // Clearing the flag is enough to end the hover; the timer takes itself off at its next tick.
    dragHovering_ = false;
    if (CModableKnob* hit = dragKnobAt(where))
        hit->onDrop(drag, where);
    dropTarget_ = nullptr;
    return false;
}

void CFXListView::onTimer(int32_t /*elapsedMs*/)
{
    if (!dragHovering_) {
        unregisterTimer(this);
        return;
    }
    // Ticks come every 100 ms and the limit is 400, so the switch follows at the first tick more
    // than 400 ms after the last move, nominally within 500.
    if (getTickCount() - hoverTick_.load() <= kSpringLoadMs)
        return;
    // A leave or drop on the GUI thread may clear the flag between the check above and here; the
    // exchange lets only the side that finds it set go on, so one hover posts at most one switch.
    if (!dragHovering_.exchange(false))
        return;
    unregisterTimer(this);
    // The view tree is the GUI thread's: the hit test and the selection are handed over.
    handOver_->post([this] { springLoadEditor(); });
}

void CFXListView::springLoadEditor()
{
    CFrame* frame = getFrame();
    if (!frame || !effects_)
        return;
    // The pointer is read when the posted call runs, not when the timer fired, so the row is the
    // one under the mouse now.
    CPoint where = frame->getCurrentMouseLocation();
    frameToLocal(where);
    const int32_t row = rowAt(where);
    // A slot whose editor is already showing is not selected again, and a point outside the rows
    // changes nothing.
    if (row >= 0 && row != effects_->getVisibleEditorSlot(bus_))
        effects_->selectEditorSlot(bus_, row);
}

// ---- Messages ---------------------------------------------------------------------------------

CMessageResult CFXListView::notify(CBaseObject* sender, const char* message)
{
    // Another part of the editor asks to see a send effect; the cast drops senders that carry no
    // module type and index.
    if (message == Notify::ShowDependendModule && bus_ == kSendRackBus && effects_)
        if (auto* caller = dynamic_cast<CDependentModuleCaller*>(sender))
            if (caller->moduleType == kSendEffectModuleKind)
                effects_->selectEditorSlot(bus_, caller->moduleIndex);
    // Passed on by hand, as the knobs are not children; this also happens for the message handled
    // above.
    for (FXListRow& row : rows_)
        if (row.knob)
            row.knob->notify(sender, message);
    return CView::notify(sender, message);
}

}  // namespace Merra
