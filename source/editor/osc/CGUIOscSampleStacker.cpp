/*
 * Shows an oscillator's stacked samples as a panel that slides up from a handle strip, with one
 * row per slot. The filled slots in the engine decide how tall the open panel is and whether the
 * strip offers its handle and its add cross. A click on a row updates the panel's selection, which
 * is passed to the editor, the scope and the sample editor before the rows are told to refresh
 * their highlight. Sliding is driven by painting: slide() only stores the end positions and starts
 * the timer, and drawRect() moves the panel and shrinks the scope until the timer ends. The open
 * rectangle must be recomputed before a slide that opens, because slide() copies it.
 */
#include "source/editor/osc/CGUIOscSampleStacker.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/sample/COscSampleEditorContainer.h"
#include "source/editor/osc/COscScopeDisplay.h"
#include "source/editor/osc/CSampleStackerButtons.h"
#include "source/editor/osc/CWaveTableBrowser.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/skin/SkinViewFactories.h"

namespace Notify {
// Receivers compare these by address. Another array with the same text would not match, so senders
// must use these objects.
const char SelectionChanged[] = "@SelectionChanged";
const char StackerSolochanged[] = "@StackerSolochanged";
}  // namespace Notify

namespace Merra {

namespace {

constexpr int32_t kOscillatorKind = 3;
constexpr int32_t kFirstSlotVolume = 81;
constexpr uint32_t kRightButtonPress = 8;
constexpr float kNumberFontShare = 0.7f;
constexpr double kNumberBoxWidth = 12.0;

// The fallback serves both a missing skin and a skin without the key.
CColor skinColourOr(CSkinFile* skin, const char* key, const CColor& fallback)
{
    return skin && skin->hasKey(key) ? skin->getColor(key) : fallback;
}

// Takes the amount off each side, so a 16 pixel box shrunk by 4.5 keeps 7. The box must be larger
// than twice the amount, or its edges cross.
CRect shrunk(const CRect& r, double by) { return CRect(r.left + by, r.top + by, r.right - by, r.bottom - by); }

// Points exactly on any of the four edges count as inside.
bool inBoxWithEdges(const CRect& box, const CPoint& p)
{
    return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
}

// The clamp comes before the narrowing: without it an alpha of 300 would wrap round to 44.
CColor withAlpha(CColor colour, int32_t alpha)
{
    colour.alpha = uint8_t(std::clamp(alpha, 0, 255));
    return colour;
}

}  // namespace

// ---- The handle strip ---------------------------------------------------------------------------

// Delay, key track, pan, random offset, root shift, start offset, transpose and volume.
const int32_t CGUIOscSampleStackerOpenCloseAdd::kSlotParameters[8] = {109, 97, 89, 101, 93, 105, 85, 81};

// Runs inside the stacker's own constructor, before its rows exist. Asking for the slot count
// works there because that needs only the core and oscillator number, which are already set.
CGUIOscSampleStackerOpenCloseAdd::CGUIOscSampleStackerOpenCloseAdd(const CRect& rect, CGUIOscSampleStacker* stacker,
                                                                   CQuorvel* core, int32_t oscillator, CFrame* frame)
    : CView(rect), stacker_(stacker), core_(core), oscillator_(oscillator)
{
    lastFilled_ = stacker ? stacker->countFilledSlots() : 1;
    shownOpen_ = stacker && stacker->isOpen();
    // Called again after the base constructor because this class's override also computes the
    // handle and cross boxes.
    setViewSize(rect, false);
    crossColour_ = skinColourOr(getSkinFile(), "osc.display.stacker.cross.fill_color", CColor(255, 255, 255, 255));

    ::CWaveTableBrowser::CInfo info;
    info.left = rect.left, info.top = rect.top, info.right = rect.right, info.bottom = rect.bottom;
    info.frame = frame;
    info.oscillator = oscillator;
    info.core = core;
    info.slot = 0;
    info.contentKinds = ::CWaveTableBrowser::kKindSamples;
    info.hidden = true;
    // This browser is never added as a child view. The strip therefore places it, forwards
    // messages to it and releases it itself.
    browser_ = new ::CWaveTableBrowser(info);
}

// The browser is duplicated, since each strip releases its own in the destructor. The stacker and
// core pointers are shared with the source.
CGUIOscSampleStackerOpenCloseAdd::CGUIOscSampleStackerOpenCloseAdd(const CGUIOscSampleStackerOpenCloseAdd& other)
    : CView(other),
      stacker_(other.stacker_),
      core_(other.core_),
      oscillator_(other.oscillator_),
      handleBox_(other.handleBox_),
      addBox_(other.addBox_),
      shownOpen_(other.shownOpen_),
      lastFilled_(other.lastFilled_),
      handleVisible_(other.handleVisible_),
      addVisible_(other.addVisible_),
      crossColour_(other.crossColour_)
{
    if (other.browser_)
        browser_ = static_cast<::CWaveTableBrowser*>(other.browser_->newCopy());
}

CGUIOscSampleStackerOpenCloseAdd::~CGUIOscSampleStackerOpenCloseAdd()
{
    if (browser_)
        browser_->forget();
}

bool CGUIOscSampleStackerOpenCloseAdd::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CGUIOscSampleStackerOpenCloseAdd") == 0 || CView::isTypeOf(className));
}

// Keeps the two hit boxes in step with the view. For a strip of 200 by 16 at the origin the cross
// box spans x 184 to 200, and the handle spans x 92 to 108 and y 4 to 16, leaving the top quarter
// free.
void CGUIOscSampleStackerOpenCloseAdd::setViewSize(const CRect& rect, bool invalidate)
{
    CView::setViewSize(rect, invalidate);
    const double height = std::trunc(rect.getHeight());
    addBox_ = CRect(rect.right - height, rect.top, rect.right, rect.bottom);
    const double centre = std::trunc((rect.left + rect.right) / 2.0);
    const double half = double(int32_t(height) / 2);
    handleBox_ = CRect(centre - half, rect.top + std::trunc(height * 0.25), centre + half, rect.bottom);
}

// Derives the strip's state from the slot count after a preset or sample change, then passes the
// message on to the hidden browser and the base class.
CMessageResult CGUIOscSampleStackerOpenCloseAdd::notify(CBaseObject* sender, const char* message)
{
    if (stacker_ && (message == Notify::PresetChanged || message == Notify::OscSampleChanged)) {
        const int32_t n = stacker_->countFilledSlots();
        addVisible_ = n < CGUIOscSampleStacker::kSlots;
        handleVisible_ = n >= 2;
        // A single sample leaves nothing to unfold, so the panel closes. It opens by itself only
        // when the count has grown; a panel the user closed stays closed when a sample is merely
        // replaced.
        if (n <= 1) {
            stacker_->slide(false);
        } else if (n > lastFilled_ && !stacker_->isOpen()) {
            stacker_->recomputeOpenRect();
            stacker_->slide(true);
        }
        // Must be worked out before lastFilled_ is overwritten in the next statement.
        const bool grew = n > lastFilled_;
        lastFilled_ = n;
        // A fresh slot filled through the cross starts from its defaults; a failed add (the
        // count did not grow) leaves the last slot's settings alone.
        if (sender == browser_ && browser_ && grew && core_) {
            // The new slot is the last filled one, index n - 1. With three samples that is slot 2,
            // whose volume is parameter 81 + 2 = 83.
            for (int32_t base : kSlotParameters)
                if (Ostra::IPluginParameter* p = core_->getModuleParameter(kOscillatorKind, oscillator_, base + n - 1))
                    p->setNormalized(p->getDefaultNormalized(), 4);
            notifyFrame(this, Notify::SelectionChanged);
        }
        setDirty(true);
    }
    // The view tree does not reach this browser, so messages are handed over here. The setup
    // message is left out; a row sends that one to its own browser when it is highlighted.
    if (browser_ && message != Notify::SoundBrowserStackerSetup)
        browser_->notify(sender, message);
    return CView::notify(sender, message);
}

void CGUIOscSampleStackerOpenCloseAdd::draw(CDrawContext* context)
{
    // Takes the state from the stacker at each paint, because the panel can also open or close
    // without a click on this strip.
    if (stacker_)
        shownOpen_ = stacker_->isOpen();
    // Without a context there is nothing to paint, but the dirty flag is still cleared.
    if (!context) {
        setDirty(false);
        return;
    }
    if (handleVisible_) {
        bool hovered = false;
        if (CFrame* frame = getFrame()) {
            CPoint mouse = frame->getCurrentMouseLocation();
            frameToLocal(mouse);
            hovered = inBoxWithEdges(handleBox_, mouse);
        }
        context->setFillColor(CColor(255, 255, 255, uint8_t(hovered ? 60 : 30)));
        context->drawRoundRectCorners(handleBox_, 3, 3, 0, 0, kDrawFilled);
        const CRect inner = shrunk(handleBox_, 4.0);
        // Three x, y pairs in a unit square. The open panel gets the arrow 0,0 to 0.5,1 to 1,0,
        // which points down; the closed one gets its mirror image, pointing up.
        static const double kDown[] = {0, 0, 0.5, 1, 1, 0};
        static const double kUp[] = {0, 1, 0.5, 0, 1, 1};
        const double* chevron = shownOpen_ ? kDown : kUp;
        context->setLineWidth(inner.getWidth() * 0.25);
        context->setFrameColor(CColor(0, 0, 0, uint8_t(hovered ? 255 : 128)));
        context->drawPolygonInRect(chevron, 3, false, inner, kDrawStroked, false);
        // The coloured stroke has 70 percent of the black one's width and lies on top of it, so a
        // dark rim remains. The order of the two strokes matters.
        context->setLineWidth(inner.getWidth() * 0.25 * 0.7);
        context->setFrameColor(withAlpha(crossColour_, hovered ? crossColour_.alpha : crossColour_.alpha / 2));
        context->drawPolygonInRect(chevron, 3, false, inner, kDrawStroked, false);
    }
    if (addVisible_) {
        // Whole pixels first, then 4.5 off each side. A box from 184 to 200 becomes 188.5 to
        // 195.5, with its centre at 192.
        CRect box(std::floor(addBox_.left), std::floor(addBox_.top), std::floor(addBox_.right),
                  std::floor(addBox_.bottom));
        box = shrunk(box, 4.5);
        const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
        const double width = box.getWidth() * 0.4;
        // Black first and the colour over it at 80 percent width. In a cross 7 pixels wide the
        // lines measure 2.8 and 2.24.
        for (const auto& [lineWidth, colour] :
             {std::pair<double, CColor>{width, CColor(0, 0, 0, 255)}, {width * 0.8, crossColour_}}) {
            context->setLineWidth(lineWidth);
            context->setFrameColor(colour);
            context->drawLine(box.left, cy, box.right, cy);
            context->drawLine(cx, box.top, cx, box.bottom);
        }
    }
    setDirty(false);
}

// The handle reacts to the left button only, while the cross takes whichever button was pressed. A
// press elsewhere on the strip is reported as handled too.
CMouseEventResult CGUIOscSampleStackerOpenCloseAdd::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (handleVisible_ && (buttons & kLButton) && inBoxWithEdges(handleBox_, where) && stacker_) {
        // The samples may have changed while the panel was closed, and slide() copies the stored
        // open rectangle as it stands.
        if (!shownOpen_)
            stacker_->recomputeOpenRect();
        stacker_->slide(!shownOpen_);
        // Flipped at once, so a second click before the next paint already reverses the direction.
        shownOpen_ = !shownOpen_;
        return kMouseEventHandled;
    }
    if (addVisible_ && addBox_.pointInside(where) && browser_ && stacker_) {
        // The browser has no parent view, so its rectangle has to be converted out of the strip's
        // coordinates before it can open at the right place.
        CRect rect = getViewSize();
        convertRectToAncestor(nullptr, this, rect);
        browser_->setViewSize(rect);
        // The search starts at slot 1, as slot 0 always counts as filled. If no oscillator is
        // found, the value stays at kSlots and the later min() picks the last slot.
        int32_t firstEmpty = CGUIOscSampleStacker::kSlots;
        COscillator* osc = core_ ? core_->getOscillator(oscillator_) : nullptr;
        for (int32_t k = 1; osc && k < CGUIOscSampleStacker::kSlots; ++k)
            if (!osc->stackSlots[k]) {
                firstEmpty = k;
                break;
            }
        // The index of the first empty slot equals the number of filled ones before it. If slots 0
        // and 1 are in use this stores 2, and a successful add makes notify() count 3 and see
        // growth.
        lastFilled_ = firstEmpty;
        browser_->setSlotIndex(std::min(firstEmpty, CGUIOscSampleStacker::kSlots - 1));
        CPoint centre((rect.left + rect.right) / 2.0, (rect.top + rect.bottom) / 2.0);
        // The click is passed on as a right-button press at the centre of the strip, whichever
        // button the user pressed.
        browser_->onMouseDown(centre, CButtonState(kRightButtonPress));
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return kMouseEventHandled;
}

// ---- A row ------------------------------------------------------------------------------------------

const CColor CGUIOscSampleStackerSlot::kHighlightColour(255, 255, 255, 40);
const CColor CGUIOscSampleStackerSlot::kPlainColour(20, 20, 40, 0);

// Lays the row out from the slot height. At height 24 and width 200 the delete button takes x 0 to
// 12, the solo button 14 to 26 and the browser 30 to 170.
CGUIOscSampleStackerSlot::CGUIOscSampleStackerSlot(const CRect& rect, CFrame* frame, CGUIOscSampleStacker* stacker,
                                                   CQuorvel* core, int32_t oscillator, int32_t slot, int32_t slotHeight)
    : CViewContainer(rect, frame), core_(core), oscillator_(oscillator), slot_(slot), stacker_(stacker)
{
    CSkinFile* skin = getSkinFile();
    const double s = slotHeight, w = rect.getWidth();
    setBackgroundColor(kPlainColour);

    deleteButton_ = new CDeleteButton(CRect(0, 0, s / 2, s), frame, core, oscillator, slot);
    addView(deleteButton_);
    deleteButton_->setVisible(false);
    soloButton_ = new CSampleSoloButton(CRect(s / 2 + 2, 0, s + 2, s), frame, core, oscillator, slot);
    addView(soloButton_);

    ::CWaveTableBrowser::CInfo info;
    info.left = s + 6, info.top = 2, info.right = w - s - 6, info.bottom = s - 2;
    info.frame = frame;
    info.oscillator = oscillator;
    info.core = core;
    info.slot = slot;
    info.contentKinds = ::CWaveTableBrowser::kKindSamples;
    if (skin) {
        const CSkinFile::browserinfo_item_t item = skin->getBrowserInfo("osc.display.stacker.browser");
        info.previousArrow = skin->getBitmapByPath(item.left_icon_path.c_str());
        info.nextArrow = skin->getBitmapByPath(item.right_icon_path.c_str());
        info.bitmapOffsetX = item.arrow_offset.x, info.bitmapOffsetY = item.arrow_offset.y;
    }
    browser_ = new ::CWaveTableBrowser(info);
    addView(browser_);

    if (skin) {
        const CRect item = skin->getRect("osc.display.stacker.dial.volume.pos");
        Ostra::IPluginParameter* volume =
            core ? core->getModuleParameter(kOscillatorKind, oscillator, kFirstSlotVolume + slot) : nullptr;
        // Only the size comes from the skin's rectangle; the corner is fixed at 8, 8.
        const CRect dialRect(8, 8, 8 + item.getWidth(), 8 + item.getHeight());
        auto* corona = new CCoronaDial(dialRect, frame, volume, float(0.2 * item.getHeight()),
                                       skin->getColor("osc.display.stacker.dial.bg_color"));
        corona->ringColor = skin->getColor("osc.display.stacker.dial.fill_color");
        corona->setStyle(0);
        const modable_knob_result_t knob =
            createModableKnobFromSkin(this, "osc.display.stacker.dial.volume", core, volume, nullptr, corona);
        volumeDial_ = knob.dial;
        // Without a host parameter of the core the factory builds a plain dial of its own.
        if (knob.dial != corona)
            corona->forget();
        numberColour_ = skin->getColor("osc.display.stacker.slot_number.color");
    }
    // Comes last because highlighting also sends a message to the row's browser, which has to
    // exist by then.
    setHighlighted(stacker && stacker->getSelectedSlot() == slot);
}

CGUIOscSampleStackerSlot::~CGUIOscSampleStackerSlot() = default;

// Changes this row only. It neither clears the other rows nor updates the stacker's selection;
// callers take care of both. A highlighted row also sends its browser the setup message, with that
// browser as sender.
void CGUIOscSampleStackerSlot::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    setBackgroundColor(highlighted ? kHighlightColour : kPlainColour);
    if (highlighted && browser_)
        browser_->notify(browser_, Notify::SoundBrowserStackerSetup);
    setDirty(true);
}

CMessageResult CGUIOscSampleStackerSlot::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::SelectionChanged && stacker_) {
        setHighlighted(stacker_->getSelectedSlot() == slot_);
        // Every row of the page hears it.
        return kMessageUnknown;
    }
    return CViewContainer::notify(sender, message);
}

// The first click on an unselected row selects it. Over the browser or the delete button it ends
// there, so a sample is not changed or removed by the selecting click; elsewhere, for example on
// the solo button, the same click also goes on to the child.
CMouseEventResult CGUIOscSampleStackerSlot::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!highlighted_ && stacker_) {
        setHighlighted(true);
        // The selection must be stored before the message goes out, because each row compares its
        // own slot with the stored one to decide on its highlight.
        stacker_->applySelection(slot_);
        stacker_->notify(this, Notify::SelectionChanged);
        // Child rectangles are relative to the row, so the row's own corner is subtracted before
        // the hit tests.
        const CPoint local(where.x - getViewSize().left, where.y - getViewSize().top);
        if ((browser_ && browser_->getViewSize().pointInside(local)) ||
            (deleteButton_ && deleteButton_->getViewSize().pointInside(local)))
            return kMouseEventHandled;
    }
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CGUIOscSampleStackerSlot::onMouseEntered(CPoint& where, const CButtonState& buttons)
{
    // With a mouse button held, as in a drag across the rows, the delete button stays hidden.
    if (deleteButton_ && !(buttons & (kLButton | kRButton | kMButton)))
        deleteButton_->setVisible(true);
    return CViewContainer::onMouseEntered(where, buttons);
}

CMouseEventResult CGUIOscSampleStackerSlot::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    if (deleteButton_)
        deleteButton_->setVisible(false);
    return CViewContainer::onMouseExited(where, buttons);
}

void CGUIOscSampleStackerSlot::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    CViewContainer::drawBackgroundRect(context, updateRect);
    const double height = getViewSize().getHeight();
    // One digit is all that fits: slot 0 shows "1", and the sum gives a digit up to slot 8. The
    // delete button covers the same left edge when it appears.
    char number[2] = {char('1' + slot_), 0};
    context->setFont(&standardFont, height * kNumberFontShare, 1);
    context->setFontColor(numberColour_);
    context->drawString(number, CRect(0, 0, kNumberBoxWidth, height), true, kCenterText);
}

// ---- The panel ----------------------------------------------------------------------------------------

CGUIOscSampleStacker::CGUIOscSampleStacker(const CRect& rect, CFrame* frame, CQuorvel* core, int32_t oscillator,
                                           COscScopeDisplay* scope)
    : CViewContainer(rect, frame), core_(core), oscillator_(oscillator), scope_(scope)
{
    setTransparency(true);
    timer_.init();
    timer_.duration = kSlideMs;
    // Puts the timer into its finished state, as no slide is pending yet.
    timer_.finish();
    CSkinFile* skin = getSkinFile();
    slotHeight_ = skin ? skin->getInt("osc.display.stacker.slotheight") : 0;
    handleHeight_ = skin ? skin->getInt("osc.display.stacker.handleheight") : 0;
    // Both rectangles share the bottom edge and differ in their top. With a bottom at 200, a
    // handle of 16, slots of 24 and three samples, the closed top is 184 and the open top 200 - 88
    // = 112.
    closedRect_ = openRect_ = rect;
    closedRect_.top = rect.bottom - handleHeight_;
    openRect_.top = rect.bottom - openHeight();
    closedEnd_ = closedRect_, openEnd_ = openRect_;

    const double w = rect.getWidth();
    strip_ = new CGUIOscSampleStackerOpenCloseAdd(CRect(0, 0, w, handleHeight_), this, core, oscillator, frame);
    addView(strip_);
    // A row is built for every slot, filled or not, at a fixed place below the strip. Moving the
    // panel's top edge up is what brings rows into view, so rows need no repositioning.
    for (int32_t k = 0; k < kSlots; ++k) {
        const CRect row(0, handleHeight_ + k * slotHeight_, w, handleHeight_ + (k + 1) * slotHeight_);
        rows_[k] = new CGUIOscSampleStackerSlot(row, frame, this, core, oscillator, k, slotHeight_);
        addView(rows_[k]);
    }
    // Remembers the scope's full size; later sizes are worked out from this copy, so repeated
    // slides add up no error.
    if (scope_)
        scopeRect_ = scope_->getViewSize();
    recomputeOpenRect();
    setViewSize(closedRect_);
    setMouseableArea(closedRect_);
}

CGUIOscSampleStacker::~CGUIOscSampleStacker() = default;

CGUIOscSampleStackerSlot* CGUIOscSampleStacker::getRow(int32_t slot) const
{
    return slot >= 0 && slot < kSlots ? rows_[slot] : nullptr;
}

// Slot 0 counts even when it is empty or there is no oscillator, so the result lies between 1 and
// kSlots. Counting stops at the first gap: with slots 1 and 3 filled the answer is 2.
int32_t CGUIOscSampleStacker::countFilledSlots() const
{
    COscillator* osc = core_ ? core_->getOscillator(oscillator_) : nullptr;
    int32_t n = 1;
    while (osc && n < kSlots && osc->stackSlots[n])
        ++n;
    return n;
}

// A single sample needs no rows, so the open height then equals the handle's and opening would
// move nothing.
int32_t CGUIOscSampleStacker::openHeight() const
{
    const int32_t n = countFilledSlots();
    return n >= 2 ? handleHeight_ + n * slotHeight_ : handleHeight_;
}

void CGUIOscSampleStacker::recomputeOpenRect() { openRect_.top = openRect_.bottom - openHeight(); }

// Only prepares the movement; drawRect() carries it out. The end positions are copies, so
// recomputing openRect_ during a slide does not shift its target.
void CGUIOscSampleStacker::slide(bool open)
{
    closedEnd_ = closedRect_;
    openEnd_ = openRect_;
    open_ = open;
    timer_.start();
    sliding_ = true;
    setDirty(true);
}

// Stores the selection and tells the editor, scope and sample editor, but leaves the rows'
// highlight alone. Callers refresh that themselves, by message or directly.
void CGUIOscSampleStacker::applySelection(int32_t slot)
{
    selected_ = slot;
    // The stacker's own oscillator: every oscillator's stacker hears the frame's messages.
    if (CQuorvelEditor* editor = core_ ? core_->getQuorvelEditor() : nullptr)
        editor->setOscViewState(oscillator_, uint8_t(slot));
    if (scope_)
        scope_->setSampleLayer(slot);
    tellSampleEditor();
}

void CGUIOscSampleStacker::tellSampleEditor()
{
    // One sample editor serves every oscillator: only the shown stacker speaks for its page.
    if (auto* editorPage = dynamic_cast<COscSampleEditorContainer*>(sampleEditor_); editorPage && isVisibleInHierarchy())
        editorPage->selectStackerSample(selected_);
}

CMessageResult CGUIOscSampleStacker::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::SetSampleEditor) {
        // The sender of this message is the sample editor itself. It is kept for later selections
        // and told the current one straight away.
        if (auto* view = dynamic_cast<CView*>(sender)) {
            sampleEditor_ = view;
            tellSampleEditor();
        }
    } else if (message == Notify::EndSetPreset) {
        applySelection(0);
        // Goes to the base class directly, which spares a second pass through this method while
        // the rows still hear of the selection.
        CViewContainer::notify(this, Notify::SelectionChanged);
    } else if (message == Notify::OscSampleChanged) {
        const int32_t n = countFilledSlots();
        // After a removal the selection may point past the end: with slot 3 selected and three
        // samples left it moves to slot 2.
        if (selected_ >= n) {
            applySelection(n - 1);
            // One highlighted row, the selected one.
            for (CGUIOscSampleStackerSlot* row : rows_)
                row->setHighlighted(row->getSlot() == selected_);
        }
        COscillator* osc = core_ ? core_->getOscillator(oscillator_) : nullptr;
        // Slot 1 empty means a single sample is left; closing the panel in that case is the
        // strip's job.
        if (open_ && osc && osc->stackSlots[1]) {
            const double before = openRect_.getHeight();
            recomputeOpenRect();
            // Only a new row count moves the panel; from where it is now, so a slide that is
            // still opening is not cut short.
            if (openRect_.getHeight() != before) {
                // The start is the panel's present rectangle, not the closed one. A fully open
                // panel that gains a row therefore grows by that row alone.
                closedEnd_ = getViewSize();
                openEnd_ = openRect_;
                timer_.start();
                sliding_ = true;
                setDirty(true);
            }
        }
    }
    return CViewContainer::notify(sender, message);
}

void CGUIOscSampleStacker::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Children are painted before the panel moves, so the new size takes effect with the repaint
    // that follows.
    CViewContainer::drawRect(context, updateRect);
    if (!sliding_)
        return;
    const float p = timer_.getProgress();
    const bool finished = timer_.isFinished();
    const double c = closedEnd_.top, o = openEnd_.top;
    const double travel = std::trunc(c - o);
    // With tops at 184 closed and 112 open the travel is 72. A quarter of the way through, opening
    // gives 184 - 18 = 166 and closing gives 184 - 54 = 130.
    const double top = open_ ? c - p * travel : c - (1.0f - p) * travel;
    CRect panel(closedEnd_.left, top, closedEnd_.right, closedEnd_.bottom);
    setViewSize(panel, true);
    setMouseableArea(panel);
    if (scope_) {
        CRect scope = scopeRect_;
        // The scope gives up what the panel covers beyond its handle: a panel of 88 with a handle
        // of 16 takes 72 off the bottom.
        scope.bottom -= panel.getHeight() - handleHeight_;
        scope_->setViewSize(scope, true);
    }
    recomputeOpenRect();
    // The last step lands on the end even when no paint came at exactly the end.
    sliding_ = !finished;
    // Each step asks for the next paint. Without this the slide would stop wherever it was.
    if (sliding_)
        setDirty(true);
}

void CGUIOscSampleStacker::setVisible(bool visible)
{
    CViewContainer::setVisible(visible);
    // Shown again as a whole: the delete buttons wait for the pointer as before.
    for (CGUIOscSampleStackerSlot* row : rows_)
        if (row && row->getDeleteButton())
            row->getDeleteButton()->setVisible(false);
    // A hidden panel covers nothing, so the scope gets its full rectangle back here instead of
    // waiting for a slide.
    if (!visible && scope_)
        scope_->setViewSize(scopeRect_, true);
}

::CWaveTableBrowser* CGUIOscSampleStacker::setSoundBrowserContainer(CSoundBrowserContainer* browser)
{
    // The rows' browsers and the strip's hidden one share a single container. The strip's browser
    // is the one returned, or null if there is no strip.
    for (CGUIOscSampleStackerSlot* row : rows_)
        if (row && row->getBrowser())
            row->getBrowser()->setSoundBrowser(browser);
    ::CWaveTableBrowser* own = strip_ ? strip_->getBrowser() : nullptr;
    if (own)
        own->setSoundBrowser(browser);
    return own;
}

}  // namespace Merra
