/*
 * Shows and edits the key and velocity zones of up to eight oscillators plus a drum kit key range,
 * one row each, in a scrolling page with a keytrack view at the bottom. The core holds the real
 * values: reload() pulls them into the views, and each edit goes back through a row's
 * writeToCore(). A drag in a row's child view arrives in valueChanged(), which tells the frame
 * which edge moved, and the page then copies that edge to the other selected rows. A mouse press
 * takes an undo snapshot and the release closes it. Module activation and deactivation change how
 * many rows show.
 */
#include "source/editor/views/CKeyZoneView.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/editor/views/CMidiKeyRangeView.h"
#include "source/editor/views/CModKeytrackView.h"
#include "source/editor/views/CVelocityZoneView.h"
#include "source/editor/views/RotatedCaption.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/presets/CQuorvelPreset.h"

namespace Merra {

namespace KeyZoneMessage {
// These are compared by address, not by content, so a sender must pass these very arrays. An equal
// string literal would not match.
const char RowSelectionChanged[] = "@RowSelectionChanged";
const char StartKeyChanged[] = "@StartKeyChanged";
const char EndKeyChanged[] = "@EndKeyChanged";
const char StartVeloChanged[] = "@StartVeloChanged";
const char EndVeloChanged[] = "@EndVeloChanged";
}  // namespace KeyZoneMessage

namespace {

constexpr int32_t kOscillatorModule = 4;
// The oscillator rows use indices 0 to 7, so the first index after them marks the drum row, and
// index < kDrumRowIndex is the test for an oscillator row.
constexpr int32_t kDrumRowIndex = 8;
constexpr int32_t kScrollStyle = 28;
constexpr double kScrollbarWidth = 8.0;

// Returns a pointer into the preset holder's own string, so use it at once and don't keep it
// across a rename or preset change. A missing core or holder, or an index outside 0 to 7, gives an
// empty string.
const char* oscillatorName(CQuorvel* core, int32_t index)
{
    CQuorvelPreset* presets = core ? core->getPresetHolder() : nullptr;
    return presets && index >= 0 && index < 8 ? presets->oscName[index].c_str() : "";
}

}  // namespace

// ---- Name label -------------------------------------------------------------------------------

CRotatedLabel::CRotatedLabel(const CRect& size, const char* text, int32_t oscillatorIndex_, CQuorvel* core_)
    : CTextLabel(size, text), oscillatorIndex(oscillatorIndex_), core(core_)
{
}

// Replaces the base class drawing completely, which is why it clears the dirty flag itself. The
// colour is read from the skin on every draw, while font and size come from the label.
void CRotatedLabel::draw(CDrawContext* context)
{
    const char* text = getText();
    const CSkinFile::font_item_t font = getSkinFile()->zonesLayout.rowlabel_font;
    drawRotatedCaption(context, getViewSize(), &text, 1, getFont(), getFontSize(), font.color);
    setDirty(false);
}

CMessageResult CRotatedLabel::notify(CBaseObject* sender, const char* message)
{
    // An index of -1 marks the drum row's label, which keeps its fixed text. A preset change can
    // replace the names without a separate rename message, so both messages fetch the name again.
    if (oscillatorIndex != -1 && (message == Notify::OSCNameChanged || message == Notify::PresetChanged))
        setText(oscillatorName(core, oscillatorIndex));
    return CTextLabel::notify(sender, message);
}

// ---- Row --------------------------------------------------------------------------------------

CGenertorKeyZoneRow::CGenertorKeyZoneRow(const CRect& size, int32_t index_, CQuorvel* core_)
    : CViewContainer(size), core(core_), index(index_), isGenerator(index_ < kDrumRowIndex), visiblePosition(index_)
{
    setTransparency(true);
    CSkinFile* skin = getSkinFile();
    const CSkinFile::zones_layout_t& zones = skin->zonesLayout;
    const CVectorMidiKeys::KeyColours colours = CVectorMidiKeys::KeyColours::fromSkin();
    label = new CRotatedLabel(CRect(0, 0, zones.key_pos.left - 1, size.getHeight()),
                              isGenerator ? oscillatorName(core, index) : "Drums", isGenerator ? index : -1, core);
    label->setTransparency(true);
    label->setFont(&kFontOswald, int32_t(zones.rowlabel_font.size));
    label->setFontColor(zones.rowlabel_font.color);
    label->setShadowColor(CColor(0, 0, 0, 255));
    label->setTextFace(zones.rowlabel_font.face);
    addView(label);
    keyRange = new CMidiKeyRangeView(zones.key_pos, this, index, isGenerator, colours);
    addView(keyRange);
    // The drum row gets no velocity view, so code that handles both kinds of row has to test
    // velocity before using it.
    if (isGenerator) {
        velocity = new CVelocityZoneView(zones.velo_pos, this, index);
        addView(velocity);
    }
}

// The undo snapshot is not copied: the destructor frees it, so two rows must never hold the same
// record.
CGenertorKeyZoneRow::CGenertorKeyZoneRow(const CGenertorKeyZoneRow& other)
    : CViewContainer(other), CControlListener(other), core(other.core), index(other.index), selected(other.selected),
      keyRange(other.keyRange), velocity(other.velocity), isGenerator(other.isGenerator), label(other.label),
      visiblePosition(other.visiblePosition)
{
}

CGenertorKeyZoneRow::~CGenertorKeyZoneRow() { CUndoHandler::freeKeyzoneRecord(undoSnapshot); }

bool CGenertorKeyZoneRow::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CGenertorKeyZoneRow") == 0) || CViewContainer::isTypeOf(className);
}

// The mouse area has to move together with the view. layout() shifts the drum row through here,
// and without this line clicks would still land at its old place.
void CGenertorKeyZoneRow::setViewSize(const CRect& rect, bool invalidate)
{
    setMouseableArea(rect);
    CViewContainer::setViewSize(rect, invalidate);
}

void CGenertorKeyZoneRow::drawBackgroundRect(CDrawContext* context, const CRect& /*rect*/)
{
    // Shades every second row by its place on screen, not by its index. With three oscillators
    // showing, the drum row has index 8 but position 3, so it gets the band and the alternation
    // holds.
    if (visiblePosition % 2 == 0)
        return;
    const CColor band(255, 255, 255, 15);
    context->setLineWidth(1.0);
    context->setFillColor(band);
    context->setFrameColor(band);
    // In the row's own coordinates.
    const CRect& r = getViewSize();
    context->drawRect(CRect(-2, 0, r.getWidth() - 2, r.getHeight()), kDrawFilledAndStroked);
}

CMouseEventResult CGenertorKeyZoneRow::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // A press whose release never came leaves its snapshot behind.
    CUndoHandler::freeKeyzoneRecord(undoSnapshot);
    undoSnapshot = nullptr;
    // Taken before the children see the press, so the record holds the zones as they were before
    // the edit.
    if (CUndoHandler* undo = core ? core->getUndoHandler() : nullptr)
        undoSnapshot = undo->beginKeyzoneEdit();
    // Must be set before the notification: the page clears the selection of the other rows and
    // relies on the sender having selected itself.
    selected = true;
    if (CFrame* frame = getFrame())
        frame->notify(this, KeyZoneMessage::RowSelectionChanged);
    setDirty(true);
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CGenertorKeyZoneRow::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    // The children handle the release first, so a last value change still falls inside the undo
    // step that is closed below.
    const CMouseEventResult result = CViewContainer::onMouseUp(where, buttons);
    if (undoSnapshot) {
        KeyZoneUndoRecord* record = undoSnapshot;
        // The row gives up the record before passing it on, since endKeyzoneEdit() takes it over.
        // Keeping the pointer would let the next press or the destructor free it again.
        undoSnapshot = nullptr;
        if (CUndoHandler* undo = core ? core->getUndoHandler() : nullptr)
            undo->endKeyzoneEdit(record);
        else
            CUndoHandler::freeKeyzoneRecord(record);
    }
    return result;
}

CMouseEventResult CGenertorKeyZoneRow::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    setDirty(true);
    return CViewContainer::onMouseMoved(where, buttons);
}

// Turns the handle being dragged into a message naming the edge that moved. A key or velocity
// limit and its fade share one message because the page copies them as a pair. With no handle in
// drag nothing is announced, but the values are still written.
void CGenertorKeyZoneRow::valueChanged(CControl* control)
{
    CFrame* frame = getFrame();
    if (control == keyRange && frame) {
        if (keyRange->dragMode == CMidiKeyRangeView::kKeyLow || keyRange->dragMode == CMidiKeyRangeView::kFadeLow)
            frame->notify(this, KeyZoneMessage::StartKeyChanged);
        else if (keyRange->dragMode == CMidiKeyRangeView::kKeyHigh || keyRange->dragMode == CMidiKeyRangeView::kFadeHigh)
            frame->notify(this, KeyZoneMessage::EndKeyChanged);
    }
    if (velocity && control == velocity && frame) {
        if (velocity->dragHandle == CVelocityZoneView::kLow || velocity->dragHandle == CVelocityZoneView::kFadeLow)
            frame->notify(this, KeyZoneMessage::StartVeloChanged);
        else if (velocity->dragHandle == CVelocityZoneView::kHigh || velocity->dragHandle == CVelocityZoneView::kFadeHigh)
            frame->notify(this, KeyZoneMessage::EndVeloChanged);
    }
    // Still needed after the notification: the page writes selected oscillator rows only, so the
    // drum row, or a row without a frame, reaches the core through this call.
    writeToCore();
}

void CGenertorKeyZoneRow::writeToCore()
{
    if (!core)
        return;
    // The drum kit has just a low and a high key in the core, with no fades and no velocity zone.
    if (!isGenerator) {
        core->setDrumKitKeyLow(keyRange->keyLow);
        core->setDrumKitKeyHigh(keyRange->keyHigh);
        return;
    }
    core->setKeyZoneLow(index, keyRange->keyLow);
    core->setKeyZoneHigh(index, keyRange->keyHigh);
    core->setKeyZoneFadeLow(index, keyRange->fadeLow);
    core->setKeyZoneFadeHigh(index, keyRange->fadeHigh);
    const int32_t* v = velocity ? velocity->values : nullptr;
    core->setVelocityZoneLow(index, v ? v[CVelocityZoneView::kLow] : 0);
    core->setVelocityZoneHigh(index, v ? v[CVelocityZoneView::kHigh] : 0);
    core->setVelocityZoneFadeLow(index, v ? v[CVelocityZoneView::kFadeLow] : 0);
    core->setVelocityZoneFadeHigh(index, v ? v[CVelocityZoneView::kFadeHigh] : 0);
}

// ---- Page -------------------------------------------------------------------------------------

CKeyZoneView::CKeyZoneView(const CRect& size, CQuorvel* core_)
    : CScrollView(size, CRect(0, 0, size.getWidth(), size.getHeight()), nullptr, kScrollStyle, kScrollbarWidth),
      CModuleListener(nullptr), core(core_)
{
    setTransparency(true);
    CSkinFile* skin = getSkinFile();
    const CSkinFile::zones_layout_t& zones = skin->zonesLayout;
    rowHeight = zones.row_height;
    const double w = size.getWidth();
    // A starting size only. layout() replaces the height once the number of active oscillators is
    // known.
    setContainerSize(CRect(0, 0, w, 8 * rowHeight));
    if (CScrollViewScrollbar* bar = getVerticalScrollbar())
        bar->setDrawer(getBrowserScrollBarDrawer());
    // All eight rows are created up front and later only shown or hidden, so rows[i] stands for
    // oscillator i for the life of the page.
    for (int32_t i = 0; i < 8; ++i) {
        rows[i] = new CGenertorKeyZoneRow(CRect(0, i * rowHeight, w, (i + 1) * rowHeight), i, core);
        addView(rows[i]);
    }
    drumRow = new CGenertorKeyZoneRow(CRect(0, 8 * rowHeight, w, 9 * rowHeight), kDrumRowIndex, core);
    addView(drumRow);
    keytrackView = new CModKeytrackView(CRect(0, 9 * rowHeight, w, 9 * rowHeight + keytrackHeight), core,
                                        CVectorMidiKeys::KeyColours::fromSkin());
    addView(keytrackView);
    // Last: another thread may call it from here on.
    startListening(core ? core->getModuleKeeper() : nullptr);
}

CKeyZoneView::CKeyZoneView(const CKeyZoneView& other)
    : CScrollView(other), CModuleListener(nullptr), core(other.core),
      drumRow(other.drumRow), rowHeight(other.rowHeight), keytrackHeight(other.keytrackHeight),
      keytrackView(other.keytrackView)
{
    std::copy(std::begin(other.rows), std::end(other.rows), std::begin(rows));
    // Last: another thread may call it from here on.
    startListening(core ? core->getModuleKeeper() : nullptr);
}

bool CKeyZoneView::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CKeyZoneView") == 0) || CScrollView::isTypeOf(className);
}

// Copies the core's zones into the views and never writes back. Without a core the views keep
// their values and are just redrawn. It ends in layout() because the number of active oscillators
// may have changed too.
void CKeyZoneView::reload()
{
    for (int32_t i = 0; i < 8; ++i) {
        CMidiKeyRangeView* keys = rows[i]->keyRange;
        if (core) {
            keys->keyLow = core->getKeyZoneLow(i);
            keys->fadeLow = core->getKeyZoneFadeLow(i);
            keys->keyHigh = core->getKeyZoneHigh(i);
            keys->fadeHigh = core->getKeyZoneFadeHigh(i);
        }
        keys->setDirty(true);
        if (CVelocityZoneView* velocity = rows[i]->velocity) {
            if (core) {
                velocity->values[CVelocityZoneView::kLow] = core->getVelocityZoneLow(i);
                velocity->values[CVelocityZoneView::kFadeLow] = core->getVelocityZoneFadeLow(i);
                velocity->values[CVelocityZoneView::kHigh] = core->getVelocityZoneHigh(i);
                velocity->values[CVelocityZoneView::kFadeHigh] = core->getVelocityZoneFadeHigh(i);
            }
            velocity->setDirty(true);
        }
    }
    if (core) {
        // The drum range has no fades, so each fade point is set onto its key limit. A low key of
        // 36 gives a low fade of 36, which is a fade of zero width.
        drumRow->keyRange->keyLow = drumRow->keyRange->fadeLow = core->getDrumKitKeyLow();
        drumRow->keyRange->keyHigh = drumRow->keyRange->fadeHigh = core->getDrumKitKeyHigh();
    }
    drumRow->keyRange->setDirty(true);
    layout();
}

// Fits the page to the n active oscillators: n rows, then the drum row, then the keytrack view.
// With n = 3 and a row height of 40, the drum row starts 120 below the top of row 0, the keytrack
// view starts at 160, and the container is 160 plus the keytrack height. With n = 0 the drum row
// takes the place of row 0.
void CKeyZoneView::layout()
{
    CModuleKeeper* keeper = core ? core->getModuleKeeper() : nullptr;
    const int32_t n = keeper ? keeper->countActiveModules(kOscillatorModule) : 0;
    const double w = getContainerSize().getWidth();
    setContainerSize(CRect(0, 0, w, rowHeight * (n + 1) + keytrackHeight));
    for (int32_t i = 0; i < 8; ++i)
        rows[i]->setVisible(i < n);
    // Measured from where row 0 is now instead of from 0, so the drum row and keytrack view stay
    // in line with the oscillator rows, which this method never moves.
    const double rowTop0 = rows[0]->getViewSize().top;
    const double drumTop = rowTop0 + n * rowHeight;
    const CRect drum = drumRow->getViewSize();
    drumRow->setViewSize(CRect(0, drumTop, drum.getWidth(), drumTop + drum.getHeight()));
    // Keeps the striping in drawBackgroundRect() in step with the drum row's new place.
    drumRow->visiblePosition = n;
    keytrackView->setViewSize(CRect(0, drumTop + rowHeight, w, drumTop + rowHeight + keytrackHeight));
    setDirty(true);
}

// Gives the other selected oscillator rows the same absolute values as the source, not the same
// offset, and touches just the edge named by the message. The last branch takes anything that is
// not a start velocity message as end velocity, so callers must pass one of the four edge
// messages.
void CKeyZoneView::copyToSelection(CGenertorKeyZoneRow* source, const char* message)
{
    for (CGenertorKeyZoneRow* row : rows) {
        if (!row->selected)
            continue;
        if (row != source) {
            CMidiKeyRangeView* to = row->keyRange;
            const CMidiKeyRangeView* from = source->keyRange;
            if (message == KeyZoneMessage::StartKeyChanged) {
                to->keyLow = from->keyLow;
                to->fadeLow = from->fadeLow;
                to->setDirty(true);
            } else if (message == KeyZoneMessage::EndKeyChanged) {
                to->keyHigh = from->keyHigh;
                to->fadeHigh = from->fadeHigh;
                to->setDirty(true);
            } else if (row->velocity) {
                const int32_t* v = source->velocity ? source->velocity->values : nullptr;
                const bool start = message == KeyZoneMessage::StartVeloChanged;
                const int32_t a = start ? CVelocityZoneView::kLow : CVelocityZoneView::kHigh;
                const int32_t b = start ? CVelocityZoneView::kFadeLow : CVelocityZoneView::kFadeHigh;
                row->velocity->values[a] = v ? v[a] : 0;
                row->velocity->values[b] = v ? v[b] : 0;
                row->velocity->setDirty(true);
            }
        }
        // Outside the source check on purpose: the source row, when selected, is written along
        // with the rows that received its values.
        row->writeToCore();
    }
}

CMessageResult CKeyZoneView::notify(CBaseObject* sender, const char* message)
{
    if (message == KeyZoneMessage::RowSelectionChanged) {
        CFrame* frame = getFrame();
        const bool shift = frame && (frame->getMouseButtons() & kShift);
        // Holding shift adds the pressed row to the selection. Without shift, or without a frame
        // to ask, the other oscillator rows are deselected.
        if (!shift)
            for (CGenertorKeyZoneRow* row : rows)
                if (row != sender) {
                    row->selected = false;
                    row->setDirty(true);
                }
        setDirty(true);
    } else if (message == KeyZoneMessage::StartKeyChanged || message == KeyZoneMessage::EndKeyChanged ||
               message == KeyZoneMessage::StartVeloChanged || message == KeyZoneMessage::EndVeloChanged) {
        // Edits from the drum row are not spread to oscillator rows; its own valueChanged() has
        // them written to the core.
        if (auto* source = dynamic_cast<CGenertorKeyZoneRow*>(sender); source && source->isGenerator)
            copyToSelection(source, message);
    } else if (message == Notify::PresetChanged) {
        reload();
    }
    return CScrollView::notify(sender, message);
}

// An oscillator that becomes active needs its row filled from the core before it shows, hence the
// full reload.
void CKeyZoneView::moduleActivated(CBasicModule* module, const char* /*label*/)
{
    if (module && module->getModuleType() == kOscillatorModule)
        reload();
}

// Here the remaining rows keep their values, so moving and hiding views is enough.
void CKeyZoneView::moduleDeactivated(CBasicModule* module, const char* /*label*/)
{
    if (module && module->getModuleType() == kOscillatorModule)
        layout();
}

}  // namespace Merra

Merra::CViewContainer* CreateKeyZoneGUIModule(Merra::CFrame* /*frame*/, CQuorvel* core)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    const Merra::CSkinFile::zones_layout_t& zones = skin->zonesLayout;
    auto* container = new Merra::CViewContainer(zones.container_pos);
    container->setBackground(skin->getBitmapByPath(zones.bitmap_path.c_str()));
    auto* page = new Merra::CKeyZoneView(zones.display_pos, core);
    // The constructor creates the rows without reading their zones and sizes the page for eight of
    // them, so this first reload has to run before the page is shown.
    page->reload();
    page->setDirty(true);
    container->addView(page);
    return container;
}
