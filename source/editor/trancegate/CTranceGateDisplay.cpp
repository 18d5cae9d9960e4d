/*
 * Shows one gate's step pattern and lets the mouse edit it. steps_ is the working table for both
 * channels; layoutSteps turns it into the rectangles that hitTest and draw read, so it has to run
 * after a change to the steps, their count or the mode. Mouse handlers change steps_, lay it out
 * again and call writeBack, which copies the table into preview_ and the gate. Changes from
 * elsewhere arrive through updateFromParameter and notify. preview_ is a second engine that
 * drawCurve runs to plot the gain. A press opens an undo record that the release hands over.
 */
#include "source/editor/trancegate/CTranceGateDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CORE/Lock.h"
#include "framework/IPluginParameter.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CUndoHandler.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/engine/trancegate/TranceGateOptions.h"

namespace Merra {

namespace {

constexpr double kInsetX = 5.0;
constexpr double kInsetY = 10.0;
// Distance in steps_ between a left step and the right step of the same position: the fourth step
// is index 3 on the left and kRow + 3 on the right.
constexpr int32_t kRow = kTGMaxSteps;

float clamp01(double v) { return float(std::clamp(v, 0.0, 1.0)); }

CColor withAlpha(CColor colour, uint8_t alpha)
{
    colour.alpha = alpha;
    return colour;
}

CTranceGateModule* gateModuleOf(CQuorvel* core, int32_t index)
{
    CModuleDispatcher* dispatcher = core ? core->getDispatcher() : nullptr;
    return dispatcher ? dispatcher->getTranceGateModule(index) : nullptr;
}

CTranceGateEngine* gateEngineOf(CQuorvel* core, int32_t index)
{
    CTranceGateModule* gate = gateModuleOf(core, index);
    return gate ? &gate->getEngine() : nullptr;
}

double plainOf(Ostra::IPluginParameter* parameter)
{
    return parameter->fromNormalized(parameter->getNormalized());
}

// The margin lifts a value that conversion left just below a whole number: 2.99 gives 3, while
// 2.97 still gives 2.
int32_t integerOf(double plain) { return int32_t(plain + 0.02); }

// Columns in beats of three at the triplet-like speeds, of two at 7 and 23, else of four.
int32_t beatOf(int32_t speedIndex)
{
    if (speedIndex >= 8 && speedIndex <= 15)
        return 3;
    if (speedIndex == 7 || speedIndex == 23)
        return 2;
    return 4;
}

// Seven x, y pairs in fractions of the arrow's rectangle. The two shapes are mirror images: the
// tip is at x 1 in the first and at x 0 in the second.
constexpr double kArrowRight[14] = {0, 0.3, 0.5, 0.3, 0.5, 0, 1, 0.5, 0.5, 1, 0.5, 0.7, 0, 0.7};
constexpr double kArrowLeft[14] = {1, 0.3, 0.5, 0.3, 0.5, 0, 0, 0.5, 0.5, 1, 0.5, 0.7, 1, 0.7};

CRect grown(const CRect& r, double dx, double dy) { return CRect(r.left - dx, r.top - dy, r.right + dx, r.bottom + dy); }

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

CTranceGateDisplay::CTranceGateDisplay(const CRect& size, CFrame* frame, CQuorvel* core, int32_t gateIndex)
    : CView(size, frame), gateIndex_(gateIndex), core_(core)
{
    inner_ = CRect(size.left + kInsetX, size.top + kInsetY, size.right - kInsetX, size.bottom - kInsetY);
    for (int32_t i = 0; i < kSteps; ++i) {
        steps_[i].index = i;
        steps_[i].groupFirst = &steps_[i];
    }
    preview_.disableRestartRamp();
    gate_ = gateEngineOf(core, gateIndex);
    if (gate_) {
        preview_.setShuffle(gate_->shuffle);
        preview_.setContour(gate_->contour);
    }
    if (core)
        for (int32_t i = 0; i < 7; ++i)
            parameters_[i] = core->getModuleParameter(kParamKindTranceGate, gateIndex, kBoundParameters[i]);
    bindParameters();
    // Runs while constructed_ is false, so a gate already in stereo does not count as a switch to
    // stereo. Otherwise the left row, not read yet, would be copied over the gate's right channel.
    for (int32_t i = 0; i < 7; ++i)
        if (parameters_[i])
            applyParameter(kBoundParameters[i], parameters_[i]);
    if (CSkinFile* skin = getSkinFile()) {
        tickBackground_ = skin->getColor("center.stepsq.display.tick.bg_color");
        tickHigh_ = skin->getColor("center.stepsq.display.tick.hi_color");
        tickLow_ = skin->getColor("center.stepsq.display.tick.lo_color");
        arrowColour_ = skin->getColor("center.stepsq.display.arrow.normal_color");
        contourColour_ = skin->getColor("center.stepsq.display.contour_color");
    }
    // After the parameters, so that where both supply a value the gate's own one stands, and
    // before the first layout, which needs the steps.
    readFromEngine();
    constructed_ = true;
    layoutSteps();
    redraw();
}

CTranceGateDisplay::CTranceGateDisplay(const CTranceGateDisplay& other)
    : CView(other),
      gateIndex_(other.gateIndex_),
      core_(other.core_),
      gate_(other.gate_),
      preview_(other.preview_),
      inner_(other.inner_),
      stepCount_(other.stepCount_),
      mode_(other.mode_),
      previousMode_(other.previousMode_),
      speedIndex_(other.speedIndex_),
      enabled_(other.enabled_),
      constructed_(other.constructed_),
      shuffle_(other.shuffle_),
      gateLength_(other.gateLength_),
      decay_(other.decay_),
      contour_(other.contour_),
      tickBackground_(other.tickBackground_),
      tickHigh_(other.tickHigh_),
      tickLow_(other.tickLow_),
      arrowColour_(other.arrowColour_),
      contourColour_(other.contourColour_)
{
    // Step data alone is copied, because next and groupFirst point into the array of the object
    // that owns them; layoutSteps rebuilds them here. Drag, hover and undo state are left out, so
    // an open undo record keeps a single owner.
    for (int32_t i = 0; i < kSteps; ++i) {
        steps_[i].step = other.steps_[i].step;
        steps_[i].index = i;
        steps_[i].groupFirst = &steps_[i];
    }
    std::copy(std::begin(other.parameters_), std::end(other.parameters_), parameters_);
    bindParameters();
    layoutSteps();
}

CTranceGateDisplay::~CTranceGateDisplay()
{
    unbindParameters();
    if (capture_)
        CUndoHandler::freeTranceGateRecord(capture_);
}

bool CTranceGateDisplay::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CTranceGateDisplay") == 0 || CView::isTypeOf(className));
}

void CTranceGateDisplay::bindParameters()
{
    // Without an editor nothing is registered and bound_ stays false, so a later call can still do
    // it. The flag also keeps a second call from registering twice.
    CMerrabelEditor* editor = getEditor();
    if (!editor || bound_)
        return;
    for (Ostra::IPluginParameter* parameter : parameters_)
        if (parameter)
            editor->registerView(this, parameter);
    bound_ = true;
}

void CTranceGateDisplay::unbindParameters()
{
    CMerrabelEditor* editor = getEditor();
    if (!editor || !bound_)
        return;
    for (Ostra::IPluginParameter* parameter : parameters_)
        if (parameter)
            editor->unregisterView(this, parameter);
    bound_ = false;
}

bool CTranceGateDisplay::removed(CView* parent)
{
    // Before the base class detaches the view: if getEditor answered null, unbindParameters would
    // return with the registrations still in place.
    unbindParameters();
    return CView::removed(parent);
}

// ---- Parameters and the gate's settings --------------------------------------------------------

void CTranceGateDisplay::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    for (int32_t i = 0; i < 7; ++i)
        if (parameter && parameter == parameters_[i]) {
            applyParameter(kBoundParameters[i], parameter);
            layoutSteps();
            redraw();
            return;
        }
}

void CTranceGateDisplay::applyParameter(int32_t index, Ostra::IPluginParameter* parameter)
{
    const double plain = plainOf(parameter);
    switch (index) {
    case CTranceGateModule::kEnabled: enabled_ = parameter->getNormalized() > 0.5; break;
    case CTranceGateModule::kSpeed:
        speedIndex_ = integerOf(plain);
        preview_.setSpeedIndex(speedIndex_);
        break;
    case CTranceGateModule::kMode: {
        const int32_t mode = integerOf(plain);
        // A repeated value of 1 is no switch and leaves an edited right channel alone.
        const bool toStereo = constructed_ && mode == 1 && mode_ != 1;
        previousMode_ = mode_;
        mode_ = mode;
        // The right channel starts as a copy of the left one.
        if (toStereo) {
            for (int32_t i = 0; i < kRow; ++i)
                steps_[kRow + i].step = steps_[i].step;
            // Layout comes first because it drops links into silent steps and fills in the tie
            // levels, which writeBack then sends along.
            layoutSteps();
            writeBack();
        }
        break;
    }
    // At least 1, because the layout and the curve divide by the count.
    case CTranceGateModule::kLength: stepCount_ = std::clamp(integerOf(plain), 1, kTGMaxSteps); break;
    case CTranceGateModule::kContour:
        contour_ = float(plain);
        preview_.setContour(contour_);
        break;
    case CTranceGateModule::kGate:
        // The setting 0..1 becomes a bar length factor 0.5..1: 0.4 gives 0.7, and layoutRow then
        // takes 0.15 of a step width off the bar's end. preview_ gets the unscaled value.
        gateLength_ = float(0.5 + 0.5 * plain);
        preview_.setGate(float(plain));
        break;
    case CTranceGateModule::kDecay:
        decay_ = float(plain);
        preview_.decay = decay_;
        break;
    default: break;
    }
}

void CTranceGateDisplay::readFromEngine()
{
    if (!gate_)
        return;
    enabled_ = gate_->enabled;
    stepCount_ = std::clamp(gate_->stepCount, 1, kTGMaxSteps);
    // With the mode taken over here, a later stereo value from the parameter finds mode_ at 1
    // already and does not replace the loaded right channel with the left.
    mode_ = previousMode_ = gate_->channelMode;
    speedIndex_ = gate_->speedIndex;
    shuffle_ = 0.5f * gate_->shuffle;
    gateLength_ = 0.5f + 0.5f * gate_->gate;
    decay_ = gate_->decay;
    contour_ = gate_->contour;
    preview_.setGate(gate_->gate);
    preview_.setSpeedIndex(speedIndex_);
    preview_.setShuffle(gate_->shuffle);
    preview_.setContour(contour_);
    preview_.decay = decay_;
    for (int32_t i = 0; i < kSteps; ++i) {
        const TranceGateStep& source = i < kRow ? gate_->stepsLeft[i] : gate_->stepsRight[i - kRow];
        steps_[i].step = loadTranceGateStep(source);
        TranceGateStep& copy = i < kRow ? preview_.stepsLeft[i] : preview_.stepsRight[i - kRow];
        copy = steps_[i].step;
    }
}

CMessageResult CTranceGateDisplay::notify(CBaseObject* sender, const char* message)
{
    if (message != Notify::TGPatternChanged && message != Notify::PresetChanged)
        return CView::notify(sender, message);
    if (gate_) {
        readFromEngine();
        layoutSteps();
        redraw();
    }
    // Every gate's display and the tab's other views follow the same message.
    return kMessageUnknown;
}

void CTranceGateDisplay::writeBack()
{
    // Sends the whole table, not just the changed step. preview_ is brought up to date first, so
    // the curve follows an edit even when there is no gate.
    for (int32_t i = 0; i < kSteps; ++i) {
        TranceGateStep& copy = i < kRow ? preview_.stepsLeft[i] : preview_.stepsRight[i - kRow];
        copy = steps_[i].step;
    }
    preview_.channelMode = mode_;
    syncTranceGatePattern(preview_);
    if (!gate_)
        return;
    // gateModuleOf gives null without a core, so a module found here means core_ can be used
    // unchecked.
    CTranceGateModule* gate = gateModuleOf(core_, gateIndex_);
    // While the host renders, a drag's every step would hold the engine a block may want: the
    // table goes whole to the gate's next block instead.
    if (gate && core_->isHostRendering()) {
        TranceGatePattern pattern;
        for (int32_t i = 0; i < kSteps; ++i)
            (i < kRow ? pattern.left[i] : pattern.right[i - kRow]) = steps_[i].step;
        gate->postPattern(pattern);
        return;
    }
    // Under the processing lock for the copy only: a render then sees all of an edit or none.
    // A table posted before goes in first, so that it never lands over this one later.
    Core::Threads::ScopedLock guard(core_ ? core_->getProcessingLock() : nullptr);
    if (gate)
        gate->takePostedPattern();
    for (int32_t i = 0; i < kSteps; ++i)
        storeTranceGateStep(i < kRow ? gate_->stepsLeft[i] : gate_->stepsRight[i - kRow], steps_[i].step);
    syncTranceGatePattern(*gate_);
}

// ---- Layout ------------------------------------------------------------------------------------

void CTranceGateDisplay::layoutSteps()
{
    // One pixel separates neighbouring steps: 16 steps in 335 px are 20 px wide at a pitch of 21.
    const double width = inner_.getWidth();
    stepWidth_ = float((width - (stepCount_ - 1)) / stepCount_);
    stepPitch_ = stepWidth_ + 1.0f;
    rowHeight_ = float(mode_ == 1 ? 0.5 * inner_.getHeight() - 2.0 : inner_.getHeight());
    for (int32_t i = 0; i < kSteps; ++i) {
        TranceGateDisplayStep& s = steps_[i];
        const int32_t position = i % kRow;
        // Null on the last step shown and beyond, so a link cannot run past the pattern's end or
        // from the left row into the right.
        s.next = position + 1 < stepCount_ ? &steps_[i + 1] : nullptr;
        s.arrow = CRect();
        s.column = s.bar = s.handle = CRect();
        s.head = s.hasArrow = false;
        s.groupFirst = &s;
        // A link into a silent step is dropped. The last step has no next and keeps its link,
        // which can therefore work again when the pattern is made longer.
        if (s.step.tie && s.next && !s.next->step.on)
            s.step.tie = 0;
    }
    if (mode_ == 1) {
        const double h = (inner_.getHeight() - 1.0) / 2.0;
        layoutRow(0, inner_.top, inner_.top + h);
        layoutRow(1, inner_.top + h + 1.0, inner_.top + 2.0 * h + 1.0);
    } else {
        layoutRow(0, inner_.top, inner_.bottom);
    }
}

void CTranceGateDisplay::layoutRow(int32_t row, double top, double bottom)
{
    // Walks the row from left to right and joins each run of linked, sounding steps into one bar
    // owned by the run's first step, its head. A silent step gets only a column.
    const int32_t base = row * kRow;
    const double w = stepWidth_;
    const bool arrowsAbove = mode_ == 1 && row == 0;
    auto arrowOf = [&](const CRect& column) {
        return arrowsAbove ? CRect(column.right - 11, inner_.top - 10, column.right - 1, inner_.top - 2)
                           : CRect(column.right - 11, inner_.bottom + 2, column.right - 1, inner_.bottom + 10);
    };
    double x = inner_.left;
    int32_t i = 0;
    while (i < stepCount_) {
        TranceGateDisplayStep& first = steps_[base + i];
        first.column = CRect(x, top, x + w, bottom);
        if (!first.step.on) {
            x += stepPitch_;
            ++i;
            continue;
        }
        double left = x;
        // A swing step's bar starts later, unless the step before is linked into it: at shuffle_
        // 0.5 and a width of 20 px by 3.75 px. The first step is not moved.
        if (tgIsSwingStep(i, speedIndex_) && i > 0) {
            const TranceGateStep& before = steps_[base + i - 1].step;
            if (!before.on || !before.tie)
                left += shuffle_ * w * 0.375;
        }
        double right = x + w;
        first.arrow = arrowOf(first.column);
        TranceGateDisplayStep* current = &first;
        // i and x move on with each joined step, so the outer loop resumes after the run. Three
        // linked steps of 20 px at a pitch of 21 make a bar 62 px long before the gate shortens
        // its end. The first step's level is stored in the others as their tie level.
        while (current->step.tie && current->next && current->next->step.on) {
            TranceGateDisplayStep* joined = current->next;
            joined->groupFirst = &first;
            joined->step.tieLevel = first.step.level;
            right += stepPitch_;
            x += stepPitch_;
            ++i;
            joined->column = CRect(x, top, x + w, bottom);
            joined->arrow = arrowOf(joined->column);
            current = joined;
        }
        first.head = true;
        right -= (1.0 - gateLength_) * w * 0.5;
        // Two pixels remain at level 0, so the bar does not vanish. In a row 102 px high, level
        // 0.5 starts the bar 50 px down.
        const double barTop = top + (bottom - 2.0 - top) * (1.0 - first.step.level);
        first.bar = CRect(left, barTop, right, bottom);
        first.handle = CRect(left, barTop - 1.0, right, barTop + 3.0);
        // The head's column now covers the whole run, so that hitTest and the level drags treat
        // the run as one step. draw works out the single columns itself.
        first.column = CRect(left, top, right, bottom);
        x += stepPitch_;
        ++i;
    }
    // An arrow stands between two sounding neighbours whether they are linked or not, since a
    // click on it switches the link either way. Elsewhere its rectangle is emptied.
    for (int32_t k = 0; k < stepCount_; ++k) {
        TranceGateDisplayStep& s = steps_[base + k];
        s.hasArrow = s.step.on && s.next && s.next->step.on;
        if (!s.hasArrow)
            s.arrow = CRect();
    }
}

int32_t CTranceGateDisplay::rowOf(double y) const
{
    return mode_ == 1 && y > inner_.top + 0.5 * inner_.getHeight() ? 1 : 0;
}

int32_t CTranceGateDisplay::stepAt(double x, int32_t row) const
{
    // Left of the steps gives -1, right of them the last step, so a drag past the right edge keeps
    // acting on the end of the pattern. hitTest is stricter and gives kNone there.
    const int32_t column = int32_t(std::floor((x - inner_.left) / stepPitch_));
    if (column < 0)
        return -1;
    return row * kRow + std::min(column, stepCount_ - 1);
}

// ---- Hit test ----------------------------------------------------------------------------------

int32_t CTranceGateDisplay::hitTest(const CPoint& where, const CButtonState& buttons,
                                    TranceGateDisplayStep*& target)
{
    // Decides what a press at this point would do and to which step; target stays null exactly
    // when the result is kNone. The order of the tests matters: a silent step or Alt first, then a
    // run's handle and column, then the arrows, and last the plain action of the step.
    target = nullptr;
    const double offset = (where.x - inner_.left) / stepPitch_;
    if (offset < 0)
        return kNone;
    const int32_t position = int32_t(offset);
    if (position >= stepCount_)
        return kNone;
    const int32_t column = position + rowOf(where.y) * kRow;
    if (column > kSteps - 1)
        return kNone;
    TranceGateDisplayStep& step = steps_[column];
    const bool right = (buttons & kRButton) != 0;
    const bool alt = (buttons & kAlt) != 0;
    auto plainHit = [&]() {
        if (!inner_.pointInside(where))
            return int32_t(kNone);
        target = &step;
        return int32_t(right ? kToggle : alt ? kRamp : kSetLevel);
    };
    if (!step.step.on || alt)
        return plainHit();
    if (!right) {
        TranceGateDisplayStep* first = step.groupFirst;
        // A later member of a run has no bar of its own, so handle and level hits go to the run's
        // first step. The handle needs no test in x, because the point already lies in the run.
        if (first && first != &step) {
            if (where.y >= first->handle.top - 2 && where.y < first->handle.bottom + 2) {
                target = first;
                return kDragHandle;
            }
            if (first->column.pointInside(where)) {
                target = first;
                return kSetLevel;
            }
        } else if (step.head && grown(step.handle, 0, 2).pointInside(where)) {
            target = &step;
            return kDragHandle;
        }
    }
    // The arrows of all shown steps are searched, not just this step's: widened by 4 px, an arrow
    // reaches 3 px past its column and so into the next one.
    for (int32_t i = 0; i < kSteps; ++i) {
        TranceGateDisplayStep& s = steps_[i];
        if (i % kRow >= stepCount_ || !s.hasArrow)
            continue;
        if (grown(s.arrow, 4, 4).pointInside(where)) {
            target = &s;
            return kToggleLink;
        }
    }
    return plainHit();
}

// ---- Mouse -------------------------------------------------------------------------------------

CMouseEventResult CTranceGateDisplay::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    dragTarget_ = nullptr;
    dragMode_ = kNone;
    TranceGateDisplayStep* target = nullptr;
    const int32_t mode = hitTest(where, buttons, target);
    if (!target)
        return kMouseEventNotHandled;
    CUndoHandler* undo = core_ ? core_->getUndoHandler() : nullptr;
    // A record left from a press without a release is dropped. The new one is begun before the
    // first step changes.
    if (capture_)
        CUndoHandler::freeTranceGateRecord(capture_);
    capture_ = undo ? undo->beginTranceGateEdit(gateIndex_) : nullptr;
    dragMode_ = mode;
    lastPoint_ = where;
    switch (mode) {
    case kToggle:
        target->step.on = !target->step.on;
        // The new state is kept as paintState_, and the drag gives it to the steps it passes:
        // switching one step off and dragging on switches the others off too, whatever they were.
        paintState_ = target->step.on ? 1 : 0;
        dragTarget_ = target;
        break;
    case kToggleLink:
        target->step.tie = target->step.tie ? 0 : 1;
        paintState_ = target->step.tie;
        dragTarget_ = target;
        break;
    default:
        std::copy(std::begin(steps_), std::end(steps_), backup_);
        dragTarget_ = target;
        startLevel_ = target->step.level;
        dragStart_ = lastPoint_ = rampEnd_ = where;
        if (mode == kSetLevel) {
            const CRect& c = target->column;
            target->step.on = true;
            // The level jumps to the pointer: in a column from y 20 to 120 a press at 45 gives
            // 0.75. startLevel_ takes the new value so that the drag goes on from there.
            target->step.level = clamp01(1.0 - (where.y - c.top) / (c.bottom - c.top));
            startLevel_ = target->step.level;
        }
        break;
    }
    layoutSteps();
    if (mode != kDragHandle && mode != kRamp)
        writeBack();
    redraw();
    // lastPoint_ already equals this point, so no drag step runs; the call just sets the cursor.
    onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

void CTranceGateDisplay::paint(TranceGateDisplayStep& step, const CPoint& where)
{
    if (dragMode_ == kToggle)
        step.step.on = paintState_ != 0;
    else if (step.hasArrow && grown(step.arrow, 4, 4).pointInside(where))
        step.step.tie = paintState_;
}

CMouseEventResult CTranceGateDisplay::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (dragMode_ == kNone) {
        TranceGateDisplayStep* target = nullptr;
        const int32_t mode = hitTest(where, buttons & ~kAnyButton, target);
        if (mode != hoverMode_ || target != hoverTarget_)
            redraw();
        hoverMode_ = target ? mode : kNone;
        hoverTarget_ = target;
        showHint(target, hoverMode_, target ? target->step.level : 0.0f);
    } else if (where.x != lastPoint_.x || where.y != lastPoint_.y) {
        if (dragMode_ == kToggle || dragMode_ == kToggleLink) {
            const CPoint clamped(std::clamp(where.x, inner_.left, inner_.right - 1),
                                 std::clamp(where.y, inner_.top, inner_.bottom - 1));
            // Links keep to the row they were started in, since their arrows lie outside the
            // steps. Switching on and off looks at the row under the pointer, and the range below
            // is painted only if that is the pressed step's row.
            const int32_t row = dragMode_ == kToggleLink && dragTarget_ ? dragTarget_->index / kRow : rowOf(clamped.y);
            const int32_t index = stepAt(clamped.x, row);
            TranceGateDisplayStep* under = index >= 0 ? &steps_[index] : nullptr;
            if (under && under != dragTarget_) {
                if (!dragTarget_) {
                    dragTarget_ = under;
                    paint(*under, where);
                } else if (dragTarget_->index / kRow == under->index / kRow &&
                           (dragMode_ == kToggleLink || rowOf(where.y) == row)) {
                    // The range starts at the pressed step, as dragTarget_ stays put here, so a
                    // fast move leaves no gaps. From step 2 to 9 and back to 5, steps 6 to 9 keep
                    // the painted state.
                    const int32_t from = std::min(dragTarget_->index, under->index);
                    const int32_t to = std::max(dragTarget_->index, under->index);
                    for (int32_t i = from; i <= to; ++i)
                        if (dragMode_ == kToggle)
                            steps_[i].step.on = paintState_ != 0;
                        else if (steps_[i].hasArrow)
                            steps_[i].step.tie = paintState_;
                }
                layoutSteps();
                writeBack();
                redraw();
            }
        } else if (dragMode_ == kSetLevel || dragMode_ == kDragHandle) {
            dragLevel(where, buttons);
        } else if (dragMode_ == kRamp) {
            dragRamp(where);
        }
        lastPoint_ = where;
    }
    const bool resize = hoverMode_ == kDragHandle || dragMode_ == kDragHandle || (dragMode_ == kSetLevel && dragTarget_);
    setCursor(resize ? 3 : 0);
    return kMouseEventHandled;
}

void CTranceGateDisplay::dragLevel(const CPoint& where, const CButtonState& buttons)
{
    if (!dragTarget_)
        return;
    CPoint at = where;
    if (dragMode_ == kSetLevel) {
        const CRect& c = dragTarget_->column;
        at.y = std::clamp(at.y, c.top, c.bottom);
        TranceGateDisplayStep* other = nullptr;
        hitTest(at, buttons, other);
        if (other && other != dragTarget_ && other->index / kRow == dragTarget_->index / kRow) {
            const CRect& oc = other->column;
            other->step.level = clamp01(1.0 - (at.y - oc.top) / (oc.bottom - oc.top));
            const int32_t a = dragTarget_->index, b = other->index;
            const float la = dragTarget_->step.level, lb = other->step.level;
            // Steps between the old and the new target get levels on a straight line: from step 2
            // at 0.2 to step 5 at 0.8, steps 3 and 4 get 0.4 and 0.6. b differs from a here, so
            // the division holds.
            const int32_t from = std::min(a, b), to = std::max(a, b);
            for (int32_t i = from; i <= to; ++i) {
                steps_[i].step.on = true;
                steps_[i].step.level = la + (lb - la) * float(i - a) / float(b - a);
            }
            dragTarget_ = other;
            dragStart_ = at;
            startLevel_ = other->step.level;
        }
    }
    // Relative to the start of the drag, so grabbing a handle off its centre does not make the bar
    // jump: 25 px up in a row of 100 takes 0.5 to 0.75.
    dragTarget_->step.level = clamp01(startLevel_ + (dragStart_.y - at.y) / rowHeight_);
    showHint(dragTarget_, kSetLevel, dragTarget_->step.level);
    layoutSteps();
    writeBack();
    redraw();
}

void CTranceGateDisplay::dragRamp(const CPoint& where)
{
    if (!dragTarget_)
        return;
    const int32_t row = dragTarget_->index / kRow;
    const double top = dragTarget_->column.top, bottom = dragTarget_->column.bottom;
    const CPoint p(std::clamp(where.x, inner_.left, inner_.right - 1), std::clamp(where.y, top, bottom));
    rampEnd_ = p;
    const int32_t index = stepAt(p.x, row);
    // Over the pressed step itself there is no span to spread levels over, and the division below
    // would be by zero; just the line is redrawn.
    if (index < 0 || index == dragTarget_->index) {
        redraw();
        return;
    }
    // Starts again from the pattern at the press, so steps the ramp no longer covers get their old
    // state back.
    std::copy(std::begin(backup_), std::end(backup_), steps_);
    const double height = bottom - top;
    const float from = clamp01(1.0 - (dragStart_.y - top) / height);
    const float to = clamp01(1.0 - (p.y - top) / height);
    const int32_t a = dragTarget_->index;
    const int32_t low = std::min(a, index), high = std::max(a, index);
    for (int32_t i = low; i <= high; ++i) {
        steps_[i].step.on = true;
        // Linked steps would share the first one's level and flatten the ramp.
        steps_[i].step.tie = 0;
        // Both differences change sign together, so the ramp works to the left as well: pressed on
        // step 8 at level 1 and dragged to step 4 at 0, step 6 gets 0.5.
        steps_[i].step.level = from + (to - from) * float(i - a) / float(index - a);
    }
    layoutSteps();
    writeBack();
    redraw();
}

CMouseEventResult CTranceGateDisplay::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    dragTarget_ = hoverTarget_ = nullptr;
    dragMode_ = hoverMode_ = kNone;
    setCursor(0);
    redraw();
    if (capture_) {
        // The record passes to the undo handler, or is freed if there is none. capture_ is cleared
        // first, so the destructor or the next press cannot free it again.
        TranceGateUndoRecord* record = capture_;
        capture_ = nullptr;
        if (CUndoHandler* undo = core_ ? core_->getUndoHandler() : nullptr)
            undo->endTranceGateEdit(gateIndex_, record);
        else
            CUndoHandler::freeTranceGateRecord(record);
    }
    return kMouseEventHandled;
}

CMouseEventResult CTranceGateDisplay::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (dragMode_ == kNone) {
        hoverTarget_ = nullptr;
        hoverMode_ = kNone;
        redraw();
    }
    return kMouseEventHandled;
}

void CTranceGateDisplay::showHint(const TranceGateDisplayStep* step, int32_t mode, float level)
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    if (step && step->step.on && (mode == kSetLevel || mode == kDragHandle)) {
        char percent[32];
        formatPercentValue(percent, level);
        char text[48];
        std::snprintf(text, sizeof text, "Level: %s", percent);
        frame->setHintText(text);
    } else if (step && mode == kToggleLink) {
        frame->setHintText(step->step.tie ? "Link: Enabled" : "Link: Disabled");
    } else {
        frame->setHintText("");
    }
}

void CTranceGateDisplay::setCursor(int32_t kind)
{
    if (CFrame* frame = getFrame())
        frame->setCursor(kind);
}

void CTranceGateDisplay::redraw() { setDirty(true); }

// ---- Drawing -----------------------------------------------------------------------------------

void CTranceGateDisplay::draw(CDrawContext* context)
{
    // Paints in layers: column backgrounds, bars and arrows, the cover over steps beyond the
    // gate's own count, the gain curve, then the ramp line. The play state is asked for only while
    // the gate is on, the view visible and a voice active; otherwise no step is highlighted.
    const bool visible = isVisibleInHierarchy();
    running_ = false;
    currentStep_ = -1;
    phase_ = -1.0f;
    bool sounding = false;
    if (enabled_ && visible && gate_ && core_ && core_->getActiveVoiceCount() > 0) {
        sounding = true;
        gate_->getPlayState(running_, currentStep_, phase_);
    }
    if (!enabled_)
        context->setGlobalAlpha(0.3f);
    const int32_t beat = beatOf(speedIndex_);
    const int32_t rows = mode_ == 1 ? 2 : 1;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t i = 0; i < stepCount_; ++i) {
            TranceGateDisplayStep& s = steps_[row * kRow + i];
            // A linked run takes the shade of its first step: in beats of 4, a run from position 3
            // to 5 stays pale at position 4 too.
            const int32_t position = s.step.on && s.groupFirst ? s.groupFirst->index % kRow : i;
            const double left = inner_.left + i * double(stepPitch_);
            const CRect column(left, s.column.top, left + stepWidth_, s.column.bottom);
            context->setFillColor(withAlpha(tickBackground_, position % beat == 0 ? 30 : 10));
            context->drawRect(column, kDrawFilled);
            if (s.head && s.step.on) {
                context->setFillColor(withAlpha(tickBackground_, 10));
                context->drawRect(s.bar, kDrawFilled);
            }
            if (running_ && i == currentStep_) {
                context->setFillColor(CColor(255, 255, 255, 40));
                context->drawRect(column, kDrawFilled);
            }
        }
    }
    // In a pass of its own, because a long bar would otherwise be painted over by the backgrounds
    // of the columns after its head.
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t i = 0; i < stepCount_; ++i) {
            TranceGateDisplayStep& s = steps_[row * kRow + i];
            if (s.head || s.hasArrow)
                drawStep(context, s);
        }
    if (gate_ && gate_->stepCount < stepCount_) {
        const double cover = double(stepCount_ - std::max(gate_->stepCount, 0)) * stepPitch_;
        context->setFillColor(CColor(0, 0, 0, 80));
        context->drawRect(CRect(std::max(inner_.left, inner_.right - cover), inner_.top, inner_.right, inner_.bottom),
                          kDrawFilled);
    }
    drawCurve(context);
    if (dragMode_ == kRamp && dragTarget_) {
        CSkinFile* skin = getSkinFile();
        context->setFrameColor(skin ? skin->kDisplayTextColor : CColor(255, 255, 255, 255));
        context->setLineWidth(2);
        context->drawLine(dragStart_.x, dragStart_.y, rampEnd_.x, rampEnd_.y);
    }
    if (!enabled_)
        context->setGlobalAlpha(1.0f);
    setDirty(false);
    // While voices sound the playing step moves; one more paint clears its highlight after.
    if (sounding || drawnRunning_)
        setDirty(true);
    drawnRunning_ = sounding;
}

void CTranceGateDisplay::drawStep(CDrawContext* context, TranceGateDisplayStep& s)
{
    CSkinFile* skin = getSkinFile();
    const CColor text = skin ? skin->kDisplayTextColor : CColor(255, 255, 255, 255);
    if (s.head) {
        const uint8_t alpha = (s.index % kRow) % 4 == 0 ? 200 : 120;
        context->fillRectLinearGradient(CRect(s.bar.left, s.column.top, s.bar.left, s.column.top + viewSize_.getHeight()),
                                        withAlpha(tickHigh_, alpha), withAlpha(tickLow_, alpha), 0.0);
        context->setFrameColor(CColor(1, 1, 1, alpha));
        context->setLineWidth(1.4);
        context->drawRoundRect(s.bar, 2, kDrawFilledAndStroked);
        const bool handleShown = (&s == hoverTarget_ && hoverMode_ == kDragHandle) ||
                                 (dragMode_ == kSetLevel && &s == dragTarget_) ||
                                 (dragMode_ == kDragHandle && &s == dragTarget_);
        if (handleShown) {
            context->setFillColor(text);
            context->drawRoundRect(s.handle, 2, kDrawFilled);
            const double y = std::floor(0.5 * (s.handle.top + s.handle.bottom)) + 0.5;
            context->setFrameColor(text);
            context->setLineWidth(0.2);
            context->drawLine(inner_.left + 1, y, inner_.right - 1, y);
        }
    }
    if (s.hasArrow) {
        const bool linked = s.step.tie != 0;
        const bool hovered = &s == hoverTarget_ && hoverMode_ == kToggleLink;
        CColor colour = arrowColour_;
        // The colour announces the click: red will cut the link, green will make it.
        if (hovered)
            colour = linked ? CColor(255, 0, 0, 255) : CColor(0, 255, 0, 255);
        context->setFillColor(colour);
        context->setFrameColor(colour);
        context->setLineWidth(1);
        const CDrawStyle style = linked || hovered ? kDrawFilledAndStroked : kDrawStroked;
        context->drawPolygonInRect(linked ? kArrowLeft : kArrowRight, 7, true, s.arrow, style, false);
    }
}

void CTranceGateDisplay::drawCurve(CDrawContext* context)
{
    // Runs preview_ through the pattern one frame at a time and plots its output as gain. With no
    // decay and a contour of 1 no curve is drawn.
    curveCount_ = 0;
    if (decay_ == 0.0f && contour_ == 1.0f)
        return;
    const double width = inner_.getWidth();
    if (width <= 0.0)
        return;
    preview_.stepCount = stepCount_;
    preview_.resetPlayback();
    preview_.channelMode = mode_;
    preview_.setEnabled(true);
    preview_.restartAtStep(0, false);
    // One pass over all steps takes 500 rendered frames.
    preview_.setSampleRate(float(width));
    // Measured at a rate equal to the width, so the second rate follows by proportion: at 400 px
    // and 16 steps of 50 frames a pass takes 800 frames; 400 · 500 / 800 gives a rate of 250 and a
    // pass of 500.
    const double duration = preview_.getStepDuration();
    preview_.setSampleRate(float(width * 500.0 / (stepCount_ * duration)));
    const double top = inner_.top;
    const double row = rowHeight_;
    const double perStep = width / stepCount_;
    bool left0 = false;
    for (int32_t f = 0; f < kCurveFrames && curveCount_ < kCurvePoints; ++f) {
        float gain[2] = {0.0f, 0.0f};
        float* out[2] = {&gain[0], &gain[1]};
        preview_.render(out, 1);
        bool active = false;
        int32_t step = 0;
        float phase = 0.0f;
        preview_.getPlayState(active, step, phase);
        // Step 0 after another step means the pattern has wrapped, so the pass is complete. A
        // one-step pattern stays on step 0 and ends by the loop's bounds.
        if (step != 0)
            left0 = true;
        else if (left0)
            break;
        const double x = inner_.left + perStep * (double(step) + double(phase));
        curveLeft_[curveCount_] = CPoint(x, top + row - double(gain[0]) * row);
        curveRight_[curveCount_] = CPoint(x, 1.0 + top + 2.0 * row - double(gain[1]) * row);
        ++curveCount_;
    }
    if (curveCount_ < 2)
        return;
    // The curve fades in with its effect: decay 0.05 at contour 1 gives 0.5 and an alpha of 50;
    // decay 0.1 or contour 0.8 is enough for about the full 100.
    const float amount = std::min(1.0f, std::min(1.0f, 10.0f * decay_) + std::min(1.0f, std::max(0.0f, 5.0f * (1.0f - contour_))));
    context->setFrameColor(withAlpha(contourColour_, uint8_t(100.0f * amount)));
    context->setLineWidth(2);
    context->drawPolyline(curveLeft_, curveCount_);
    if (mode_ == 1)
        context->drawPolyline(curveRight_, curveCount_);
}

}  // namespace Merra
