/*
 * Shows two filter parameters as one horizontal band and lets the mouse drag either edge, and also
 * draws a small toggle button. Values flow from the parameters, raw or through modulation
 * readouts, into a target rectangle, and draw moves the shown rectangle towards it. A press picks
 * an edge and fixes its limit, moves write the parameter and report the edit to the frame, and the
 * release closes that edit. The stored mouse position decides whether the band shows base or
 * modulated values, so leaving the view must reset it.
 */
#include "source/editor/osc/COscFilterSlider.h"

#include <algorithm>
#include <cmath>

#include "framework/IPluginParameter.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/widgets/IModControl.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

namespace {

constexpr int32_t kEditorOrigin = 4;
constexpr float kBandSpeed = 0.3f;
constexpr double kRadius = 3.0;

Merra::CMerrabelEditor* editorOf(Merra::CFrame* frame)
{
    return frame ? dynamic_cast<Merra::CMerrabelEditor*>(frame->getEditor()) : nullptr;
}

CColor skinColour(const char* key)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    return skin && skin->hasKey(key) ? skin->getColor(key) : CColor(255, 255, 255, 255);
}

// All four borders count as inside, so a point exactly on r.right or r.bottom is a hit.
bool handleContains(const CRect& r, const CPoint& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace

const CColor COscFilterSlider::kCrossedColour(255, 100, 0, 255);

COscFilterSlider::COscFilterSlider(const CRect& rect, Merra::CFrame* frame, Ostra::IPluginParameter* lowPass,
                                   Ostra::IPluginParameter* highPass)
    : CModResponderViewTemplate(rect, frame), lowPass_(lowPass), highPass_(highPass)
{
    setFrame(frame);
    editor_ = editorOf(frame);
    if (editor_)
        for (Ostra::IPluginParameter* parameter : {lowPass_, highPass_})
            if (parameter)
                editor_->registerView(this, parameter);
    // The readouts do not exist yet, so these calls take the raw normalised values. Copying
    // target_ to shown_ afterwards makes the first draw start at the right place instead of
    // sliding in from an empty rectangle.
    updateFromParameter(lowPass_);
    updateFromParameter(highPass_);
    shown_ = target_;
    auto* lowHost = dynamic_cast<CQuorvelParam*>(lowPass_);
    auto* highHost = dynamic_cast<CQuorvelParam*>(highPass_);
    // Modulation needs both parameters to be CQuorvelParam objects. If either is not, there are no
    // drop zones and no readouts, and the slider works on plain parameter values.
    if (lowHost && highHost) {
        lowPassTarget_ = Merra::findModTargetOfParameter(lowHost);
        highPassTarget_ = Merra::findModTargetOfParameter(highHost);
        if (CQuorvel* core = lowHost->getCore())
            setModHandler(core->getModHandler());
        addModTarget(lowPassTarget_, rect);
        addModTarget(highPassTarget_, rect);
        // Run again now that the targets are known: the earlier calls could not place the drop
        // zones, which were just added with the whole view as their area.
        placeBand();
    }
    barColour = skinColour("osc.display.filter.bar_color");
    handleColour = skinColour("osc.display.filter.handle_color");
    if (lowHost && highHost) {
        lowPassReadout_ = std::make_unique<Merra::IModControl>(lowHost);
        highPassReadout_ = std::make_unique<Merra::IModControl>(highHost);
    }
}

COscFilterSlider::~COscFilterSlider()
{
    // Mirrors the registration in the constructor, including the skipping of null parameters.
    if (editor_)
        for (Ostra::IPluginParameter* parameter : {lowPass_, highPass_})
            if (parameter)
                editor_->unregisterView(this, parameter);
}

// Maps a normalised value to a horizontal position in the view's own coordinates, clamping it
// first. With left 10 and width 200, 0.25 gives 60 and 1.3 gives 210.
double COscFilterSlider::xOf(float value) const
{
    const CRect& r = getViewSize();
    return r.left + double(std::clamp(value, 0.0f, 1.0f)) * r.getWidth();
}

void COscFilterSlider::placeBand()
{
    const CRect& r = getViewSize();
    // The rectangle is left unsorted: when the high-pass value exceeds the low-pass value, left is
    // greater than right, and draw recognises the crossed state by that.
    target_ = CRect(xOf(highPassValue_), r.top, xOf(lowPassValue_), r.bottom);
    const double hx = xOf(highPassValue_), lx = xOf(lowPassValue_);
    // Each drop zone is centred on its edge and 20 units wide, so near the ends of the range it
    // reaches past the view's border.
    if (highPassTarget_)
        setModTargetRect(highPassTarget_, CRect(hx - kZoneHalfWidth, r.top, hx + kZoneHalfWidth, r.bottom));
    if (lowPassTarget_)
        setModTargetRect(lowPassTarget_, CRect(lx - kZoneHalfWidth, r.top, lx + kZoneHalfWidth, r.bottom));
}

// Refreshes both values from the readouts and rebuilds the target band. While the mouse is over
// the view or an edge is held, base values are used, so the handles stay where a drag puts them
// rather than moving with the modulation.
void COscFilterSlider::readValues(bool fromDraw)
{
    lowPassReadout_->calcModulatedValue(0);
    highPassReadout_->calcModulatedValue(0);
    const bool hovered = mouse_.x >= 0 && mouse_.y >= 0;
    if (hovered || dragged_) {
        lowPassModulated_ = highPassModulated_ = false;
        lowPassValue_ = lowPassReadout_->getBaseValue();
        highPassValue_ = highPassReadout_->getBaseValue();
        placeBand();
        // A parameter change under the mouse makes the band jump at once. A call from draw leaves
        // shown_ alone, so that draw can go on moving it gradually.
        if (!fromDraw)
            shown_ = target_;
        return;
    }
    lowPassValue_ = lowPassReadout_->getModulatedValue();
    highPassValue_ = highPassReadout_->getModulatedValue();
    // Compared in whole thousandths, so tiny differences are mostly ignored: 0.5004 against 0.5
    // gives 500 twice and counts as unmodulated, while 0.5025 gives 502 and counts as modulated.
    lowPassModulated_ = int32_t(1000.0f * lowPassValue_) != int32_t(1000.0f * lowPassReadout_->getBaseValue());
    highPassModulated_ = int32_t(1000.0f * highPassValue_) != int32_t(1000.0f * highPassReadout_->getBaseValue());
    placeBand();
}

void COscFilterSlider::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter)
        return;
    // Before both readouts exist, only the value belonging to the given parameter is updated;
    // afterwards any change reads both values again.
    if (!lowPassReadout_ || !highPassReadout_) {
        if (parameter == lowPass_)
            lowPassValue_ = float(parameter->getNormalized());
        else if (parameter == highPass_)
            highPassValue_ = float(parameter->getNormalized());
        placeBand();
    } else {
        readValues(false);
    }
    setDirty(true);
}

void COscFilterSlider::draw(Merra::CDrawContext* context)
{
    if (!context)
        return;
    if (lowPassReadout_ && highPassReadout_)
        readValues(true);
    else
        placeBand();
    shown_.moveTowards(target_, kBandSpeed);

    const CColor modulation = Merra::getSkinFile()->getColor("kDialModulationColor");
    const bool crossed = shown_.left > shown_.right;
    CRect band = shown_;
    // Only the copy is sorted for filling. shown_ keeps its order because the handles below are
    // placed from its unsorted edges.
    if (crossed)
        std::swap(band.left, band.right);
    if (lowPassModulated_ || highPassModulated_) {
        const CColor left = crossed ? kCrossedColour : (highPassModulated_ ? modulation : barColour);
        const CColor right = crossed ? kCrossedColour : (lowPassModulated_ ? modulation : barColour);
        context->fillRectLinearGradient(band, left, right, 0.0);
    } else {
        context->setFillColor(crossed ? kCrossedColour : barColour);
        context->drawRoundRect(band, kRadius, Merra::kDrawFilled);
    }

    // Both handles grow inwards from their edges. With the band crossed they end up outside it:
    // for a high-pass edge at 100 and a low-pass edge at 60, they cover 100 to 104 and 56 to 60.
    const CRect leftHandle(shown_.left, shown_.top, shown_.left + kHandleWidth, shown_.bottom);
    const CRect rightHandle(shown_.right - kHandleWidth, shown_.top, shown_.right, shown_.bottom);
    auto drawHandle = [&](const CRect& handle, bool modulated) {
        CColor colour = modulated ? modulation.scaled(1.5f) : handleColour;
        if (handleContains(handle, mouse_))
            colour = colour.scaled(2.0f);
        context->setFillColor(colour);
        context->drawRoundRect(handle, kRadius, Merra::kDrawFilled);
    };
    drawHandle(leftHandle, highPassModulated_);
    drawHandle(rightHandle, lowPassModulated_);
    CModResponderViewTemplate::draw(context);
}

Merra::CMouseEventResult COscFilterSlider::onMouseDown(CPoint& where, const Merra::CButtonState& buttons)
{
    const CRect& r = getViewSize();
    const double w = r.getWidth();
    const double hx = double(std::clamp(highPassValue_, 0.0f, 1.0f)) * w;
    const double lx = double(std::clamp(lowPassValue_, 0.0f, 1.0f)) * w;
    const double mx = where.x - r.left;
    if (w <= 0)
        return Merra::kMouseEventNotHandled;
    // The nearer edge wins, measured in whole units, and a tie goes to the low-pass. With width
    // 200 and edges at 50 and 150, a press at 60 takes the high-pass and a press at 100 the
    // low-pass.
    if (int32_t(std::fabs(mx - hx)) < int32_t(std::fabs(mx - lx))) {
        dragged_ = highPass_;
        // The limit keeps the dragged edge 6 units from the other one and is fixed for the whole
        // drag. With edges at 50 and 150 of 200, the high-pass may rise to 144 / 200 = 0.72. The
        // low-pass may fall to 0.28, stored as -0.28, and onMouseMoved turns the sign back.
        limit_ = float(std::min(w, std::max(0.0, lx - kMinimumGap)) / w);
    } else {
        dragged_ = lowPass_;
        limit_ = -float(std::min(w, std::max(0.0, hx + kMinimumGap)) / w);
    }
    if (!dragged_)
        return Merra::kMouseEventNotHandled;
    // Opens the edit before the first value is written; onMouseUp ends it. The move handler is
    // then called directly, so the edge goes to the press position at once, subject to the limit.
    if (Merra::CFrame* frame = getFrame())
        frame->beginEdit(dragged_);
    return onMouseMoved(where, buttons);
}

Merra::CMouseEventResult COscFilterSlider::onMouseMoved(CPoint& where, const Merra::CButtonState& /*buttons*/)
{
    mouse_ = where;
    Merra::CFrame* frame = getFrame();
    // Without a drag only the position is stored, and the redraw lets the handle under the mouse
    // light up.
    if (!dragged_) {
        if (frame)
            frame->setHintText("");
        setDirty(true);
        return Merra::kMouseEventNotHandled;
    }
    const CRect& r = getViewSize();
    const double w = r.getWidth();
    const auto v = float(std::clamp(where.x - r.left, 0.0, w) / w);
    const float value = dragged_ == highPass_ ? std::min(limit_, v) : std::max(-limit_, v);
    dragged_->setNormalized(double(value), kEditorOrigin);
    if (Merra::CMerrabelEditor* editor = editorOf(frame))
        editor->parameterChanged(dragged_, this);
    updateFromParameter(dragged_);
    if (frame) {
        frame->performEdit(dragged_);
        frame->setHintText("");
    }
    // Without readouts, updateFromParameter only moves the target, so this line is what keeps the
    // band under the mouse during a drag.
    shown_ = target_;
    return Merra::kMouseEventHandled;
}

Merra::CMouseEventResult COscFilterSlider::onMouseUp(CPoint& /*where*/, const Merra::CButtonState& /*buttons*/)
{
    if (dragged_)
        if (Merra::CFrame* frame = getFrame())
            frame->endEdit(dragged_);
    dragged_ = nullptr;
    return Merra::kMouseEventHandled;
}

Merra::CMouseEventResult COscFilterSlider::onMouseExited(CPoint& /*where*/, const Merra::CButtonState& /*buttons*/)
{
    // Negative coordinates mean that the mouse is away. readValues then returns to modulated
    // values, unless an edge is still being dragged.
    mouse_ = CPoint(-1, -1);
    if (Merra::CFrame* frame = getFrame())
        frame->setHintText("");
    setDirty(true);
    return Merra::kMouseEventHandled;
}

// ---- invert button ------------------------------------------------------------------------------

CInvertButton::CInvertButton(const CRect& rect, Merra::CFrame* frame, Ostra::IPluginParameter* parameter)
    : Merra_ActionButton(rect, frame, parameter, nullptr, 0, false, 0.0f)
{
    setMode(kToggle);
    placeCircle();
}

void CInvertButton::placeCircle()
{
    // Computed from the view size at the time of the call and stored, so it has to be called again
    // if the button is resized. A height of 20 gives a half-size of 5.6.
    const CRect& r = getViewSize();
    const double half = 0.28 * r.getHeight();
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    circle = CRect(cx - half, cy - half, cx + half, cy + half);
}

void CInvertButton::draw(Merra::CDrawContext* context)
{
    if (!context)
        return;
    context->setLineWidth(1.8);
    context->setFrameColor(isOn() ? invertColour : invertColour.scaled(0.5f));
    context->drawEllipse(circle, Merra::kDrawStroked);
    // The slash joins two corners of the circle's bounding square, so both of its ends stick out
    // beyond the circle.
    context->drawLine(circle.left, circle.top, circle.right, circle.bottom);
    setDirty(false);
}
