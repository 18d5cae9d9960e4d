/*
 * Sets up the pattern editor's view, keeps its state in step with the arpeggiator and turns events
 * into rectangles; painting and mouse editing are declared in the class but not defined here.
 * Parameter changes, messages and the idle tick come in from outside; they lead to refresh, which
 * rereads step count, swing and step memory, and to updateLayout, which sizes the view inside its
 * scroll view. Events are read from the display's own copies in edited_, which followSequence
 * renews when the engine's lists have changed. Renewal invalidates the event pointers held in the
 * selection, the hover state and the pop-up, so they are dropped at that moment. computeLayout has
 * to run before getEventRects, which works from the grid numbers it leaves behind.
 */
#include "source/editor/arp/CPatternArpDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "framework/IPluginParameter.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollView.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/arp/ArpSwing.h"
#include "source/editor/arp/CGUI_NoteMutePopup.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/arpeggiator/CArpSequence.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/presets/ArpKeySetting.h"
#include "source/presets/CConfigStore.h"

namespace Merra {

// notify compares this array by address, not by text, so a sender has to pass this very array; an
// equal string from elsewhere is not recognised.
const char kMsgArpClearSelection[] = "clear selection";

namespace {

constexpr int32_t kParamKindArp = 0;
constexpr int32_t kParamKindGlobal = 14;

// The skin colour of the display's key; stays as it was when the skin lacks it.
void readOptionalColour(CSkinFile* skin, const std::string& key, CColor& colour)
{
    if (skin->hasKey(key.c_str()))
        colour = skin->getColor(key.c_str());
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

CPatternArpDisplay::CPatternArpDisplay(const char* keyPrefix, CFrame* frame, CQuorvel* core_, int32_t arpIndex_,
                                       CScrollView* scrollView_)
    : CView(CRect(), frame), core(core_), arpIndex(arpIndex_), scrollView(scrollView_)
{
    const std::string prefix = keyPrefix ? keyPrefix : "";
    CSkinFile* skin = getSkinFile();
    if (skin) {
        const CRect pos = skin->getRect(prefix.c_str(), ".pos");
        // The view starts at the origin with only the size of the skin's rectangle; the position
        // goes to the scroll view that createArpPatternDisplay builds from the same entry.
        viewSize_ = CRect(0, 0, pos.getWidth(), pos.getHeight());
        mouseableArea_ = viewSize_;
        auto colour = [&](const char* key) { return skin->getColor((prefix + key).c_str()); };
        noteValueBackground = colour(".notevalue.bg_color");
        noteValueFont = colour(".notevalue.font_color");
        noteOctaveColour = colour(".noterect.color_oct");
        noteColour = colour(".noterect.color_notes");
        velocityLow = colour(".velocity.color_lo");
        velocityHigh = colour(".velocity.color_hi");
        strumLow = colour(".strum.color_lo");
        strumHigh = colour(".strum.color_hi");
        cellBackground = colour(".velocity.bg_color");
        // Set before the optional read, so a skin without the zero-octave key paints that row like
        // the others.
        cellBackgroundZeroOctave = cellBackground;
        readOptionalColour(skin, prefix + ".velocity.bg_color_zero_oct", cellBackgroundZeroOctave);
        readOptionalColour(skin, prefix + ".color_current_tick", currentTickColour);
    }

    if (core) {
        if (CModuleDispatcher* dispatcher = core->getDispatcher())
            arp = dispatcher->getPatternArpeggiator(arpIndex);
        // Fills slots 0 to 13 with the arpeggiator's own parameters; the last slot, 14, belongs to
        // another parameter kind and is fetched separately below.
        for (int32_t i = 0; i < kNumParameters - 1; ++i)
            parameters[i] = core->getModuleParameter(kParamKindArp, arpIndex, i);
        parameters[kParamGlobalShuffle] = core->getModuleParameter(kParamKindGlobal, 0, 0);
        undoHandler = core->getUndoHandler();
    }
    if (arp) {
        keySettings = &arp->keySettings();
        shownPattern = arp->getActivePattern();
    }
    editor = frame ? frame->getEditor() : nullptr;
    // Registration is what brings updateFromParameter calls here. Entries stay null when there is
    // no core or no such parameter, and the destructor skips the same ones when it unregisters.
    if (editor)
        for (Ostra::IPluginParameter* parameter : parameters)
            if (parameter)
                editor->registerView(this, parameter);

    const double length = plainValue(kParamPatternLength);
    // A negative length means that the parameter is missing, so the arpeggiator's own length, or
    // 16, stands in. The 0.02 keeps rounding in the normalized conversion from losing a step:
    // 15.99 becomes 16.01 and is cut to 16, not 15.
    stepCount = length >= 0 ? int32_t(length + 0.02) : (arp ? arp->getPatternLength() : 16);
    stepCount = std::clamp(stepCount, 1, kNumSteps);
    if (arp) {
        swingAmount = 0.5f * arp->getShuffle();
        speedIndex = arp->getSpeedIndex();
    }

    notePopup = new CGUI_NoteMutePopup(frame);
    // The frame holds the pop-up; this reference keeps it until the display goes.
    if (frame)
        notePopup->remember();
}

// Copies the wiring, colours and settings, while drag state, layout numbers and the undo snapshot
// start from their defaults. edited_ is left out too, so the new view takes its own event copies
// and no pointer into the original's copies may survive.
CPatternArpDisplay::CPatternArpDisplay(const CPatternArpDisplay& other)
    : CView(other),
      chordMenu(nullptr),
      clickStamp(other.clickStamp),
      selection(other.selection),
      pendingDeselection(other.pendingDeselection),
      keySettings(other.keySettings),
      core(other.core),
      editor(other.editor),
      undoHandler(other.undoHandler),
      arpIndex(other.arpIndex),
      shownPattern(other.shownPattern),
      notePopup(other.notePopup),
      currentChordName(other.currentChordName),
      strumEditMode(other.strumEditMode),
      arp(other.arp),
      scrollView(other.scrollView),
      mode(other.mode),
      stepCount(other.stepCount),
      speedIndex(other.speedIndex),
      swingAmount(other.swingAmount),
      noteValueBackground(other.noteValueBackground),
      noteValueFont(other.noteValueFont),
      noteOctaveColour(other.noteOctaveColour),
      noteColour(other.noteColour),
      velocityLow(other.velocityLow),
      velocityHigh(other.velocityHigh),
      strumLow(other.strumLow),
      strumHigh(other.strumHigh),
      cellBackground(other.cellBackground),
      cellBackgroundZeroOctave(other.cellBackgroundZeroOctave),
      currentTickColour(other.currentTickColour)
{
    std::copy(std::begin(other.parameters), std::end(other.parameters), parameters);
    std::copy(std::begin(other.stepMemory), std::end(other.stepMemory), stepMemory);
    // The copy's events are its own, taken afresh: the original's are not kept.
    selection.clear();
    pendingDeselection.clear();
    // Both displays share one pop-up, so the copy takes a reference of its own to balance the
    // forget in its destructor.
    if (notePopup)
        notePopup->remember();
    if (editor)
        for (Ostra::IPluginParameter* parameter : parameters)
            if (parameter)
                editor->registerView(this, parameter);
}

CPatternArpDisplay::~CPatternArpDisplay()
{
    if (editor)
        for (Ostra::IPluginParameter* parameter : parameters)
            if (parameter)
                editor->unregisterView(this, parameter);
    if (notePopup) {
        // Detached before the reference is released, because the pop-up can live on in the frame
        // and must not keep pointing at a destroyed display.
        notePopup->detachDisplay(this);
        notePopup->forget();
    }
    if (chordMenu) {
        chordMenu->closePopup();
        // The callback is emptied before the release, so a menu that someone else still holds
        // cannot call back into this display.
        chordMenu->setSelectCallback({});
        chordMenu->forget();
    }
    dropUndoSnapshot();
}

bool CPatternArpDisplay::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CPatternArpDisplay") == 0 || CView::isTypeOf(className));
}

CPatternArpDisplay* createArpPatternDisplay(CFrame* frame, CQuorvel* core, int32_t arpIndex, CViewContainer* panel)
{
    static const char kKey[] = "center.arp.display";
    CSkinFile* skin = getSkinFile();
    const CRect pos = skin ? skin->getRect(kKey, ".pos") : CRect();
    const CRect content(0, 0, pos.getWidth(), pos.getHeight());
    const int32_t barHeight = skin ? skin->getInt(kKey, ".scroller_height") : 0;
    // The scroll view gets the skin's position and the display becomes its child; the display
    // keeps a plain, uncounted pointer back to it. With no panel the scroll view is left without a
    // parent.
    auto* scroll = new CScrollView(pos, content, frame, CScrollView::kHorizontalScrollbar, barHeight);
    if (CScrollViewScrollbar* bar = scroll->getHorizontalScrollbar())
        bar->setDrawer(getBrowserScrollBarDrawer());
    auto* display = new CPatternArpDisplay(kKey, frame, core, arpIndex, scroll);
    scroll->setTransparency(true);
    scroll->addView(display);
    if (panel)
        panel->addView(scroll);
    // Runs after the display has been added, since it resizes both the display and the container
    // of the scroll view around it.
    display->updateLayout();
    return display;
}

// ---- Parameters and layout ---------------------------------------------------------------------

double CPatternArpDisplay::plainValue(int32_t parameter) const
{
    // A missing parameter gives -1, which callers tell apart from a real value by testing for zero
    // or more.
    Ostra::IPluginParameter* p = parameters[parameter];
    return p ? p->fromNormalized(p->getNormalized()) : -1.0;
}

// The key settings are read live and take precedence; mode, which follows the parameter, decides
// only when there are none.
bool CPatternArpDisplay::chordRows() const { return keySettings ? keySettings->playMode.load() == kChordMode : mode == kChordMode; }

CArpSequence* CPatternArpDisplay::getSequence() const { return arp ? &arp->getPattern() : nullptr; }

Core::Threads::Lock* CPatternArpDisplay::getProcessingLock() const { return arp ? arp->getProcessingLock() : nullptr; }

std::vector<ArpPatternEvent*>* CPatternArpDisplay::shownList() const
{
    // Null exactly when there is no arpeggiator, so code that has already checked arp may
    // dereference the result directly.
    return getSequence() ? &edited_.list(shownPattern) : nullptr;
}

void CPatternArpDisplay::followSequence()
{
    CArpSequence* sequence = getSequence();
    // When follow reports fresh copies, the old event objects are no longer the ones in the lists,
    // so pointers to them are dropped before anyone can use them.
    if (sequence && edited_.follow(*sequence, core ? &core->getPresetHolder()->lock : nullptr))
        dropKeptEvents();
}

void CPatternArpDisplay::handOverShownPattern()
{
    if (CArpSequence* sequence = getSequence())
        edited_.handOver(*sequence, shownPattern, core && core->isHostRendering());
}

void CPatternArpDisplay::refresh()
{
    const double length = plainValue(kParamPatternLength);
    // With neither parameter nor arpeggiator the previous step count is kept. The clamp below
    // holds it in 1 to 32, which computeLayout relies on when it divides by it.
    stepCount = length >= 0 ? int32_t(length + 0.02) : (arp ? arp->getPatternLength() : stepCount);
    stepCount = std::clamp(stepCount, 1, kNumSteps);
    if (!arp)
        return;
    swingAmount = 0.5f * arp->getShuffle();
    speedIndex = arp->getSpeedIndex();
    // The memory is rebuilt from nothing, so a step that is empty in the current list also loses
    // what it remembered of an erased event.
    for (ArpStepMemory& memory : stepMemory)
        memory = ArpStepMemory();
    followSequence();
    for (const ArpPatternEvent* event : *shownList()) {
        // An event at 3.99 is filed under step 4, because 4.01 is cut to 4; positions outside the
        // pattern land on step 0 or 31. When two events share a step, the later one in the list
        // overwrites the earlier.
        ArpStepMemory& memory = stepMemory[std::clamp(int32_t(event->ppq + 0.02f), 0, kNumSteps - 1)];
        memory.valid = true;
        memory.arp_note = event->arp_note;
        memory.arp_octave = event->arp_octave;
        memory.velocity = event->velocity;
        memory.length = event->length;
        std::memcpy(memory.chord, event->chord, sizeof(memory.chord));
        // memcpy brings over all 16 bytes whether or not they hold a terminator, so the last one
        // is forced to zero.
        memory.chord[sizeof(memory.chord) - 1] = 0;
    }
}

void CPatternArpDisplay::computeLayout()
{
    const CRect& r = viewSize_;
    const bool chord = mode == kChordMode;
    gridRect.left = r.left + 5;
    gridRect.right = r.right - 5;
    if (!chord) {
        gridRect.top = r.top + 10;
        gridRect.bottom = r.bottom - 22;
        laneHeight = float(gridRect.bottom - gridRect.top);
        // Five octave rows with four one-pixel gaps. For a view 200 high, top is 10 and bottom
        // 178, so a row is (178 - 4 - 10) / 5 = 32.8.
        rowHeight = float((gridRect.bottom - 4 - gridRect.top) / 5);
    } else {
        gridRect.top = r.top + 5;
        gridRect.bottom = r.bottom - 22 - (wideLayout ? 8 : 0);
        laneHeight = float(gridRect.bottom - 25 - gridRect.top);
        // Nine row heights although getRowCount gives seven: the other two are the strips that
        // getEventRects takes off the top and bottom of the body in chord mode.
        rowHeight = (laneHeight - 6.0f) / 9.0f;
    }
    // One-pixel gaps between the steps come off before dividing. A grid 175 wide with 16 steps
    // gives (175 - 15) / 16 = 10 per step and a pitch of 11.
    stepWidth = float((gridRect.right - gridRect.left - (stepCount - 1)) / stepCount);
    stepPitch = stepWidth + 1.0f;
    rowPitch = rowHeight + 1.0f;
    fontSize = 12;
}

void CPatternArpDisplay::getEventRects(const ArpPatternEvent* event, CRect* body, CRect* noteBox, CRect* lane,
                                       CRect* valueBox, CRect* column, CRect* chordBox) const
{
    const float position = event ? event->ppq : 0.0f;
    const float length = event ? event->length : 1.0f;
    const float velocity = event ? event->velocity : 1.0f;
    const int32_t note = event ? event->arp_note : 0;
    const int32_t octave = event ? event->arp_octave : 0;

    const int32_t step = int32_t(position + 0.02f);
    // Swing moves only the left edge to the right. The right edges below are measured from the
    // unshifted step, so a swung event looks narrower and does not run into the next step.
    const double swing = arpIsSwingStep(int32_t(position), speedIndex)
                             ? double(stepWidth) * arpSwingFactor(speedIndex, swingAmount)
                             : 0.0;
    float used = length;
    float whole = 1.0f;
    float gaps = 0.0f;
    // Long events are cut at the pattern's end, then the body is rounded up to whole steps while
    // the lane keeps the exact length. With steps 10 wide, length 2.5 gives used 2.5, whole 3 and
    // gaps 2: the body ends 32 right of the step, the lane 27. A length of 0.5 skips this and has
    // a body of one full step.
    if (length > 1.0f) {
        used = std::min(length, float(stepCount - step));
        whole = used == std::floor(used) ? used : std::floor(used) + 1.0f;
        gaps = whole - 1.0f;
    }
    const double c = chordRows() ? double(int32_t(rowPitch)) : 0.0;
    const double stepLeft = gridRect.left + double(step) * stepPitch;

    CRect b;
    b.left = stepLeft + swing;
    b.right = stepLeft + double(stepWidth) * whole + gaps;
    b.top = gridRect.top + c;
    b.bottom = b.top + laneHeight - 2 * c;
    if (body)
        *body = b;

    const double laneRight = stepLeft + double(stepWidth) * used + gaps;
    // The lane is filled from the bottom up: velocity 0.75 starts it a quarter of the way down the
    // body, velocity 0 leaves it with no height.
    if (lane)
        *lane = CRect(b.left, b.top + (1.0 - velocity) * (b.bottom - b.top), laneRight, b.bottom);
    if (noteBox) {
        const int32_t zero = getZeroRow();
        const int32_t r = note % 12;  // keeps the sign of arp_note
        // Higher octaves and higher notes give a smaller y. With zero row 2 and a row height of
        // 32, octave 0 puts note 0 at 64 + 1 = 65 and note 11 at 33, one full row up. A negative
        // note moves the box down instead, and 12 or -12 counts as 0.
        const float y = float((zero - octave) * rowHeight + float(zero - octave - 1) - (float(r) / 11.0f) * rowHeight);
        *noteBox = CRect(b.left + 1, b.top + y + 1, laneRight - 1, b.top + y + rowHeight - 1);
    }
    // Lies in the 22 pixels that computeLayout leaves free under the grid.
    if (valueBox)
        *valueBox = CRect(b.left, gridRect.bottom + 1, b.right, gridRect.bottom + 18);
    if (column)
        *column = CRect(b.left, gridRect.top, b.right, viewSize_.bottom);
    if (chordBox)
        *chordBox = CRect(b.left, b.bottom + 1 + rowHeight, b.right, gridRect.bottom);
}

void CPatternArpDisplay::updateLayout()
{
    if (!scrollView)
        return;
    const CRect& outer = scrollView->getViewSize();
    CRect rect(0, 0, outer.getWidth(), outer.getHeight());
    wideLayout = false;
    CScrollViewScrollbar* bar = scrollView->getHorizontalScrollbar();
    float scrollValue = 0.0f;
    if (bar) {
        // The scroll position is saved and set to zero, so that the sizes and offsets below are
        // worked out on an unscrolled view; it is put back at the end.
        scrollValue = bar->getValue();
        bar->setValue(0.0f);
        scrollView->valueChanged(bar);
    }
    if (mode == kChordMode && stepCount > 16 && CConfigStore::getValue("ChordArpScrollView") == "true") {
        wideLayout = true;
        // Keeps the steps as wide as 16 of them would be in the visible area, scrolling the rest.
        // The 25 is the two 5-pixel margins plus 15 gaps, and the 1 added is each step's gap. A
        // visible width of 665 gives 640 / 16 = 40, so 32 steps need 10 + 32 * 41 = 1322.
        rect.right = 10 + stepCount * (int32_t((rect.getWidth() - 25) / 16) + 1);
    }
    if (wideLayout)
        rect.offset(CPoint(viewSize_.left, viewSize_.top));
    else
        scrollValue = 0.0f;
    // Calls the base class directly, so the override's moving and hiding of the pop-up does not
    // run for this resize.
    CView::setViewSize(rect, true);
    setMouseableArea(rect);
    scrollView->setContainerSize(rect);
    scrollView->recalculateSubViews(wideLayout ? CScrollView::kHorizontalScrollbar : 0);
    if (bar) {
        bar->setValue(scrollValue);
        scrollView->valueChanged(bar);
    }
    scrollView->validateScrollOffset();
}

void CPatternArpDisplay::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    // Has to come first: absent entries in parameters are null as well, and a null argument would
    // compare equal to one of them.
    if (!parameter)
        return;
    if (parameter == parameters[kParamPatternLength] || parameter == parameters[kParamSpeed] ||
        parameter == parameters[kParamGlobalShuffle]) {
        // refresh goes before updateLayout, because the new step count decides whether the wide
        // layout applies and how wide it becomes.
        refresh();
        updateLayout();
        setDirty();
    } else if (parameter == parameters[kParamMode]) {
        const int32_t value = int32_t(plainValue(kParamMode) + 0.02);
        if (value != mode) {
            mode = value;
            // The scroll bar shows only in chord mode, the one mode that can be wider than its
            // scroll view.
            if (scrollView)
                if (CScrollViewScrollbar* bar = scrollView->getHorizontalScrollbar())
                    bar->setVisible(mode == kChordMode);
            updateLayout();
            setDirty();
        }
    }
}

void CPatternArpDisplay::setShownPattern(int32_t index)
{
    // The selection may still point at events of the previous slot. That does no harm to
    // isEventInList and forEachSelectedEvent, which search the new slot's list and pass over them.
    shownPattern = std::clamp(index, 0, CArpSequence::kNumPatterns - 1);
    refresh();
    setDirty();
}

void CPatternArpDisplay::updateCurrentTick()
{
    // A hidden display returns here with currentTick unchanged; the value is brought up to date by
    // the first call after it shows again.
    if (!arp || !isVisibleInHierarchy())
        return;
    // A load or undo that went in with a block since: its lists are shown.
    if (CArpSequence* sequence = getSequence(); sequence && edited_.isBehind(*sequence)) {
        followSequence();
        setDirty();
    }
    currentTick = -1.0;
    // The engine may be playing another slot than the one being edited; the marker then stays at
    // -1.
    if (arp->getNumHeldNotes() > 0 && arp->getCurrentBank() == shownPattern)
        currentTick = arp->getStepPosition();
}

void CPatternArpDisplay::onSizeChanged()
{
    if (notePopup && notePopup->isVisible())
        notePopup->hide(false);
}

void CPatternArpDisplay::setViewSize(const CRect& rect, bool invalidate)
{
    const bool moving = notePopup && notePopup->isVisible();
    // The shift is the difference between the new and the old rectangle, so it must be taken
    // before the base class overwrites viewSize_. Scrolling left from 0 to -40 moves the pop-up by
    // -40 as well.
    if (moving)
        notePopup->offsetContent(CPoint(rect.left - viewSize_.left, rect.top - viewSize_.top));
    CView::setViewSize(rect, invalidate);
    if (!moving)
        return;
    // A pop-up no longer over the part of the display that shows has nothing to point at.
    CRect visible;
    getVisibleSize(visible);
    convertRectToAncestor(nullptr, this, visible);
    CRect popup = notePopup->getViewSize();
    // popup is a copy, so clipping it to the visible part does not alter the pop-up's real
    // rectangle; an empty result means that the two no longer overlap.
    if (popup.bound(visible).isEmpty())
        notePopup->hide(false);
}

// ---- Messages ----------------------------------------------------------------------------------

CMessageResult CPatternArpDisplay::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::ARPChanged || message == Notify::ARPPresetChanged || message == Notify::PresetChanged) {
        // The lists may have been rebuilt: nothing kept of them is valid any more.
        dropKeptEvents();
        refresh();
        setDirty();
    } else if (message == kMsgArpClearSelection) {
        // A display that is not the sender leaves its selection alone and passes the message on to
        // the base class.
        if (sender == this) {
            CFrameLock guard(this);
            selection.clear();
            pendingDeselection.clear();
            setDirty();
            return kMessageNotified;
        }
    } else if (message == Notify::ConfigChanged) {
        // The "ChordArpScrollView" setting is read in updateLayout, so a change to it takes effect
        // here.
        updateLayout();
    }
    return CView::notify(sender, message);
}

// ---- Kept events -------------------------------------------------------------------------------

bool CPatternArpDisplay::isEventInList(const ArpPatternEvent* event) const
{
    if (!event)
        return false;
    // The pointer is looked for and never followed, so it may belong to an event that no longer
    // exists.
    const std::vector<ArpPatternEvent*>* list = shownList();
    return list && std::find(list->begin(), list->end(), event) != list->end();
}

void CPatternArpDisplay::dropKeptEvents()
{
    {
        // The frame lock covers only the two vectors; the inner block ends it before the pop-up is
        // called.
        CFrameLock guard(this);
        selection.clear();
        pendingDeselection.clear();
    }
    currentEvent = nullptr;
    hoveredEvent = nullptr;
    chordMenuEvent = nullptr;
    if (notePopup)
        notePopup->forgetEvents();
}

void CPatternArpDisplay::addToSelection(ArpPatternEvent* event)
{
    if (!event || isSelected(event))
        return;
    ArpSelectionEntry entry;
    {
        // Membership is checked before any field is read, because the caller's pointer may be out
        // of date; an event not in the list is silently ignored.
        if (!isEventInList(event))
            return;
        entry.clickStamp = clickStamp;
        entry.event = event;
        entry.note = event->note;
        entry.arp_note = event->arp_note;
        entry.arp_octave = event->arp_octave;
        entry.arp_mutemask = event->arp_mutemask;
        entry.chord = event->playedChord;
        // The drag start values equal the event's note and octave at this moment, giving a later
        // drag a fixed point to count from.
        entry.dragStartNote = event->arp_note;
        entry.dragStartOctave = event->arp_octave;
    }
    // The entry is filled in beforehand, so the lock is held only while the vector grows.
    CFrameLock guard(this);
    selection.push_back(entry);
}

bool CPatternArpDisplay::isSelected(const ArpPatternEvent* event) const
{
    // Compares addresses, not contents: an identical event in a renewed copy does not count as
    // selected.
    return std::any_of(selection.begin(), selection.end(),
                       [event](const ArpSelectionEntry& entry) { return entry.event == event; });
}

void CPatternArpDisplay::snapshotEvents()
{
    // The two vectors run in parallel: drawnSources_[i] is the address that drawnEvents_[i] was
    // copied from, which lets drawing match a copy against the selected or hovered event. Without
    // an arpeggiator both stay empty.
    drawnEvents_.clear();
    drawnSources_.clear();
    if (!arp)
        return;
    // Done before copying, so the snapshot comes from the current lists and its addresses agree
    // with whatever kept pointers remain.
    followSequence();
    for (const ArpPatternEvent* event : *shownList()) {
        drawnEvents_.push_back(*event);
        drawnSources_.push_back(event);
    }
}

}  // namespace Merra
