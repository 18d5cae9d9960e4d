/*
 * Shows and edits the steps of an oscillator's envelope sequencer: a row of steps with shape
 * previews and, when switched on, a modulation row with draggable curves below it. refresh picks
 * the oscillator, binds three parameters and copies the steps' multi and mode into the view. Edits
 * of these two go into the copy and the sequencer's records, curve edits into the records alone,
 * which the audio thread reads. A step with a negative multi is tied: it spans its own slot and
 * the next, so loops that draw steps advance by two after it.
 */
#include "source/editor/wtenv/CEnvelopeSequencerView.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "CORE/Lock.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_DrawingHelpers.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace Merra {

namespace {

constexpr int32_t kStepsParameter = 130;
constexpr int32_t kPhaseParameter = 124;
constexpr int32_t kStrengthParameter = 121;
constexpr double kLabelSize = 12.0;
constexpr double kHandleRadius = 3.0;
// Stretches a stored curve of -1 to 1 to the bend of -10 to 10 that drawBentCurve is given.
constexpr float kCurveBend = 10.0f;
constexpr uint8_t kTrailAlpha = 80;
constexpr float kDisabledAlpha = 0.75f;
// Compared with the whole button word, so one further bit, such as another button, makes the test
// fail.
constexpr int32_t kExactLeftDoubleClick = 0x402;

struct StepModeEntry {
    const char* title;
    int32_t tag;
};
// The tag, not the place in the menu, becomes the step's mode: the last three entries carry 8, 7
// and 6.
constexpr StepModeEntry kStepModes[] = {
    {"Normal (x)", 0},  {"Trigger (t)", 1}, {"PingPong Half (PP)", 2}, {"Reverse (R)", 3}, {"Flip (U)", 4},
    {"Silence (S)", 5}, {"High (H)", 8},    {"Mid (M)", 7},            {"Low (L)", 6},
};

// Per mode: the label for multi >= 1 (with %i where the multiplier shows), 0 and -1.
struct StepLabels {
    const char* times;
    const char* half;
    const char* tied;
};
// Indexed by mode, so the rows must follow the tags of kStepModes: 6 is L, 7 is M and 8 is H. The
// last four have no %i, and snprintf ignores the multiplier passed to them.
constexpr StepLabels kStepLabels[] = {
    {"%ix", "0.5x", "1e x"},   {"%it", "0.5t", "1e t"}, {"%iPP", "0.5PP", "1e PP"},
    {"%ir", "0.5r", "1e r"},   {"%iU", "0.5U", "1e U"}, {"S", "0.5S", "1e S"},
    {"L", "0.5L", "1e L"},     {"M", "0.5M", "1e M"},   {"H", "0.5H", "1e H"},
};

// The record fields the audio thread reads: every write is one whole field, and a flag is
// published after the values it stands for.
template <class T>
void storeField(T& field, T value)
{
    // Release order makes that sequence hold: a thread that sees the new value through an acquire
    // load also sees the stores made before it.
    std::atomic_ref<T>(field).store(value, std::memory_order_release);
}

// A missing parameter reads as 0; updateFromParameter relies on this for the strength, which it
// does not test.
float plainOf(CQuorvelParam* parameter)
{
    return parameter ? float(parameter->fromNormalized(parameter->getNormalized())) : 0.0f;
}

// Puts the edges on half coordinates for a sharp frame of width 1: 10.2 to 50.8 becomes 10.5 to
// 49.5.
CRect snappedRect(const CRect& r)
{
    return CRect(std::floor(r.left) + 0.5, std::floor(r.top) + 0.5, std::floor(r.right) - 0.5,
                 std::floor(r.bottom) - 0.5);
}

}  // namespace

CEnvelopeSequencerView::CEnvelopeSequencerView(const CRect& rect, CFrame* frame, CQuorvel* core_)
    : CView(rect, frame), core(core_)
{
    stepReader = core ? core->getDisplayReadouts().watchEnvelopeSequencer(oscIndex) : ReadoutReader();
    buildMenus(frame);
    multiDragger.init(CValueDragger::kVertical);
    multiDragger.setSteps(true, kMultiSteps);
    multiDragger.setSnap(true, kMultiSnapCentre, kMultiSnapWidth);
    curveDragger.init(CValueDragger::kVertical);
    CSkinFile* skin = getSkinFile();
    patternHeight = skin ? skin->getInt("editor.resampler.display.pattern_height") : 0;
    rowAnimation.duration = kRowAnimationMs;
    rowAnimation.finish();
    rowAnimation.getProgress();
    // Lays out the rows through slideRows, so patternHeight and the finished animation must be in
    // place before it.
    setViewSize(rect, false);
    refresh(0);
}

// The copy shares the core and sequencer but owns menus of its own and starts with no drag.
CEnvelopeSequencerView::CEnvelopeSequencerView(const CEnvelopeSequencerView& other)
    : CView(other),
      CControlListener(other),
      rowAnimation(other.rowAnimation),
      modRowFlag(other.modRowFlag),
      innerRect(other.innerRect),
      modRow(other.modRow),
      stepRow(other.stepRow),
      core(other.core),
      oscIndex(other.oscIndex),
      stepReader(other.stepReader),
      sequencer(other.sequencer),
      numSteps(other.numSteps),
      patternHeight(other.patternHeight),
      enabledFlag(other.enabledFlag),
      stepsParameter(other.stepsParameter),
      phaseParameter(other.phaseParameter),
      strengthParameter(other.strengthParameter),
      multiDragger(other.multiDragger),
      currentStep(other.currentStep),
      stepFraction(other.stepFraction),
      phase(other.phase),
      strength(other.strength),
      curveDragger(other.curveDragger)
{
    std::copy(std::begin(other.copy), std::end(other.copy), std::begin(copy));
    buildMenus(other.getFrame());
}

void CEnvelopeSequencerView::buildMenus(CFrame* frame)
{
    // The view passes itself as the listener, so a choice in either menu arrives in valueChanged.
    stepModeMenu = new CCustomOptionMenu(CRect(), frame, this, nullptr, 0);
    stepModeMenu->addEntry("Step Mode", -1, CMenuItem::kTitle);
    for (const StepModeEntry& entry : kStepModes)
        stepModeMenu->addEntry(entry.title)->setTag(entry.tag);
    deleteMenu = new CCustomOptionMenu(CRect(), frame, this, nullptr, 0);
    deleteMenu->addEntry("DELETE")->setTag(kDeleteTag);
}

CEnvelopeSequencerView::~CEnvelopeSequencerView()
{
    // removed sets both pointers to null after releasing the menus, so a view that was removed
    // does not release them a second time here.
    if (stepModeMenu)
        stepModeMenu->forget();
    if (deleteMenu)
        deleteMenu->forget();
}

bool CEnvelopeSequencerView::removed(CView* parent)
{
    // The view is not reused once removed.
    if (stepModeMenu) {
        stepModeMenu->forget();
        stepModeMenu = nullptr;
    }
    if (deleteMenu) {
        deleteMenu->forget();
        deleteMenu = nullptr;
    }
    unbindParameters();
    return CView::removed(parent);
}

// ---- binding ----------------------------------------------------------------------------------

void CEnvelopeSequencerView::unbindParameters()
{
    // bindParameters can store the pointers without registering them, so the flag, not the
    // pointers, tells whether there is something to undo.
    if (!registered)
        return;
    for (CQuorvelParam* p : {stepsParameter, phaseParameter, strengthParameter})
        if (p)
            unregisterForParameter(p);
    registered = false;
}

void CEnvelopeSequencerView::bindParameters()
{
    stepsParameter = core ? core->getModuleParam(kParamKindOscillator, oscIndex, kStepsParameter) : nullptr;
    phaseParameter = core ? core->getModuleParam(kParamKindOscillator, oscIndex, kPhaseParameter) : nullptr;
    strengthParameter = core ? core->getModuleParam(kParamKindOscillator, oscIndex, kStrengthParameter) : nullptr;
    // Without an editor the parameters can still be read but are not followed; a later refresh
    // binds them again.
    if (getEditor()) {
        for (CQuorvelParam* p : {stepsParameter, phaseParameter, strengthParameter})
            if (p)
                registerForParameter(p);
        registered = true;
    }
}

void CEnvelopeSequencerView::refresh(int32_t oscillatorIndex)
{
    // Comes first because it needs the pointers of the old oscillator, which bindParameters
    // overwrites.
    unbindParameters();
    oscIndex = std::clamp(oscillatorIndex, 0, 7);
    stepReader = core ? core->getDisplayReadouts().watchEnvelopeSequencer(oscIndex) : ReadoutReader();
    COscillator* oscillator = core ? core->getOscillator(oscIndex) : nullptr;
    sequencer = oscillator ? oscillator->envSequencer.get() : nullptr;
    bindParameters();
    // Sets numSteps before reloadSteps, which uses it to find the last step and untie it.
    updateFromParameter(nullptr);
    reloadSteps();
    setDirty(true);
    setModulationRowFlag(sequencer && sequencer->strengthEnvOn, false);
    setSequencerEnabled(sequencer && sequencer->sequencerOn && sequencer->enabled);
}

void CEnvelopeSequencerView::updateFromParameter(Ostra::IPluginParameter* /*parameter*/)
{
    if (stepsParameter && phaseParameter) {
        // The 0.02 keeps a value just below a whole number from being cut down: 7.99 gives 8
        // steps, not 7.
        numSteps = std::clamp(int32_t(plainOf(stepsParameter) + 0.02f), 1, kNumSteps);
        phase = plainOf(phaseParameter);
        // Ends a running step drag, as its step may lie beyond the new count.
        draggedStep = -1;
        strength = plainOf(strengthParameter);
        // A step count that shrinks makes another step the last one, which may not be tied.
        if (copy[numSteps - 1].multi < 0)
            copy[numSteps - 1].multi = 0;
    }
    setDirty(true);
}

void CEnvelopeSequencerView::reloadSteps()
{
    for (int32_t i = 0; i < kNumSteps; ++i) {
        // Without a sequencer a step reads as multi 1 in mode 0, which is labelled 1x.
        copy[i].multi = sequencer ? sequencer->steps[i].multi : 1;
        copy[i].mode = sequencer ? sequencer->steps[i].mode : 0;
    }
    // Only the view's copy is untied; the record keeps its value.
    if (copy[numSteps - 1].multi < 0)
        copy[numSteps - 1].multi = 0;
}

// Null without a sequencer or for an index out of range, such as the -1 of stepAt, so callers test
// the result before writing.
CEnvelopeSequencer::SeqStep* CEnvelopeSequencerView::record(int32_t step) const
{
    return sequencer && step >= 0 && step < kNumSteps ? &sequencer->steps[step] : nullptr;
}

void CEnvelopeSequencerView::setSequencerEnabled(bool on)
{
    enabledFlag = on;
    setEnabled(on);
    setDirty(true);
}

void CEnvelopeSequencerView::setStepPosition(int32_t step, float fraction)
{
    // Only stored here: the next draw shows the trail at this place, and a negative fraction hides
    // it.
    currentStep = step;
    stepFraction = fraction;
}

// ---- geometry ---------------------------------------------------------------------------------

void CEnvelopeSequencerView::setViewSize(const CRect& rect, bool invalidate)
{
    CView::setViewSize(rect, invalidate);
    // Takes one unit off each side and then goes to half coordinates: 0 to 200 becomes 1.5 to
    // 198.5.
    innerRect = CRect(std::floor(rect.left + 1.0) + 0.5, std::floor(rect.top + 1.0) + 0.5,
                      std::floor(rect.right - 1.0) - 0.5, std::floor(rect.bottom - 1.0) - 0.5);
    stepRow = innerRect;
    slideRows();
}

void CEnvelopeSequencerView::setModulationRowFlag(bool on, bool animate)
{
    const bool changed = on != modRowFlag;
    modRowFlag = on;
    // When animate is set but the state is unchanged neither branch runs, so a slide under way
    // goes on undisturbed.
    if (animate && changed) {
        rowAnimation.start();
    } else if (!animate) {
        rowAnimation.finish();
    }
    rowAnimation.getProgress();
    slideRows();
    setDirty(true);
}

void CEnvelopeSequencerView::slideRows()
{
    const float t = std::clamp(rowAnimation.getProgress(), 0.0f, 1.0f);
    // The share of the modulation row that is open, rising from 0 to 1 when it is switched on and
    // falling back when off. With a patternHeight of 40 and a share of 0.5 the step row gives up
    // 20 units.
    const float l = modRowFlag ? t : 1.0f - t;
    stepRow = CRect(innerRect.left, innerRect.top, innerRect.right,
                    innerRect.top + innerRect.getHeight() - double(patternHeight) * double(l));
    if (stepRow.bottom < stepRow.top)
        stepRow.bottom = stepRow.top;
    // With the row shut the top lies 1 below innerRect's bottom, so the bottom is moved down to it
    // below. The height is then 0, and drawing and clicks pass over the row.
    modRow = CRect(stepRow.left, stepRow.bottom + 1.0, stepRow.right, innerRect.bottom);
    if (modRow.bottom < modRow.top)
        modRow.bottom = modRow.top;
}

int32_t CEnvelopeSequencerView::stepAt(const CRect& row, double x) const
{
    const int32_t n = numSteps;
    // The distance from one step to the next, a gap of 2 included. A row 158 wide with 8 steps
    // gives cells of 18 and a distance of 20: an offset of 45 is step 2, while 39 falls into the
    // gap after step 1 and gives -1.
    const double w = (row.getWidth() - double(2 * n - 2)) / double(n) + 2.0;
    const double dx = x - row.left;
    // Must be caught before the cast, which cuts towards zero and would turn a point just left of
    // the row into step 0.
    if (dx < 0.0 || w <= 0.0)
        return -1;
    int32_t k = int32_t(dx / w);
    if (k >= n || dx >= w * double(k + 1) - 2.0)
        return -1;
    // The second slot of a tied pair belongs to the step before it: with step 2 tied, a hit on 3
    // returns 2.
    if (k > 0 && copy[k - 1].multi < 0)
        --k;
    return k;
}

CRect CEnvelopeSequencerView::modulationCell(int32_t step) const
{
    const int32_t n = numSteps;
    const double w2 = (modRow.getWidth() - double(2 * n - 2)) / double(n);
    const double left = modRow.left + double(step) * (w2 + 2.0);
    double right = left + w2;
    // Uses the same spacing as stepAt, so a tied cell takes in the gap and the next slot: a width
    // of 18 becomes 38.
    if (step >= 0 && step < kNumSteps && copy[step].multi < 0)
        right += w2 + 2.0;
    return CRect(left, modRow.top, right, modRow.bottom);
}

double CEnvelopeSequencerView::levelY(float level, const CRect& cell) const
{
    const double h = cell.getHeight();
    const double s = double(strength);
    // Level 0.5 lies at the strength line, 0 at the bottom and 1 at the top, with each half scaled
    // to its own room. In a cell 40 high with strength 0.25 a level of 0.5 is 10 above the bottom
    // and 0.75 is 25 (10 + 0.75 * 40 * 0.5).
    const double g = 2.0 * double(level) - 1.0;
    const double d = g >= 0.0 ? s * h + (1.0 - s) * h * g : s * h + g * s * h;
    return std::clamp(cell.bottom - d, cell.top, cell.bottom);
}

void CEnvelopeSequencerView::layoutHandles(const SeqStep& step, const CRect& cell, HandleLayout& out) const
{
    out.points[0] = CPoint(cell.left, levelY(step.strength[0], cell));
    out.points[1] = CPoint(cell.left + std::clamp(double(step.midTime), 0.1, 0.9) * cell.getWidth(),
                           levelY(step.strength[1], cell));
    out.points[2] = CPoint(cell.right, levelY(step.strength[2], cell));
    for (int32_t i = 0; i < 3; ++i) {
        const CPoint& p = out.points[i];
        CRect r(p.x - kHandleRadius, p.y - kHandleRadius, p.x + kHandleRadius, p.y + kHandleRadius);
        // The end points lie on the cell's edges, where half a handle would be cut off. The
        // rectangle moves inside while the point keeps its exact place for the curve.
        r.moveInside(cell);
        out.rects[i] = r;
    }
}

void CEnvelopeSequencerView::formatStepLabel(int32_t multi, int32_t mode, char* text, size_t capacity)
{
    // The clamp keeps a mode outside 0 to 8 from reading past the table. In mode 0 a multi of 3
    // gives 3x, 0 gives 0.5x and -1 gives 1e x.
    const StepLabels& labels = kStepLabels[std::clamp(mode, 0, 8)];
    if (multi >= 1)
        std::snprintf(text, capacity, labels.times, int(multi));
    else if (multi == 0)
        std::snprintf(text, capacity, "%s", labels.half);
    else
        std::snprintf(text, capacity, "%s", labels.tied);
}

// ---- drawing ----------------------------------------------------------------------------------

float CEnvelopeSequencerView::previewValue(int32_t step, double column, double slot, double span,
                                           const PreviewModes& modes) const
{
    // The phase shifts the preview to the left, so the last columns show the start of the
    // following step: with slot and span 20 and phase 0.25, column 16 gives 1.05, which is the
    // next step at 0.05.
    const double pos = (column + double(phase) * slot) / span;
    const int32_t whole = int32_t(std::floor(pos));
    // Adding numSteps keeps the remainder from being negative: step 0 moved by -1 among 8 steps
    // gives 7.
    const int32_t k = ((step + whole) % numSteps + numSteps) % numSteps;
    const int32_t multi = copy[k].multi < 0 ? 1 : copy[k].multi;
    return sequencer ? sequencer->previewShapeAt(pos - double(whole), multi, copy[k].mode, modes.playMode,
                                                 modes.sequencerOn)
                     : 0.0f;
}

// Takes the two settings from the published readouts while the host renders, else from the
// sequencer under the engine's lock. False means they could not be had this time. The sequencer
// must not be null, which updatePreviews tests before calling.
bool CEnvelopeSequencerView::readPreviewModes(PreviewModes& modes) const
{
    // Trying the engine's lock beside the render would make a block find it held.
    if (core && core->isHostRendering()) {
        EnvelopeSequencerDisplayValues published;
        if (!core->getDisplayReadouts().readEnvelopeSequencer(oscIndex, published))
            return false;
        modes = PreviewModes{published.playMode, published.sequencerOn};
        return true;
    }
    Core::Threads::Lock* engine = core ? core->getProcessingLock() : nullptr;
    // Tried and not waited for, so a draw does not stall while another thread holds the lock.
    if (engine && !Core::Threads::try_lock(*engine))
        return false;
    modes = PreviewModes{sequencer->envelopeMode, sequencer->sequencerOn};
    if (engine)
        Core::Threads::unlock(*engine);
    return true;
}

bool CEnvelopeSequencerView::updatePreviews(double slot)
{
    const int32_t n = numSteps;
    PreviewKey key{n, stepRow.getWidth(), phase, {}};
    for (int32_t i = 0; i < kNumSteps; ++i)
        key.steps[i] = copy[i];
    // The shape table is this thread's own (point edits render it here); the settings the
    // render writes come as it left them, and none to be had leaves the last previews.
    PreviewModes modes;
    // Old previews serve on only if they were made for the same steps, width and phase; otherwise
    // the row is drawn without shapes.
    if (!sequencer || !readPreviewModes(modes))
        return previewKey == key && !previews.empty();
    // Built again even when the key is unchanged, because the modes just read are not part of the
    // key.
    previews.clear();
    for (int32_t m = 0; m < n;) {
        const bool tied = copy[m].multi < 0 && m + 1 < n;
        const double span = tied ? 2.0 * slot : slot;
        // A tied pair has one entry, under its first step; drawStepRow skips the second step in
        // the same way and does not look its entry up.
        previewStart[m] = int32_t(previews.size());
        // One value for each column begun: a span of 20.4 gives 21 values.
        for (int32_t i = 0; double(i) < span; ++i)
            previews.push_back(previewValue(m, double(i), slot, span, modes));
        m += tied ? 2 : 1;
    }
    previewKey = key;
    return true;
}

void CEnvelopeSequencerView::drawStepRow(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    const int32_t n = numSteps;
    // The cells are 1 apart here, so n of them share the width less n - 1 gaps, and slot is a cell
    // with its gap.
    const float w = float(stepRow.getWidth() - double(n - 1)) / float(n);
    const double slot = double(w) + 1.0;
    const double bottom = stepRow.bottom;
    const double half = stepRow.getHeight() / 2.0;
    const CRect savedClip = context->getClipRectLocal();
    const bool havePreviews = updatePreviews(slot);
    for (int32_t m = 0; m < n;) {
        const bool tied = copy[m].multi < 0 && m + 1 < n;
        const double left = stepRow.left + double(m) * slot;
        const double span = tied ? 2.0 * slot : slot;
        const double x0 = left - 0.5;
        // The step's preview value at a column of its span; none outside it.
        const auto valueAt = [&](int32_t i, float& v) {
            if (!havePreviews || i < 0 || double(i) >= span)
                return false;
            const size_t at = size_t(previewStart[m]) + size_t(i);
            if (at >= previews.size())
                return false;
            v = previews[at];
            return true;
        };

        CRect clip = innerRect;
        // Cut to the clip already in force, so a partial redraw does not paint outside its area;
        // savedClip comes back before the frame is drawn.
        clip.bound(savedClip);
        context->setClipRect(clip);
        context->setLineWidth(0.5);
        context->setFrameColor(skin->kDisplayColor3);
        float v = 0.0f;
        for (int32_t i = 0; double(i) < span; ++i) {
            if (!valueAt(i, v))
                break;
            const double x = std::floor(x0 + double(i)) + 0.5;
            // A preview of -1 gives a line of no length, 0 one to half the row's height and 1 one
            // to its top.
            context->drawLine(x, bottom, x, bottom - (double(v) + 1.0) * half);
        }
        if (m == currentStep && stepFraction >= 0.0f) {
            context->setDrawMode(kAdditiveDrawMode);
            // A wider step gets a longer trail: a span of 50 in a width of 200 gives 3 lines,
            // whose alpha falls from 80 to 60 and 40.
            const int32_t c = int32_t(span * 6.0 / innerRect.getWidth() + 2.0);
            const double x1 = std::floor((double(stepFraction) - double(phase)) * span + x0);
            context->setLineWidth(1.5);
            for (int32_t i = 0; i < c; ++i) {
                const double x = x1 - double(i);
                // The trail runs to the left and can leave the step's columns; lines without a
                // preview are passed over.
                if (!valueAt(int32_t(std::floor(x - x0 + 0.5)), v))
                    continue;
                const uint8_t alpha = uint8_t((1.0 - double(i) / double(c + 1)) * kTrailAlpha);
                context->setFrameColor(CColor(0, 255, 255, alpha));
                context->drawLine(x + 0.5, bottom, x + 0.5, bottom - (double(v) + 1.0) * half);
            }
            // Set back before the frame and the label, which would otherwise be added to the
            // colours beneath.
            context->setDrawMode(kNormalDrawMode);
        }
        context->setClipRect(savedClip);

        CRect frameRect(left, stepRow.top, left + (tied ? 2.0 * double(w) + 1.0 : double(w)), stepRow.bottom);
        frameRect.bound(innerRect);
        frameRect = snappedRect(frameRect);
        // Steps 0, 4, 8 and so on take the other colour, which sets off groups of four.
        context->setFrameColor(m % 4 == 0 ? skin->kDisplayColor5 : skin->kDisplayColor3);
        context->setLineWidth(1.0);
        context->drawRect(frameRect, kDrawStroked);

        // The longest fixed label, 1e PP, needs 6 bytes with its terminator; snprintf would cut a
        // longer one off.
        char label[16];
        formatStepLabel(copy[m].multi, copy[m].mode, label, sizeof label);
        context->setFont(&kFontOswald, kLabelSize, 0);
        context->setFontColor(skin->kDisplayTextColor);
        context->drawString(label, frameRect, true, kCenterText);
        m += tied ? 2 : 1;
    }
}

void CEnvelopeSequencerView::drawModulationRow(CDrawContext* context)
{
    if (modRow.getHeight() <= 0.5 || !sequencer)
        return;
    CSkinFile* skin = getSkinFile();
    const CRect savedClip = context->getClipRectLocal();
    for (int32_t m = 0; m < numSteps;) {
        const bool tied = copy[m].multi < 0 && m + 1 < numSteps;
        CRect cell = modulationCell(m);
        cell.bottom -= 2.0;
        CRect clip = cell;
        clip.bound(savedClip);
        context->setClipRect(clip);
        context->setFillColor(skin->kDisplayColor1);
        context->setFrameColor(skin->kDisplayColor4);
        context->setLineWidth(1.0);
        context->drawRect(cell, kDrawFilledAndStroked);
        context->setFrameColor(skin->kDisplayColor3);
        // The same height at which levelY puts a level of 0.5, so the line marks the middle of the
        // handles' scale.
        const double strengthY = cell.bottom - cell.getHeight() * double(strength);
        context->drawLine(cell.left, strengthY, cell.right, strengthY);

        // Read from the record, as reloadSteps fills only multi and mode in the view's copy.
        const SeqStep& step = sequencer->steps[m];
        HandleLayout layout;
        layoutHandles(step, cell, layout);
        CPoint p[3];
        for (int32_t i = 0; i < 3; ++i)
            p[i] = CPoint(std::floor(layout.points[i].x) + 0.5, std::floor(layout.points[i].y) + 0.5);
        context->setFrameColor(skin->kDisplayTextColor);
        context->setLineWidth(2.0);
        // With the midpoint on, each half has its own bend; without it one curve joins the ends
        // and curve[1] goes unused.
        if (step.midEnabled) {
            drawBentCurve(context, p[0], p[1], double(step.curve[0] * kCurveBend));
            drawBentCurve(context, p[1], p[2], double(step.curve[1] * kCurveBend));
        } else {
            drawBentCurve(context, p[0], p[2], double(step.curve[0] * kCurveBend));
        }
        context->setFillColor(skin->kDisplayTextColor);
        for (int32_t i = 0; i < 3; ++i)
            if (i != 1 || step.midEnabled)
                context->drawRoundRect(layout.rects[i], 1.0f, kDrawFilled);
        context->setClipRect(savedClip);
        m += tied ? 2 : 1;
    }
}

void CEnvelopeSequencerView::draw(CDrawContext* context)
{
    const float alpha = context->getGlobalAlpha();
    // Multiplied into the alpha in force, so a faded context stays faded: 0.5 becomes 0.375. The
    // old value is put back at the end.
    if (!enabledFlag)
        context->setGlobalAlpha(alpha * kDisabledAlpha);
    drawStepRow(context);
    drawModulationRow(context);
    if (!enabledFlag) {
        context->setFillColor(CColor(0, 0, 0, 90));
        context->drawRect(getViewSize(), kDrawFilled);
    }
    context->setGlobalAlpha(alpha);
    setDirty(false);
}

// ---- mouse ------------------------------------------------------------------------------------

void CEnvelopeSequencerView::clearDrags()
{
    draggedStep = -1;
    curveSegment = -1;
    handleCell = -1;
    handle = -1;
    curveRecord = nullptr;
}

// Writes the copy even without a sequencer, so the label still changes. The step must lie within
// the array, which valueChanged tests, because the copy is written without a check of its own.
void CEnvelopeSequencerView::writeStepMode(int32_t step, int32_t mode)
{
    copy[step].mode = mode;
    if (SeqStep* r = record(step))
        storeField(r->mode, mode);
}

// Decides which menu, edit or drag a press starts. In the step row the right button opens the mode
// menu and the left drags the multiplier. In the modulation row the tests run in order: delete
// menu, double click for a midpoint, handle, curve, and the middle button to reset a curve. The
// order matters, since a press on a handle also lies on a segment.
CMouseEventResult CEnvelopeSequencerView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    handleCell = -1;
    handle = -1;
    curveRecord = nullptr;
    // Starts no curve drag by itself, because onMouseMoved also asks for curveRecord, just
    // cleared.
    curveSegment = 0;
    CFrame* frame = getFrame();

    if (stepRow.pointInside(where)) {
        const int32_t k = stepAt(stepRow, where.x);
        draggedStep = k;
        if (k >= 0 && (buttons & kRButton)) {
            // Remembered apart from draggedStep, which is cleared so that no drag runs under the
            // menu; valueChanged reads it once a mode is chosen.
            menuStep = k;
            draggedStep = -1;
            if (frame && stepModeMenu) {
                const CPoint at = frame->getCurrentMouseLocation();
                stepModeMenu->setViewSize(CRect(at.x, at.y, at.x, at.y), false);
                // The menu was built with the frame of construction time, for a copied view that
                // of the original, so the present one is set before opening.
                stepModeMenu->setFrame(frame);
                stepModeMenu->popupAt(at);
            }
            setDirty(true);
            return kMouseEventHandled;
        }
        if (k >= 0 && (buttons & kLButton)) {
            if (frame)
                frame->setCursor(3);
            // Maps the multi range of -1 to 16 onto 0 to 1 in 17ths: 3 starts at 4/17, and
            // onMouseMoved turns 4/17 back into 3.
            multiDragger.beginDrag(float(copy[k].multi + 1) / 17.0f, where, int32_t(buttons));
            return kMouseEventHandled;
        }
        draggedStep = -1;
    }

    if ((buttons & (kLButton | kMButton | kRButton)) && modRow.pointInside(where) && modRow.getHeight() > 0.5) {
        const int32_t k = stepAt(modRow, where.x);
        SeqStep* r = record(k);
        if (k >= 0 && r) {
            const CRect cell = modulationCell(k);
            HandleLayout layout;
            layoutHandles(*r, cell, layout);
            int32_t hit = -1;
            // Goes through the three handles without stopping, so where two overlap the later one
            // wins.
            for (int32_t i = 0; i < 3; ++i)
                if ((i != 1 || r->midEnabled) && layout.rects[i].pointInside(where))
                    hit = i;
            // A handle drag measures the pointer against the cell as it was at the press.
            dragCell = cell;

            if ((buttons & kRButton) && hit == 1) {
                // Kept for valueChanged, which learns from the menu only that DELETE was chosen,
                // not for which step.
                deleteRecord = r;
                if (frame && deleteMenu) {
                    CRect at = layout.rects[1];
                    CPoint topLeft(at.left, at.top);
                    if (getParentView())
                        getParentView()->localToFrame(topLeft);
                    at.moveTo(topLeft);
                    deleteMenu->setViewSize(at, false);
                    deleteMenu->setFrame(frame);
                    deleteMenu->popupAt(topLeft);
                }
                return kMouseEventHandled;
            }
            // A plain right press away from the midpoint ends here without effect.
            if (!(buttons & (kLButton | kMButton | kDoubleClick)))
                return kMouseEventHandled;
            if (int32_t(buttons) == kExactLeftDoubleClick) {
                if (!r->midEnabled) {
                    const double h = cell.getHeight() > 0.0 ? (where.y - cell.top) / cell.getHeight() : 0.0;
                    const double t = cell.getWidth() > 0.0 ? (where.x - cell.left) / cell.getWidth() : 0.5;
                    // A click a quarter of the way down stores a level of 0.75. The time is held
                    // to 0.1 to 0.9, the range in which layoutHandles places the point.
                    storeField(r->strength[1], float(1.0 - std::clamp(h, 0.0, 1.0)));
                    storeField(r->midTime, float(std::clamp(t, 0.1, 0.9)));
                    storeField(r->midEnabled, true);
                    setDirty(true);
                }
                return kMouseEventHandled;
            }
            if (hit >= 0) {
                handleCell = k;
                handle = hit;
                if (frame)
                    frame->setCursor(3);
                // Handled as a move at once, so with the left button the handle goes to the
                // pointer without waiting for the mouse to stir.
                return onMouseMoved(where, buttons);
            }
            const int32_t segment = r->midEnabled && where.x > layout.points[1].x ? 1 : 0;
            if (buttons & kLButton) {
                const CPoint& from = layout.points[segment];
                const CPoint& to = layout.points[r->midEnabled && segment == 0 ? 1 : 2];
                curveSegment = segment;
                // As y grows downwards, a falling segment gets 1 and a rising or level one gets
                // -1. The sign is fixed at the press, and onMouseMoved needs the same one to undo
                // the mapping.
                curveDirection = to.y > from.y ? 1.0f : -1.0f;
                curveRecord = r;
                // Brings the curve from -1 to 1 into the dragger's 0 to 1: a curve of 0.5 with
                // direction -1 starts at 0.25, and (0.25 * 2 - 1) * -1 gives 0.5 again.
                curveDragger.beginDrag((curveDirection * r->curve[segment] + 1.0f) * 0.5f, where, int32_t(buttons));
                return kMouseEventHandled;
            }
            if (buttons & kMButton) {
                storeField(r->curve[segment], 0.0f);
                setDirty(true);
                return kMouseEventHandled;
            }
        }
    }
    return kMouseEventHandled;
}

CMouseEventResult CEnvelopeSequencerView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CFrame* frame = getFrame();
    if (draggedStep >= 0 && draggedStep < numSteps) {
        if (frame)
            frame->setCursor(3);
        multiDragger.drag(where, int32_t(buttons));
        // The dragger quantises to whole 17ths; the tiny bias keeps k/17 from truncating to k - 1.
        int32_t multi = int32_t(std::floor(multiDragger.getValue() * 17.0f + 1e-3f)) - 1;
        multi = std::clamp(multi, -1, 16);
        if (multi != copy[draggedStep].multi) {
            // The last step has no neighbour to be tied to, so its drag stops at 0.
            if (multi < 0 && draggedStep == numSteps - 1)
                multi = 0;
            copy[draggedStep].multi = multi;
            // Reached only when the multiplier has changed, so moves within one value do not write
            // to the records.
            if (SeqStep* r = record(draggedStep)) {
                storeField(r->multi, multi);
                storeField(r->mode, copy[draggedStep].mode);
            }
        }
        setDirty(true);
    } else if (curveSegment >= 0 && curveRecord) {
        curveDragger.drag(where, int32_t(buttons));
        const float v = (curveDragger.getValue() * 2.0f - 1.0f) * curveDirection;
        storeField(curveRecord->curve[curveSegment], std::clamp(v, -1.0f, 1.0f));
        setDirty(true);
    } else if ((buttons & kLButton) && handleCell >= 0 && handle >= 0) {
        if (SeqStep* r = record(handleCell)) {
            // The range v may take depends on the strength. At 0.5 it is -1 to 1, and a pointer a
            // quarter of the way down gives h 0.75, v 0.5 and a stored level of 0.75.
            const double e = 0.5 - double(strength);
            const double f = 1.0 - std::fabs(e);
            const double lo = e - f, hi = e + f;
            const double height = dragCell.getHeight();
            const double h = 1.0 - std::clamp(height > 0.0 ? (where.y - dragCell.top) / height : 0.0, 0.0, 1.0);
            const double v = std::clamp(lo + h * (hi - lo), lo, hi);
            // Only the midpoint moves sideways; the end handles stay on the cell's edges and
            // change their level alone.
            if (handle == 1) {
                const double width = dragCell.getWidth();
                const double t = width > 0.0 ? (where.x - dragCell.left) / width : 0.5;
                storeField(r->midTime, float(std::clamp(t, 0.1, 0.9)));
                if (frame)
                    frame->setCursor(9);
            } else if (frame) {
                frame->setCursor(3);
            }
            storeField(r->strength[handle], float((1.0 + v) * 0.5));
            setDirty(true);
        }
    }
    return kMouseEventHandled;
}

CMouseEventResult CEnvelopeSequencerView::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (CFrame* frame = getFrame())
        frame->setCursor(0);
    // Drops curveRecord as well; the curve branch of onMouseMoved tests no button, so without this
    // it would go on bending after the release.
    clearDrags();
    return kMouseEventHandled;
}

void CEnvelopeSequencerView::valueChanged(CControl* control)
{
    auto* menu = dynamic_cast<COptionMenu*>(control);
    CMenuItem* item = menu ? menu->getCurrent() : nullptr;
    if (!item)
        return;
    if (control == stepModeMenu && menuStep >= 0 && menuStep < kNumSteps) {
        // The clamp keeps the stored mode within the rows of kStepLabels.
        writeStepMode(menuStep, std::clamp(item->getTag(), 0, 8));
        setDirty(true);
    } else if (control == deleteMenu && deleteRecord && item->getTag() == kDeleteTag) {
        // Clears the flag alone. The midpoint's time and level stay in the record, and a later
        // double click overwrites them before setting the flag again.
        storeField(deleteRecord->midEnabled, false);
        setDirty(true);
    }
}

}  // namespace Merra
