/*
 * Builds the wavetable envelope page: the shape editor on top, the step sequencer view under it
 * and a bar of switches and menus at the bottom. setOscillator points them at one oscillator, and
 * edits of the page's switches and menus mostly come back through valueChanged, which writes to
 * the sequencer or the preset and refreshes the views. A changed number of sequencer rows starts a
 * slide of the split: the timer asks for paints, and each paint moves the views through
 * layoutStep. The timer also moves the position markers, and skips its work when the frame's lock
 * is busy.
 */
#include "source/editor/wtenv/CWavetableEnvelopeContainer.h"

#include <algorithm>
#include <cstring>

#include "CORE/Lock.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/widgets/CFittedTextLabel.h"
#include "source/editor/wtenv/CEnvelopeSequencerView.h"
#include "source/editor/wtenv/CWTEnvelopeOnOffControl.h"
#include "source/editor/wtenv/CWTEnvelopeShapeEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/wavetable/CEnvelopeSequencer.h"
#include "source/presets/CQuorvelPreset.h"

namespace Merra {

namespace {

constexpr int32_t kEnabledParameter = 120;
constexpr int32_t kModeParameter = 123;
// These three number the sequencer's own setParameter kinds; the two above are the oscillator's
// parameter numbers for getModuleParam.
constexpr int32_t kEnabledKind = 8;
constexpr int32_t kStrengthEnvKind = 9;
constexpr int32_t kSequencerKind = 10;
constexpr int kBracketX = 7, kBracketY = 4;
constexpr double kSwitchInset = 3.0;
constexpr double kTriggerLabelShift = 58.0;
// Small enough for "ENV + SQ + MOD" and "CENTER SNAP" in their boxes.
constexpr int32_t kLabelTextSize = 11;
constexpr int32_t kLabelFace = 0;

// The position in this list is also the number of sequencer rows: computeRows gives 0, 1 or 2 for
// the same choices, so the order has to stay.
const char* const kEditorEntries[] = {"ENV", "ENV + SQ", "ENV + SQ + MOD"};

CRect barRect(double left, double top, double width, double height)
{
    return CRect(left, top, left + width, top + height);
}

CRect sortedRect(double left, double top, double right, double bottom)
{
    // Swaps edges that arrive reversed, as when the rows leave no room for the editor: a bottom of
    // -20 with a top of 0 becomes a rect from -20 to 0.
    return CRect(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
}

// The view of the copy at the place the original's child holds in the original's tree.
CView* counterpartOf(const CViewContainer& original, const CViewContainer& copy, const CView* child)
{
    if (!child)
        return nullptr;
    // Both trees are walked side by side by index, which relies on the copy holding its children
    // in the same order as the original.
    for (int32_t i = 0; i < original.getNbViews() && i < copy.getNbViews(); ++i) {
        CView* a = original.getView(i);
        CView* b = copy.getView(i);
        if (a == child)
            return b;
        auto* inner = dynamic_cast<CViewContainer*>(a);
        auto* innerCopy = dynamic_cast<CViewContainer*>(b);
        if (inner && innerCopy)
            if (CView* found = counterpartOf(*inner, *innerCopy, child))
                return found;
    }
    return nullptr;
}

}  // namespace

void CWavetableEnvelopeContainer::BGView::draw(CDrawContext* context)
{
    context->setLineWidth(1.0);
    context->setFrameColor(getSkinFile()->kDisplayColor4);
    drawCornerBrackets(context, getViewSize(), kBracketX, kBracketY);
    setDirty(false);
}

CWavetableEnvelopeContainer::CWavetableEnvelopeContainer(const CRect& rect, CFrame* frame, CQuorvel* core_,
                                                         int32_t oscillatorIndex)
    : CViewContainer(rect, frame), core(core_)
{
    layoutAnimation.init();
    setTransparency(true);
    oscIndex = std::clamp(oscillatorIndex, 0, 7);
    positionReader = core ? core->getDisplayReadouts().watchEnvelopeSequencer(oscIndex) : ReadoutReader();
    buildOptionBar();

    visibleRows = computeRows();
    if (visibleRows != 0)
        layoutAnimation.start();
    layoutAnimation.duration = kAnimationMs;
    CSkinFile* skin = getSkinFile();
    patternHeight = skin ? skin->getInt("editor.resampler.display.pattern_height") : 0;

    const double w = rect.getWidth();
    const double a = rect.getHeight() - double(barHeight);
    // The page less the bar, and less one row's height when any row is shown; layoutStep's target
    // counts both rows.
    const CRect editorRect = sortedRect(0.0, 0.0, w, a - (visibleRows == 0 ? 0.0 : double(patternHeight)));
    CEnvelopeSequencer* seq = sequencer();
    shapeEditor = new CWTEnvelopeShapeEditor(editorRect, frame, core, seq ? &seq->shape : nullptr);
    // The step view starts one pixel up, over the editor's last row; startRect is the split
    // without that overlap.
    stepView = new CEnvelopeSequencerView(sortedRect(0.0, editorRect.bottom - 1.0, w, a), frame, core);
    startRect = sortedRect(0.0, editorRect.bottom, w, a);
    addView(shapeEditor);
    addView(stepView);

    setOscillator(oscIndex);
    layoutStep();
    // Last, so that the first tick finds the views in place.
    registerTimer(this, kTimerMs, false);
}

CWavetableEnvelopeContainer::CWavetableEnvelopeContainer(const CWavetableEnvelopeContainer& other)
    : CViewContainer(other),
      CControlListener(other),
      CTimerObject(other),
      layoutAnimation(other.layoutAnimation),
      oscIndex(other.oscIndex.load(std::memory_order_relaxed)),
      core(other.core),
      positionReader(other.positionReader),
      startRect(other.startRect),
      patternHeight(other.patternHeight),
      visibleRows(other.visibleRows),
      barHeight(other.barHeight),
      linkedMenu(other.linkedMenu),
      linkedDial(other.linkedDial),
      layoutPending(other.layoutPending),
      shownVoice(other.shownVoice)
{
    // The base copy supplies the child views, and the pointers are looked up among them; copying
    // the other page's pointers would make this page drive that page's views. linkedMenu and
    // linkedDial are handed in from outside, so both pages point at the same two.
    shapeEditor = static_cast<CWTEnvelopeShapeEditor*>(counterpartOf(other, *this, other.shapeEditor));
    stepView = static_cast<CEnvelopeSequencerView*>(counterpartOf(other, *this, other.stepView));
    modeMenu = static_cast<CCustomOptionMenu*>(counterpartOf(other, *this, other.modeMenu));
    triggerMenu = static_cast<CCustomOptionMenu*>(counterpartOf(other, *this, other.triggerMenu));
    editorMenu = static_cast<CCustomOptionMenu*>(counterpartOf(other, *this, other.editorMenu));
    centreSnapSwitch = static_cast<CWTEnvelopeOnOffControl*>(counterpartOf(other, *this, other.centreSnapSwitch));
    enableSwitch = static_cast<CWTEnvelopeOnOffControl*>(counterpartOf(other, *this, other.enableSwitch));
    optionBar = static_cast<CViewContainer*>(counterpartOf(other, *this, other.optionBar));
    // The copied controls may still report to the original page. modeMenu is left out because it
    // is built without a listener and works through its parameter.
    for (CControl* control : {static_cast<CControl*>(triggerMenu), static_cast<CControl*>(editorMenu),
                              static_cast<CControl*>(centreSnapSwitch), static_cast<CControl*>(enableSwitch)})
        if (control)
            control->setListener(this);
}

CWavetableEnvelopeContainer::~CWavetableEnvelopeContainer() { unregisterTimer(this); }

bool CWavetableEnvelopeContainer::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CWavetableEnvelopeContainer") == 0 ||
                         std::strcmp(className, "CViewContainer") == 0 || std::strcmp(className, "CView") == 0);
}

bool CWavetableEnvelopeContainer::removed(CView* parent)
{
    unregisterTimer(this);
    return CViewContainer::removed(parent);
}

CEnvelopeSequencer* CWavetableEnvelopeContainer::sequencer() const
{
    // Looked up afresh on each call; null without an engine, an oscillator or its sequencer, which
    // callers have to expect.
    COscillator* oscillator = core ? core->getOscillator(oscIndex) : nullptr;
    return oscillator ? oscillator->envSequencer.get() : nullptr;
}

int32_t CWavetableEnvelopeContainer::computeRows() const
{
    CEnvelopeSequencer* seq = sequencer();
    // strengthEnvOn counts only while the sequencer is on; on its own it still gives 0 rows.
    if (!seq || !seq->sequencerOn)
        return 0;
    return seq->strengthEnvOn ? 2 : 1;
}

// ---- the option bar ---------------------------------------------------------------------------

void CWavetableEnvelopeContainer::addBarLabel(const CRect& rect, const char* text)
{
    auto* label = new CFittedTextLabel(rect, text, nullptr, 0);
    label->setFont(&kFontOswald, kLabelTextSize);
    label->setFontColor(getSkinFile()->kDisplayColor5);
    label->setTextFace(kLabelFace);
    label->setTransparency(true);
    optionBar->addView(label);
}

void CWavetableEnvelopeContainer::buildOptionBar()
{
    CSkinFile* skin = getSkinFile();
    const CRect& size = getViewSize();
    const double w = size.getWidth(), h = size.getHeight();
    optionBar = new CViewContainer(CRect(0.0, h - double(barHeight), w, h), getFrame());
    optionBar->setTransparency(true);
    addView(optionBar);

    auto addSwitch = [&](const CRect& labelRect, const char* text, const CRect& full) {
        addBarLabel(labelRect, text);
        optionBar->addView(new BGView(full));
        // The brackets take the full box and the switch, with its mouse area, what is left 3
        // pixels inside: a 17 by 17 box holds an 11 by 11 switch.
        const CRect inset(full.left + kSwitchInset, full.top + kSwitchInset, full.right - kSwitchInset,
                          full.bottom - kSwitchInset);
        auto* control = new CWTEnvelopeOnOffControl(inset, this, CWTEnvelopeOnOffControl::kBoxStyle);
        control->setMouseableArea(inset);
        optionBar->addView(control);
        return control;
    };
    auto addMenu = [&](const CRect& labelRect, const char* text, const CRect& rect, CControlListener* listener) {
        addBarLabel(labelRect, text);
        optionBar->addView(new BGView(rect));
        auto* menu = new CCustomOptionMenu(rect, getFrame(), listener, nullptr, 0);
        menu->setTransparency(true);
        menu->setFont(&kFontOswald, kLabelTextSize);
        menu->setFontColor(skin->kDisplayTextColor);
        menu->setTextFace(kLabelFace);
        optionBar->addView(menu);
        return menu;
    };

    enableSwitch = addSwitch(barRect(19, 2, 67, 15), "ENABLE", barRect(8, 1, 17, 17));
    const CRect triggerRect = barRect(143, 1, 61, 17);
    // The label reuses the menu's rect, moved left by 58: the menu at x 143 puts it at x 85.
    CRect triggerLabel = triggerRect;
    triggerLabel.offset(CPoint(-kTriggerLabelShift, 0));
    triggerMenu = addMenu(triggerLabel, "TRIGGER:", triggerRect, this);
    for (int32_t i = 0; i < 4; ++i)
        triggerMenu->addEntry(getEnvSequencerTriggerText(i));
    // No listener: setOscillator binds this menu to the mode parameter, and valueChanged has no
    // case for it.
    modeMenu = addMenu(barRect(250, 2, 33, 15), "MODE:", barRect(289, 1, 61, 17), nullptr);
    for (int32_t i = 0; i < 3; ++i)
        modeMenu->addEntry(getEnvSequencerModeText(i));
    centreSnapSwitch = addSwitch(barRect(403, 2, 67, 15), "CENTER SNAP", barRect(473, 1, 17, 17));
    editorMenu = addMenu(barRect(533, 2, 39, 15), "EDITOR", barRect(578, 1, 79, 17), this);
    for (const char* entry : kEditorEntries)
        editorMenu->addEntry(entry);
}

// ---- refresh ----------------------------------------------------------------------------------

void CWavetableEnvelopeContainer::setLinkedControls(CView* menu, CView* dial)
{
    // Either may be null. Nothing is applied here: their enabled state follows at the next
    // applyRowsAndLinks.
    linkedMenu = menu;
    linkedDial = dial;
}

void CWavetableEnvelopeContainer::refreshCentreSnap()
{
    // Centre snap is stored per oscillator as a byte in the preset, and counts as off when there
    // is no preset.
    CQuorvelPreset* preset = core ? core->getPresetHolder() : nullptr;
    const bool on = preset && preset->getGeneratorByte(oscIndex) != 0;
    if (centreSnapSwitch)
        centreSnapSwitch->setValue(on ? 1.0f : 0.0f);
    if (shapeEditor)
        shapeEditor->setCentreSnap(on);
    if (stepView)
        stepView->setDirty(true);
}

void CWavetableEnvelopeContainer::setOscillator(int32_t index)
{
    // The position tick reads the editor's envelope and the step view under the frame's lock.
    CFrameLock lock(getFrame());
    // Set before the lookups, since sequencer() and the parameter search below go by it.
    oscIndex = std::clamp(index, 0, 7);
    positionReader = core ? core->getDisplayReadouts().watchEnvelopeSequencer(oscIndex) : ReadoutReader();
    CEnvelopeSequencer* seq = sequencer();
    if (shapeEditor) {
        // The editor's envelope pointer may belong to an earlier sequencer, so it is replaced here
        // even when the index stays the same, as after a preset change.
        shapeEditor->setEnvelope(seq ? &seq->shape : nullptr);
        shapeEditor->bindOscillator(oscIndex);
    }
    if (stepView)
        stepView->refresh(oscIndex);
    setDirty(true);
    if (triggerMenu)
        triggerMenu->setCurrent(seq ? seq->getTriggerMode() : 0, false);
    auto parameter = [this](int32_t number) {
        return core ? core->getModuleParam(kParamKindOscillator, oscIndex, number) : nullptr;
    };
    if (enableSwitch)
        enableSwitch->setParameter(parameter(kEnabledParameter));
    if (modeMenu)
        modeMenu->setParameter(parameter(kModeParameter));
    refreshCentreSnap();
    // Last, because it compares the row count of the new oscillator with the one shown and may
    // start a slide.
    applyRowsAndLinks();
}

void CWavetableEnvelopeContainer::startLayout()
{
    layoutAnimation.start();
    layoutPending = true;
    // Takes the split as it stands now, so a slide begun during another continues from where the
    // views are instead of jumping.
    startRect = splitRect();
    setDirty(true);
}

// The step view's share of the split: its rect without the editor's last row, which it overlaps,
// so that a restarted slide starts where the last one ended.
CRect CWavetableEnvelopeContainer::splitRect() const
{
    if (!stepView)
        return startRect;
    CRect r = stepView->getViewSize();
    // layoutStep puts the view's top one pixel above the split, for example at 199 for a split at
    // 200; adding it back gives 200. The min keeps the top of an empty view from passing its
    // bottom.
    r.top = std::min(r.top + 1.0, r.bottom);
    return r;
}

void CWavetableEnvelopeContainer::applyRowsAndLinks()
{
    const int32_t rows = computeRows();
    if (rows != visibleRows) {
        visibleRows = rows;
        startLayout();
    }
    CEnvelopeSequencer* seq = sequencer();
    const bool enabled = seq && seq->enabled;
    for (CView* linked : {linkedMenu, linkedDial})
        if (linked) {
            linked->setEnabled(enabled && rows != 0);
            linked->setDirty(true);
        }
    if (editorMenu)
        editorMenu->setCurrent(rows == 0 ? 0 : (seq && seq->strengthEnvOn ? 2 : 1), false);
}

CMessageResult CWavetableEnvelopeContainer::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged)
        setOscillator(oscIndex);
    return CViewContainer::notify(sender, message);
}

void CWavetableEnvelopeContainer::valueChanged(CControl* control)
{
    CEnvelopeSequencer* seq = sequencer();
    if (control == triggerMenu) {
        if (seq)
            seq->setTriggerMode(std::clamp(triggerMenu->getCurrentIndex(), 0, 3));
    } else if (control == centreSnapSwitch) {
        const bool on = centreSnapSwitch->getValue() > 0.5f;
        if (CQuorvelPreset* preset = core ? core->getPresetHolder() : nullptr)
            preset->setGeneratorByte(oscIndex, on ? 1 : 0);
        if (shapeEditor)
            shapeEditor->setCentreSnap(on);
        if (stepView)
            stepView->setDirty(true);
    } else if (control == enableSwitch) {
        // The engine applies the parameter at its next block; the flag is written at once so
        // that the refresh below shows the new state.
        if (seq)
            seq->setParameter(kEnabledKind, enableSwitch->getValue() > 0.5f ? 1.0f : 0.0f);
        setOscillator(oscIndex);
    } else if (control == editorMenu) {
        const int32_t choice = std::clamp(editorMenu->getCurrentIndex(), 0, 2);
        if (seq) {
            // Both flags are written for each choice: ENV clears both, ENV + SQ sets only the
            // first, ENV + SQ + MOD sets both. They come before applyRowsAndLinks, which counts
            // the rows from them.
            seq->setParameter(kSequencerKind, choice >= 1 ? 1.0f : 0.0f);
            seq->setParameter(kStrengthEnvKind, choice == 2 ? 1.0f : 0.0f);
        }
        applyRowsAndLinks();
        if (stepView) {
            stepView->setModulationRowFlag(seq && seq->strengthEnvOn, true);
            stepView->setSequencerEnabled(seq && seq->sequencerOn && seq->enabled);
        }
        setDirty(true);
    }
}

// ---- layout and drawing -----------------------------------------------------------------------

void CWavetableEnvelopeContainer::layoutStep()
{
    if (!layoutPending || !shapeEditor || !stepView)
        return;
    const float t = std::clamp(layoutAnimation.getProgress(), 0.0f, 1.0f);
    const int32_t rows = computeRows();
    const CRect& size = getViewSize();
    const double w = size.getWidth();
    const double a = size.getHeight() - double(barHeight);
    // Where the slide ends. With a = 300, a row height of 60 and one row, lower is 239 and upper
    // 300; starting from an empty split at 300, half way gives top 269.5 and h = 30.5, so the
    // editor ends at 269.5 and the step view runs from 268.5 to 300.
    double lower = std::max(a - double(rows) * double(patternHeight), 0.0) - 1.0;
    double upper = a;
    // Only possible when the page is shorter than its bar.
    if (lower > upper)
        std::swap(lower, upper);
    const float bottom = float(upper - startRect.bottom) * t + float(startRect.bottom);
    const float top = float(lower - startRect.top) * t + float(startRect.top);
    const double h = double(bottom - top);
    const double e = a - h;
    const CRect editorRect = sortedRect(0.0, 0.0, w, e);
    shapeEditor->setViewSize(editorRect);
    // Size and mouse area are set together, or clicks would still go by the old split.
    shapeEditor->setMouseableArea(editorRect);
    const CRect stepRect = sortedRect(0.0, editorRect.bottom - 1.0, w, a);
    stepView->setViewSize(stepRect);
    stepView->setMouseableArea(stepRect);
    // Judged on the step view's own height: its rect also takes the editor's last row, so with
    // no rows it is two pixels tall and would never hide.
    stepView->setVisible(h > 1.0);
    // While this stays true the timer keeps requesting paints, and each one comes back here for
    // the next step.
    if (layoutAnimation.isFinished())
        layoutPending = false;
    setDirty(true);
}

void CWavetableEnvelopeContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // The split moves only here, on the GUI thread; the timer just asks for the paint.
    layoutStep();
    if (stepView && stepView->isRowAnimationRunning()) {
        stepView->slideRows();
        stepView->setDirty(true);
    }
    CViewContainer::drawRect(context, updateRect);
}

// ---- the position timer -----------------------------------------------------------------------

bool CWavetableEnvelopeContainer::readVoicePosition(COscillator& oscillator)
{
    // While the host renders, what the render left at its last block's end: trying the engine's
    // lock then would make a block find it held. A read that meets the render's write keeps
    // the last one.
    if (core->isHostRendering()) {
        core->getDisplayReadouts().readEnvelopeSequencer(oscIndex, readout);
        return true;
    }
    Core::Threads::Lock* engine = core->getProcessingLock();
    if (!Core::Threads::try_lock(*engine))
        return false;
    readout = readEnvelopeSequencerDisplayValues(oscillator);
    Core::Threads::unlock(*engine);
    return true;
}

void CWavetableEnvelopeContainer::onTimer(int32_t /*elapsedMs*/)
{
    if (hidden_.knownHidden())
        return;
    CFrame* frame = getFrame();
    // tryLock keeps the timer from waiting on whoever holds the frame; a missed tick is made up by
    // a later one. From here on, each path has to reach the unlock at the end.
    if (!frame || !core || !frame->tryLock())
        return;
    COscillator* oscillator = core->getOscillator(oscIndex);
    CEnvelopeSequencer* seq = oscillator ? oscillator->envSequencer.get() : nullptr;
    // The order matters: readVoicePosition may take the engine's lock, so it runs only once the
    // other conditions hold.
    if (seq && shapeEditor && stepView && hidden_.checkOrRest(*this) && readVoicePosition(*oscillator)) {
        const int32_t shown = readout.shownVoice;
        const float position = readout.shapePosition;
        int32_t step = readout.step;
        float fraction = readout.stepFraction;
        shownVoice = shown;

        // Stays -1, which hides the marker, when no voice is shown, the envelope is off or its
        // lock is busy.
        int32_t segment = -1;
        float segmentFraction = -1.0f;
        if (shown >= 0 && shapeEditor->isEnvelopeEnabled()) {
            // Point edits hold the envelope's lock (when it has one) or the frame's, held here.
            libFX::CNPointEnvelope* envelope = shapeEditor->getEnvelope();
            if (envelope && (!envelope->lock || Core::Threads::try_lock(*envelope->lock))) {
                // timeMs is a point's distance from the one before, so the times are added up
                // until they pass the position. With distances 0.25, 0.25 and 0.5, position 0.4
                // gives segment 1 and fraction (0.4 - 0.25) / 0.25 = 0.6. After the last point the
                // segment runs to 1.0.
                double previous = 0.0, time = 0.0, next = 1.0;
                int32_t count = 0;
                for (int32_t i = 0; i < envelope->numPoints; ++i) {
                    const libFX::NPoint* point = envelope->getPoint(i);
                    if (!point)
                        break;
                    time += point->timeMs;
                    // Strict, so a position exactly on a point belongs to the segment after it.
                    if (time > double(position)) {
                        next = time;
                        break;
                    }
                    previous = time;
                    ++count;
                }
                if (envelope->lock)
                    Core::Threads::unlock(*envelope->lock);
                segment = count;
                // The test avoids dividing by zero where the points already reach 1.0.
                segmentFraction = next > previous ? float((double(position) - previous) / (next - previous)) : 0.0f;
            }
        }
        // An unchanged position asks for no paint: the editor stays idle while nothing moves.
        if (segment != markerSegment || segmentFraction != markerFraction) {
            markerSegment = segment;
            markerFraction = segmentFraction;
            shapeEditor->setPositionMarker(segment, segmentFraction);
            shapeEditor->setDirty(true);
        }
        if (!stepView->getEnabled()) {
            // A disabled step view shows no step. With no voice, the view's own values are taken
            // over below, so the comparison finds no change and the last step stays.
            step = -1;
            fraction = -1.0f;
        } else if (shown < 0) {
            step = stepView->getCurrentStep();
            fraction = stepView->getStepFraction();
        }
        if (step != stepView->getCurrentStep() || fraction != stepView->getStepFraction()) {
            stepView->setStepPosition(step, fraction);
            stepView->setDirty(true);
        }
        // The split and the rows move only while painting, so the paints have to be kept coming
        // until both have arrived.
        if (layoutPending || stepView->isRowAnimationRunning())
            setDirty(true);
    }
    frame->unlock();
}

}  // namespace Merra
