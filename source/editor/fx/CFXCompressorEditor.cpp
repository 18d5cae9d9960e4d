/*
 * Shows the compressor's threshold over the live input level, its transfer curve and its gain
 * reduction, next to the usual dials. Parameter changes may arrive on any thread, so the listeners
 * only mark a view dirty and the values are read on the GUI thread. The idle message decides
 * whether a repaint is needed, and the editor's drawRect() then fetches the meter values before
 * its child views paint. The threshold view edits its parameter by dragging, while the curve only
 * follows threshold and ratio. Both show modulated values where a modulation target exists.
 */
#include "source/editor/fx/CFXCompressorEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "framework/ParameterDisplayText.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CCommonFXButton.h"
#include "source/editor/fx/FXMixPair.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/fx/effects/CFXCompressor.h"
#include "source/modmatrix/ModRecords.h"

namespace Merra {

namespace {

// The range that valueAt() spreads over the view's width, so the left edge stands for -48 dB, a
// factor of about 0.004.
constexpr float kScaleDb = 48.0f;
// Closer than this the glide has arrived: half steps alone would never reach the value.
constexpr float kGlideArrived = 1e-7f;
// Stands in for ratios of 10 and more: beyond the knee the curve then rises by 1 dB for 55 dB of
// input.
constexpr float kSteepestSlope = 55.0f;

// The modulation target hangs on the property as an untyped label, so whatever is stored under
// this key must be a mod_target_t. Null means that the parameter has no target or that there is no
// property.
mod_target_t* meterModTargetOf(Ostra::ParameterProperty* property)
{
    return property ? static_cast<mod_target_t*>(property->getValueLabel(CFXManager::kTargetLabelKey)) : nullptr;
}

}  // namespace

// ---- Threshold view -----------------------------------------------------------------------------

CTresholdView::CTresholdView(const char* key, Ostra::ParameterProperty* threshold)
    : Template(getSkinFile()->getRect(key, ".pos")), look_(FXMeterLook::read(key, false)), threshold_(threshold)
{
    if (threshold_) {
        threshold_->addListener(this, true);
        target_ = threshold_->getValue();
    }
    handleColour_ = getSkinFile()->getColor(key, ".handle_color");
    if (mod_target_t* target = meterModTargetOf(threshold_)) {
        setModHandler(target->core ? target->core->getModHandler() : nullptr);
        addModTarget(target, getViewSize());
        IModControl::setModTarget(target, threshold_);
        setIdleMode(0);
    }
    // Starts the handle on the value, so the first paint doesn't glide in from the default.
    shown_ = target_;
}

// The copy shares the parameter but registers itself as a listener, because the destructor removes
// its own pointer. The input levels aren't carried over.
CTresholdView::CTresholdView(const CTresholdView& other)
    : Template(static_cast<const Template&>(other)),
      Ostra::ParameterChangeListener(other),
      IModControl(other),
      look_(other.look_),
      threshold_(other.threshold_),
      target_(other.target_),
      shown_(other.shown_),
      handleColour_(other.handleColour_)
{
    if (threshold_)
        threshold_->addListener(this, false);
}

CTresholdView::~CTresholdView()
{
    if (threshold_)
        threshold_->removeListener(this);
}

// Turns a position into a linear threshold, evenly spaced in decibels. The middle of the view has
// f = 0.5, which gives 10^(0.5 * -48 * 0.05) = 10^-1.2, about 0.063 or -24 dB. Points outside the
// view are clamped to its edges, and a view without width gives 1.
float CTresholdView::valueAt(const CPoint& where) const
{
    const CRect& r = getViewSize();
    const double width = r.getWidth();
    const double f = width > 0.0 ? std::clamp((where.x - r.left) / width, 0.0, 1.0) : 1.0;
    // Exactly 1 at the right edge.
    return f >= 1.0 ? 1.0f : float(std::pow(10.0, (1.0 - f) * -double(kScaleDb) * 0.05));
}

// Feeds one pair of peaks into the two level bars. A higher peak is taken at once, while a lower
// one pulls the level down by kFallShare of the distance, so the speed of the fall depends on how
// often this is called.
void CTresholdView::followInputPeaks(float left, float right)
{
    const float peaks[2] = {left, right};
    bool moved = false;
    for (int32_t c = 0; c < 2; ++c) {
        float& level = levels_[c];
        // The tiny added constant keeps a level that falls towards silence out of the very small
        // denormal numbers, which can be slow to compute.
        const float next = peaks[c] > level ? peaks[c] : level + 1e-19f + (peaks[c] - level) * kFallShare;
        // Below the scale the bar is gone: no more paints for the tail of the fall.
        moved = moved || (next != level && (decibelShare(next) < 1.0f || decibelShare(level) < 1.0f));
        level = next;
    }
    if (moved)
        setDirty(true);
}

// Paints the box, the two level bars and then the handle on top, and advances the handle's glide
// by one step.
void CTresholdView::draw(CDrawContext* context)
{
    followParameter();
    const CRect& r = getViewSize();
    drawFXMeterBox(context, r, look_);
    const double L = r.left + 2.0, T = r.top + 2.0, R = r.right - 2.0, B = r.bottom - 2.0;
    // Rounded down so that the bars never overlap: an inner height of 11 gives two bars of 5 with
    // one pixel between them.
    const double h = std::trunc((B - T) * 0.5);
    if (context) {
        context->setFillColor(look_.barColour);
        const CRect bars[2] = {CRect(L, T, L + (R - L) * (1.0 - double(decibelShare(levels_[0]))), T + h),
                               CRect(L, B - h, L + (R - L) * (1.0 - double(decibelShare(levels_[1]))), B)};
        for (int32_t c = 0; c < 2; ++c)
            if (levels_[c] != 0.0f && bars[c].getWidth() > 0.0)
                context->drawRoundRect(bars[c], 1.0f, kDrawFilled);
    }
    // Each paint covers half of the remaining way, so from 0.5 to a target of 1 the handle shows
    // 0.75, then 0.875, and arrives after about 23 paints.
    shown_ = shown_ + 1e-19f + 0.5f * (target_ - shown_);
    if (std::fabs(target_ - shown_) < kGlideArrived)
        shown_ = target_;
    float handle = shown_;
    CColor colour = handleColour_;
    drawnModulated_ = false;
    // During a drag the handle has to stay under the pointer, so the modulated position is left
    // out while the button is held.
    if (getModControlTarget() && (!dragging_ || (hovered_ && !hoverButtonDown_))) {
        calcModulatedValue(0);
        if (hasModulationChanged() && threshold_) {
            // The modulation reports a normalised position: the threshold's own curve maps it.
            handle = float(threshold_->fromNormalized(double(getModulatedValue())));
            colour = getSkinFile()->kDialModulationColor;
            drawnModulated_ = true;
        }
    }
    // The handle's own width is taken off the travel, so it stays inside the box at both ends.
    drawnHandleLeft_ = L + (R - kHandleWidth - L) * (1.0 - double(decibelShare(handle)));
    if (context) {
        context->setFillColor(colour);
        context->drawRoundRect(CRect(drawnHandleLeft_, T, drawnHandleLeft_ + kHandleWidth, B), 1.0f, kDrawFilled);
    }
    drawHighlight(context);
    setDirty(false);
}

// Kept apart from draw() because the editor paints the scale as part of its background.
void CTresholdView::drawScale(CDrawContext* context) const { drawFXDecibelScale(context, getViewSize(), look_); }

CMessageResult CTresholdView::notify(CBaseObject* sender, const char* message)
{
    handleNotify(message);
    if (message == Notify::kOnEditorIdle && isVisibleInHierarchy()) {
        followParameter();
        bool repaint = shown_ != target_;
        // Besides a live modulation, a handle that was last painted as modulated needs a paint
        // too, or it would stay at the modulated place after the modulation ends.
        if (!repaint && getModControlTarget() && calcModulatedValue(0))
            repaint = hasModulationChanged() != drawnModulated_ || drawnModulated_;
        if (repaint)
            setDirty(true);
    }
    return Template::notify(sender, message);
}

void CTresholdView::showHint()
{
    CFrame* frame = getFrame();
    if (!frame || !threshold_)
        return;
    char text[256] = {};
    Ostra::formatParameterValue(threshold_, text, false, true, true);
    frame->setHintText(text);
}

// Handles moves as well as presses, since onMouseMoved() passes its events on. Without the left
// button it only shows the value as a hint.
CMouseEventResult CTresholdView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    hoverButtonDown_ = (buttons & (kLButton | kRButton | kMButton)) != 0;
    if (!(buttons & kLButton)) {
        showHint();
        return kMouseEventHandled;
    }
    // Opens the edit once per drag, although this code runs again for each move.
    if (!dragging_) {
        if (CFrame* frame = getFrame())
            frame->beginEdit(threshold_);
        dragging_ = true;
    }
    // An event at the same point as the last one sets nothing, so the parameter isn't written
    // again for a pointer at rest.
    if (where.x != lastPoint_.x || where.y != lastPoint_.y) {
        const float value = valueAt(where);
        // Both values jump together, which puts the handle at the pointer without the glide.
        target_ = shown_ = value;
        lastPoint_ = where;
        if (threshold_)
            threshold_->setValueExcept(this, value);
        showHint();
        setDirty(true);
    }
    return kMouseEventHandled;
}

CMouseEventResult CTresholdView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    const CRect& r = getViewSize();
    // The right and bottom edges don't belong to the view.
    hovered_ = where.x >= r.left && where.x < r.right && where.y >= r.top && where.y < r.bottom;
    return onMouseDown(where, buttons);
}

CMouseEventResult CTresholdView::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // Only a drag that began an edit ends one: hosts count the pairs.
    if (dragging_) {
        if (CFrame* frame = getFrame())
            frame->endEdit(threshold_);
    }
    dragging_ = false;
    hoverButtonDown_ = false;
    // Forgets the last point, so that a new press on the spot where the drag ended sets the value
    // again.
    lastPoint_ = CPoint(0.0, 0.0);
    setDirty(true);
    return kMouseEventHandled;
}

// While a drag is on, the pointer decides the target, and automation can't pull the handle away
// from it.
void CTresholdView::followParameter()
{
    if (threshold_ && !dragging_)
        target_ = threshold_->getValue();
}

void CTresholdView::parameterChanged(Ostra::ParameterProperty* property)
{
    // Any thread (host automation comes on the audio thread): the GUI thread takes the value
    // at its next paint or idle pass.
    if (property && property == threshold_)
        setDirty(true);
}

// ---- Transfer curve -----------------------------------------------------------------------------

CRatioDisplay::CRatioDisplay(const char* key, Ostra::ParameterProperty* threshold, Ostra::ParameterProperty* ratio)
    : CView(getSkinFile()->getRect(key, ".pos")), ratio_(ratio), threshold_(threshold)
{
    // Without a threshold the horizontal span falls back to the view's width. With one, a minimum
    // of 0.01 is 40 dB below full level and gives 50 for both spans. The floor of 1e-9 keeps log10
    // away from zero.
    horizontalSpan_ = float(getViewSize().getWidth());
    // Both spans cover the threshold's range and 10 dB more.
    if (threshold_)
        verticalSpan_ = horizontalSpan_ =
            std::fabs(20.0f * std::log10(std::max(threshold_->getMin(), 1e-9f))) + 10.0f;
    listen();
    look_ = FXMeterLook::read(key, true);
    mod_target_t* thresholdTarget = meterModTargetOf(threshold_);
    mod_target_t* ratioTarget = meterModTargetOf(ratio_);
    if (thresholdTarget)
        thresholdMod_ = std::make_unique<IModControl>(thresholdTarget, threshold_);
    if (ratioTarget)
        ratioMod_ = std::make_unique<IModControl>(ratioTarget, ratio_);
}

// Registers the copy as a listener of its own and clones the modulation controls, so each display
// owns and updates its own pair.
CRatioDisplay::CRatioDisplay(const CRatioDisplay& other)
    : CView(other),
      Ostra::ParameterChangeListener(other),
      look_(other.look_),
      ratio_(other.ratio_),
      threshold_(other.threshold_),
      slope_(other.slope_),
      depth_(other.depth_),
      verticalSpan_(other.verticalSpan_),
      horizontalSpan_(other.horizontalSpan_)
{
    listen();
    if (other.thresholdMod_)
        thresholdMod_ = std::make_unique<IModControl>(*other.thresholdMod_);
    if (other.ratioMod_)
        ratioMod_ = std::make_unique<IModControl>(*other.ratioMod_);
}

CRatioDisplay::~CRatioDisplay()
{
    if (ratio_)
        ratio_->removeListener(this);
    if (threshold_)
        threshold_->removeListener(this);
}

void CRatioDisplay::listen()
{
    if (ratio_)
        ratio_->addListener(this, true);
    if (threshold_)
        threshold_->addListener(this, true);
}

// Output rise per input rise above the threshold: a ratio of 4 gives 0.25. From 10 up, and for
// zero, negative or NaN values, it is the nearly flat 1/55. The negated comparison is what catches
// NaN.
float CRatioDisplay::slopeOf(float ratio)
{
    return ratio >= 10.0f || !(ratio > 0.0f) ? 1.0f / kSteepestSlope : 1.0f / ratio;
}

float CRatioDisplay::getSlope() const { return ratio_ ? slopeOf(ratio_->getValue()) : slope_; }

// Decibels from full level down to the threshold, as a positive number: 1 gives 0 and 0.1 gives
// 20. A threshold of zero is held at 180 by the floor.
float CRatioDisplay::getDepth() const
{
    return threshold_ ? -20.0f * std::log10(std::max(threshold_->getValue(), 1e-9f)) : depth_;
}

void CRatioDisplay::parameterChanged(Ostra::ParameterProperty* property)
{
    // Any thread: the GUI thread reads both values as it paints.
    if (property && (property == ratio_ || property == threshold_))
        setDirty(true);
}

// Works out the curve's six corners in pixels. With an inner box of 100 by 100, both spans 50,
// depth 20 and slope 0.25, the knee lies 100 / 50 * 30 = 60 pixels in and 60 up. The right end is
// 60 + 20 / 50 * 0.25 * 100 = 70 up, where an uncompressed signal would reach 100.
void CRatioDisplay::polygon(float slope, float depth, CPoint* out) const
{
    const CRect& r = getViewSize();
    const double L = r.left + 2.0, T = r.top + 2.0, R = r.right - 2.0, B = r.bottom - 2.0;
    const double wh = horizontalSpan_ > 0.0f ? double(horizontalSpan_) : 1.0;
    const double wv = verticalSpan_ > 0.0f ? double(verticalSpan_) : 1.0;
    const double knee = (R - L) / wh * (wh - double(depth));
    const double y = B - (knee + (double(depth) / wv) * double(slope) * (B - T));
    out[0] = CPoint(L, B);
    out[1] = CPoint(L + knee, B - knee);
    out[2] = CPoint(R, y);
    // The last three corners lie 10 pixels beyond the inner box, so the closing sides of the
    // outline don't run along its edges.
    out[3] = CPoint(R + 10.0, y);
    out[4] = CPoint(R + 10.0, B + 10.0);
    out[5] = CPoint(L - 10.0, B + 10.0);
}

void CRatioDisplay::draw(CDrawContext* context)
{
    drawFXMeterBox(context, getViewSize(), look_);
    slope_ = getSlope();
    depth_ = getDepth();
    float s = slope_;
    float g = depth_;
    // Modulated values are used only when both parameters have a modulation control; otherwise the
    // curve shows the plain values.
    if (thresholdMod_ && ratioMod_ && threshold_ && ratio_) {
        thresholdMod_->calcModulatedValue(0);
        ratioMod_->calcModulatedValue(0);
        // Normalised positions through each parameter's own curve and range.
        const float ratio = float(ratio_->fromNormalized(double(ratioMod_->getModulatedValue())));
        const float threshold = float(threshold_->fromNormalized(double(thresholdMod_->getModulatedValue())));
        s = slopeOf(ratio);
        g = -20.0f * std::log10(std::max(threshold, 1e-9f));
    }
    // Remembers what was painted, so that the idle check in notify() can tell whether the curve
    // has moved.
    drawnSlope_ = s;
    drawnDepth_ = g;
    if (context) {
        CPoint points[6];
        polygon(s, g, points);
        CColor fill = look_.barColour;
        fill.alpha = 64;
        context->setFrameColor(look_.barColour);
        context->setFillColor(fill);
        context->setLineWidth(3.0);
        const int32_t count = 6;
        context->drawPolygon(points, count, kDrawFilledAndStroked, true, false);
        context->setLineWidth(1.0);
    }
    setDirty(false);
}

CMessageResult CRatioDisplay::notify(CBaseObject* sender, const char* message)
{
    if (thresholdMod_)
        thresholdMod_->handleNotify(message);
    if (ratioMod_)
        ratioMod_->handleNotify(message);
    // Modulation moves the curve without a parameter notification.
    if (message == Notify::kOnEditorIdle && thresholdMod_ && ratioMod_ && isVisibleInHierarchy() && threshold_ &&
        ratio_) {
        thresholdMod_->calcModulatedValue(0);
        ratioMod_->calcModulatedValue(0);
        const float ratio = float(ratio_->fromNormalized(double(ratioMod_->getModulatedValue())));
        const float threshold = float(threshold_->fromNormalized(double(thresholdMod_->getModulatedValue())));
        // The comparison is exact, so these formulas must stay the same as in draw(). If they
        // differed, a curve at rest would be repainted on each idle message.
        if (slopeOf(ratio) != drawnSlope_ || -20.0f * std::log10(std::max(threshold, 1e-9f)) != drawnDepth_)
            setDirty(true);
    }
    return CView::notify(sender, message);
}

// ---- Editor -------------------------------------------------------------------------------------

namespace {

const FXDialRow kCompressorDials[] = {
    {"fx.insertfx.compressor.dial_inputgain", "fx.insertfx.compressor.textbox.inputgain", CFXCompressor::kInputGain},
    {"fx.insertfx.compressor.dial_ratio", "fx.insertfx.compressor.textbox.ratio", CFXCompressor::kRatio},
    {"fx.insertfx.compressor.dial_attack", "fx.insertfx.compressor.textbox.attack", CFXCompressor::kAttack},
    {"fx.insertfx.compressor.dial_release", "fx.insertfx.compressor.textbox.release", CFXCompressor::kRelease},
    {"fx.insertfx.compressor.dial_outputgain", "fx.insertfx.compressor.textbox.outputgain", CFXCompressor::kOutputGain},
};

}  // namespace

CFXCompressorEditor::CFXCompressorEditor(CFXCompressor* effect) : CFXGenericEditor(effect), compressor_(effect)
{
    build();
}

void CFXCompressorEditor::build()
{
    // Yields null without an effect, which the threshold view and the curve accept: they then
    // neither listen nor follow a parameter.
    auto property = [this](int32_t id) { return compressor_ ? compressor_->getProperty(id) : nullptr; };
    addLabelLayer("fx.insertfx.compressor.labels");
    thresholdView_ = new CTresholdView("fx.insertfx.compressor.tresholddisplay", property(CFXCompressor::kThreshold));
    addView(thresholdView_);
    addFXDialRows(*this, kCompressorDials, int32_t(std::size(kCompressorDials)));
    ratioDisplay_ = new CRatioDisplay("fx.insertfx.compressor.ratiodisplay", property(CFXCompressor::kThreshold),
                                      property(CFXCompressor::kRatio));
    addView(ratioDisplay_);
    auto* autoGain = new CCommonFXButton("fx.insertfx.compressor.button.autogain", property(CFXCompressor::kAutoGain));
    autoGain->setMode(Merra_ActionButton::kToggle);
    addView(autoGain);
    gainView_ = new CGainReductionView("fx.insertfx.compressor.grdisplay");
    addView(gainView_);
    addPresetBrowser(CRect(2, 2, 184, 23));
}

void CFXCompressorEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

// The view pointers are cleared before the base class removes the views, because the paint and
// idle code use them and take null as "not there". build() sets them again.
bool CFXCompressorEditor::removeAll(bool withForget)
{
    gainView_ = nullptr;
    thresholdView_ = nullptr;
    ratioDisplay_ = nullptr;
    return CFXGenericEditor::removeAll(withForget);
}

// Hands the current gain and input peaks to the two meters. Each call also moves the level bars
// one step of their fall, so it belongs to the paint and not to the idle pass.
void CFXCompressorEditor::updateMeters()
{
    if (!compressor_)
        return;
    if (gainView_)
        gainView_->setShownGain(compressor_->getCore().getCurrentGain());
    float left = 0.0f;
    float right = 0.0f;
    compressor_->takeMeterPeaks(&left, &right);
    if (thresholdView_)
        thresholdView_->followInputPeaks(left, right);
}

void CFXCompressorEditor::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Has to come before the base class paints the children, or the meters would show the values
    // of the previous paint. A hidden editor leaves the peaks untouched.
    if (isVisible())
        updateMeters();
    CFXGenericEditor::drawRect(context, updateRect);
}

// The decibel scales go on top of the background and below the meters, which are painted later.
void CFXCompressorEditor::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    CFXGenericEditor::drawBackgroundRect(context, rect);
    if (thresholdView_)
        thresholdView_->drawScale(context);
    if (gainView_)
        gainView_->drawScale(context);
}

CMessageResult CFXCompressorEditor::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::kOnEditorIdle && compressor_ && isVisibleInHierarchy()) {
        // The paint takes the values; the idle pass only asks for one when they moved.
        if (gainView_ && gainView_->getShownGain() != compressor_->getCore().getCurrentGain())
            gainView_->setDirty(true);
        // The bars must go on falling after the input has stopped, so a repaint is asked for while
        // either level is still on the scale, even with no new peaks.
        if (thresholdView_ && (compressor_->hasMeterPeaks() || decibelShare(thresholdView_->getInputLevel(0)) < 1.0f ||
                               decibelShare(thresholdView_->getInputLevel(1)) < 1.0f))
            thresholdView_->setDirty(true);
    }
    return CFXGenericEditor::notify(sender, message);
}

bool CFXCompressorEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXCompressorEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
