/*
 * Shows two parameters as the ends of one bar and lets the mouse drag either end. updateHandles is
 * the hub: it takes the values to show from the parameters or their modulation controls and turns
 * them into the target bar and the drop zones. Drawing moves the shown bar towards that target,
 * and the idle message asks for paints until the two agree. A mouse press picks a handle and fixes
 * its stop, moves write the parameter, and the release ends the edit.
 */
#include "source/editor/fx/CCommenFXSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/ParameterDisplayText.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/modmatrix/ModRecords.h"

namespace Merra {

namespace {

const CColor kCrossedBarColour(255, 100, 0, 255);
constexpr float kHandleRadius = 3.0f;
constexpr float kBarRadius = 2.0f;
constexpr float kModulatedHandleBrightening = 1.5f;
constexpr float kHoveredHandleBrightening = 2.0f;

// The cast is not checked at run time: whatever is stored under this label key must be a
// mod_target_t.
mod_target_t* sliderModTargetOf(Ostra::ParameterProperty* property)
{
    return property ? static_cast<mod_target_t*>(property->getValueLabel(CFXManager::kTargetLabelKey)) : nullptr;
}

// Compares whole thousandths, so that tiny differences do not count: 0.5002 and 0.5008 both become
// 500 and pass as unmodulated.
bool visiblyModulated(const IModControl& control)
{
    return int32_t(control.getBaseValue() * 1000.0f) != int32_t(control.getModulatedValue() * 1000.0f);
}

}  // namespace

// The parameters are kept as plain pointers and used again in the destructor, so they must outlive
// the slider. minimum must not exceed maximum, as std::clamp requires in scaleOf.
CCommenFXSlider::CCommenFXSlider(const char* key, Ostra::ParameterProperty* high, Ostra::ParameterProperty* low,
                                 float minimum, float maximum, bool squareRoot)
    : Template(getSkinFile()->getRect(key, ".pos")),
      high_(high),
      low_(low),
      minimum_(minimum),
      maximum_(maximum),
      squareRoot_(squareRoot)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::fxslider_item_t item = skin->getFxSlider(key);
    background_ = item.bg_color;
    bar_ = item.bar_color;
    handle_ = item.handle_color;
    frameColour_ = item.frame_color;
    frameWidth_ = item.frame_width;
    labelColour_ = skin->hasKey("fx_freq_slider_label_color") ? skin->getColor("fx_freq_slider_label_color")
                                                               : skin->getColor("fx_label_color");
    if (high_)
        high_->addListener(this, true);
    if (low_)
        low_->addListener(this, true);
    // The order matters: updateHandles reads the modulation controls and places the drop zones
    // that bindModulation sets up. The shown bar then starts on its target, so the first paint
    // does not glide in from a default rectangle.
    bindModulation();
    updateHandles();
    shownBar_ = targetBar_;
}

// The drag, hover and stop fields are left out and take their defaults, so a copy made in mid-drag
// starts idle.
CCommenFXSlider::CCommenFXSlider(const CCommenFXSlider& other)
    // Through the base's own type: the forwarding constructor would take the whole slider.
    : Template(static_cast<const Template&>(other)),
      Ostra::ParameterChangeListener(other),
      high_(other.high_),
      low_(other.low_),
      minimum_(other.minimum_),
      maximum_(other.maximum_),
      squareRoot_(other.squareRoot_),
      highShown_(other.highShown_),
      lowShown_(other.lowShown_),
      shownBar_(other.shownBar_),
      targetBar_(other.targetBar_),
      background_(other.background_),
      bar_(other.bar_),
      handle_(other.handle_),
      frameColour_(other.frameColour_),
      frameWidth_(other.frameWidth_),
      labelColour_(other.labelColour_),
      highModulated_(other.highModulated_),
      lowModulated_(other.lowModulated_),
      highShownNorm_(other.highShownNorm_),
      lowShownNorm_(other.lowShownNorm_)
{
    if (high_)
        high_->addListener(this, true);
    if (low_)
        low_->addListener(this, true);
    // Each slider owns its controls through unique_ptr, so the copy gets duplicates instead of
    // sharing them.
    if (other.highMod_ && other.lowMod_) {
        highMod_ = std::make_unique<IModControl>(*other.highMod_);
        lowMod_ = std::make_unique<IModControl>(*other.lowMod_);
    }
}

void CCommenFXSlider::bindModulation()
{
    mod_target_t* highTarget = sliderModTargetOf(high_);
    mod_target_t* lowTarget = sliderModTargetOf(low_);
    // One handle alone takes no drops: both or neither.
    if (!highTarget || !lowTarget)
        return;
    setModHandler(highTarget->core ? highTarget->core->getModHandler() : nullptr);
    // The whole view is only a first drop area for both targets; updateHandles narrows it to a
    // zone around each handle.
    addModTarget(lowTarget, getViewSize());
    addModTarget(highTarget, getViewSize());
    highMod_ = std::make_unique<IModControl>(highTarget, high_);
    lowMod_ = std::make_unique<IModControl>(lowTarget, low_);
    highMod_->setIdleMode(0);
    lowMod_->setIdleMode(0);
}

// Needs calcModulatedValue to have run on the control just before, as updateHandles does. The
// property cannot be null here, because the controls exist only when both parameters carry a
// target.
void CCommenFXSlider::showModulated(IModControl& control, Ostra::ParameterProperty* property, float& shown,
                                    float& shownNorm, bool& modulated)
{
    shownNorm = control.getModulatedValue();
    shown = float(property->fromNormalized(double(shownNorm)));
    modulated = visiblyModulated(control);
}

CCommenFXSlider::~CCommenFXSlider()
{
    if (high_)
        high_->removeListener(this);
    if (low_)
        low_->removeListener(this);
}

bool CCommenFXSlider::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CCommenFXSlider") == 0) || Template::isTypeOf(className);
}

// Example with the square root, a maximum of 20000 and a value of 5000: 5000 / 20000 is 0.25,
// whose root puts the handle at 0.5. On a linear scale it would sit at 0.25. The early return
// avoids dividing by zero, and the inner maximum keeps a negative minimum away from the root.
double CCommenFXSlider::scaleOf(float value) const
{
    if (maximum_ <= 0.0f)
        return 0.0;
    const double m = double(std::clamp(value, minimum_, maximum_)) / double(maximum_);
    return squareRoot_ ? std::sqrt(std::max(m, 0.0)) : m;
}

// Squaring undoes the root in scaleOf: position 0.5 with a maximum of 20000 gives 0.25 * 20000 =
// 5000.
float CCommenFXSlider::valueAt(double position) const
{
    const double p = std::clamp(position, 0.0, 1.0);
    return float(double(maximum_) * (squareRoot_ ? p * p : p));
}

double CCommenFXSlider::scalePixels(float value) const { return getViewSize().getWidth() * scaleOf(value); }

void CCommenFXSlider::updateHandles()
{
    const CRect& r = getViewSize();
    // A held button over the view counts as well as a drag, because onMouseDown calls this before
    // it has chosen a handle. The choice and the stop are then worked out from base values.
    const bool pressedOver = hover_.x >= r.left && hover_.x <= r.right && hover_.y >= r.top && hover_.y <= r.bottom &&
                             (hoverButtons_ & (kLButton | kMButton | kRButton)) != 0;
    bool plain = true;
    if (highMod_ && lowMod_) {
        highMod_->calcModulatedValue(0);
        lowMod_->calcModulatedValue(0);
        if (dragged_ || pressedOver) {
            // The user sets the base values: show them, not where modulation takes them.
            highModulated_ = lowModulated_ = false;
            // Makes the next paint jump to the base values instead of gliding there from the
            // modulated ones.
            snapToTarget_ = true;
        } else {
            showModulated(*lowMod_, low_, lowShown_, lowShownNorm_, lowModulated_);
            showModulated(*highMod_, high_, highShown_, highShownNorm_, highModulated_);
            plain = false;
        }
    }
    // Reached without modulation controls or while the user is setting values. A missing parameter
    // leaves its field as it was, at first 0 for low and 22050 for high, and scaleOf clamps that
    // to the range.
    if (plain) {
        if (low_)
            lowShown_ = low_->getValue();
        if (high_)
            highShown_ = high_->getValue();
    }
    const double lowX = r.left + kInset + scalePixels(lowShown_);
    const double highX = r.left + kInset + scalePixels(highShown_);
    // The left edge belongs to low and the right edge to high, even when low lies above high. The
    // rectangle is then reversed on purpose: draw recognises crossed values by it.
    targetBar_ = CRect(lowX, r.top + kInset, highX, r.bottom - kInset);
    if (highMod_ && lowMod_) {
        // Each zone is 30 pixels wide and centred on its handle, and has to follow whenever the
        // handle moves.
        setModTargetRect(lowMod_->getModControlTarget(),
                         CRect(lowX - kDropZoneHalfWidth, r.top + kInset, lowX + kDropZoneHalfWidth, r.bottom - kInset));
        setModTargetRect(highMod_->getModControlTarget(), CRect(highX - kDropZoneHalfWidth, r.top + kInset,
                                                                highX + kDropZoneHalfWidth, r.bottom - kInset));
    }
}

void CCommenFXSlider::draw(CDrawContext* context)
{
    updateHandles();
    // The flag lasts for one paint. Otherwise the bar goes only part of the way each time, and the
    // idle pass asks for the next step.
    if (snapToTarget_)
        shownBar_ = targetBar_;
    else
        shownBar_.moveTowards(targetBar_, 0.3f);
    snapToTarget_ = false;
    CSkinFile* skin = getSkinFile();

    context->setFrameColor(frameColour_);
    context->setLineWidth(double(frameWidth_));
    context->setFillColor(background_);
    context->drawRect(getViewSize(), frameWidth_ > 0 ? kDrawFilledAndStroked : kDrawFilled);

    // Only the local copy is put in order for painting. shownBar_ keeps its own, since its edges
    // tell which handle is which.
    const bool crossed = shownBar_.left > shownBar_.right;
    CRect bar = shownBar_;
    if (crossed)
        std::swap(bar.left, bar.right);
    if (lowModulated_ || highModulated_) {
        // Each end takes the colour of its own handle: with only low modulated, the bar runs from
        // the modulation colour on the left to the plain bar colour on the right. Crossed values
        // override both ends.
        const CColor left = crossed ? kCrossedBarColour : lowModulated_ ? skin->kDialModulationColor : bar_;
        const CColor right = crossed ? kCrossedBarColour : highModulated_ ? skin->kDialModulationColor : bar_;
        context->fillRectLinearGradient(CRect(shownBar_.left, shownBar_.top, shownBar_.right, shownBar_.top), left,
                                        right, 1.0);
    } else {
        context->setFillColor(crossed ? kCrossedBarColour : bar_);
    }
    context->drawRoundRect(bar, kBarRadius, kDrawFilled);

    // Both handles lie inward from the bar's ends and are 4 pixels wide. At the closest distance a
    // drag allows, also 4 pixels, they cover the same strip and the high one, painted last, is on
    // top.
    const CRect lowHandle(shownBar_.left, shownBar_.top, shownBar_.left + kHandleGap, shownBar_.bottom);
    const CRect highHandle(shownBar_.right - kHandleGap, shownBar_.top, shownBar_.right, shownBar_.bottom);
    const CColor modulatedHandle = skin->kDialModulationColor.scaled(kModulatedHandleBrightening);
    const std::pair<const CRect*, bool> handles[] = {{&lowHandle, lowModulated_}, {&highHandle, highModulated_}};
    for (const auto& [handle, modulated] : handles) {
        const bool hovered = hover_.x >= handle->left && hover_.x <= handle->right && hover_.y >= handle->top &&
                             hover_.y <= handle->bottom;
        const CColor colour = modulated ? modulatedHandle : handle_;
        context->setFillColor(hovered ? colour.scaled(kHoveredHandleBrightening) : colour);
        context->drawRoundRect(*handle, kHandleRadius, kDrawFilled);
    }
    drawHighlight(context);
    // Remembers the look just painted, so that the idle pass can tell when a handle turns
    // modulated or plain although the bar stands still.
    drawnLowModulated_ = lowModulated_;
    drawnHighModulated_ = highModulated_;
    setDirty(false);
}

CMessageResult CCommenFXSlider::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::kOnEditorIdle) {
        updateHandles();
        const bool moving = shownBar_.left != targetBar_.left || shownBar_.right != targetBar_.right ||
                            shownBar_.top != targetBar_.top || shownBar_.bottom != targetBar_.bottom;
        if (moving || lowModulated_ != drawnLowModulated_ || highModulated_ != drawnHighModulated_)
            setDirty(true);
    }
    return Template::notify(sender, message);
}

Ostra::ParameterProperty* CCommenFXSlider::nearerParameter(double x) const
{
    const double fromLeft = x - getViewSize().left;
    // Distances are cut to whole pixels, and a tie goes to the high handle.
    const int32_t toLow = std::abs(int32_t(fromLeft - scalePixels(lowShown_)));
    const int32_t toHigh = std::abs(int32_t(fromLeft - scalePixels(highShown_)));
    return toLow < toHigh ? low_ : high_;
}

void CCommenFXSlider::showHint(Ostra::ParameterProperty* property)
{
    CFrame* frame = getFrame();
    if (!frame || !property)
        return;
    char text[256] = {};
    Ostra::formatParameterValue(property, text, false, true, true);
    frame->setHintText(text);
}

CMouseEventResult CCommenFXSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    hover_ = where;
    hoverButtons_ = buttons;
    updateHandles();
    const double width = getViewSize().getWidth();
    dragged_ = nearerParameter(where.x);
    if (!dragged_ || width <= 0.0)
        return kMouseEventNotHandled;
    // The sign of limit_ tells its kind: positive is a ceiling for low, negative a floor for high.
    // On a linear scale 200 pixels wide with a maximum of 1000, high at 800 sits at pixel 160, so
    // low stops at 156, which is 780. Low at 200 sits at 40, so high stops at 44, stored as -220.
    // The stop is fixed for the whole drag, even if the other parameter moves meanwhile.
    if (dragged_ == low_ && dragged_ != high_) {
        const double stop = std::clamp(scalePixels(highShown_) - kHandleGap, 0.0, width);
        limit_ = valueAt(stop / width);
    } else {
        const double stop = std::clamp(scalePixels(lowShown_) + kHandleGap, 0.0, width);
        limit_ = -valueAt(stop / width);
    }
    lastPoint_ = virtualPoint_ = where;
    lastButtons_ = buttons;
    // The edit must be open before onMouseMoved below writes the first value, since the press
    // alone already moves the handle to the pointer.
    if (CFrame* frame = getFrame())
        frame->beginEdit(dragged_);
    return onMouseMoved(where, buttons);
}

CMouseEventResult CCommenFXSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    hover_ = where;
    hoverButtons_ = buttons;
    if (!dragged_) {
        updateHandles();
        showHint(nearerParameter(where.x));
        setDirty(true);
        return kMouseEventNotHandled;
    }
    const bool fine = (buttons & (kRButton | kShift)) != 0;
    if (fine) {
        // On entering fine mode the virtual point starts at the pointer, so the handle does not
        // jump.
        if ((lastButtons_ & (kRButton | kShift)) == 0)
            virtualPoint_ = where;
        // One move event shifts the virtual point by at most 0.2 pixels: a step of 3 pixels adds
        // 0.2, a step of half a pixel adds 0.1. Without fine mode the virtual point is the pointer
        // itself.
        virtualPoint_.x += kFineStep * std::clamp(where.x - lastPoint_.x, -1.0, 1.0);
        virtualPoint_.y += kFineStep * std::clamp(where.y - lastPoint_.y, -1.0, 1.0);
    } else {
        virtualPoint_ = where;
    }
    lastButtons_ = buttons;
    const CRect& r = getViewSize();
    const double p = std::clamp((virtualPoint_.x - r.left) / r.getWidth(), 0.0, 1.0);
    float value = valueAt(p);
    if (limit_ > 0.0f)
        value = std::min(limit_, value);
    else if (limit_ < 0.0f)
        value = std::max(-limit_, value);
    dragged_->setValue(value);
    showHint(dragged_);
    updateHandles();
    // A dragged handle sticks to the pointer, without the glide used for other changes.
    shownBar_ = targetBar_;
    lastPoint_ = where;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CCommenFXSlider::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // The edit is closed while dragged_ still names the parameter. With the drag and the buttons
    // cleared, updateHandles goes back to showing modulated values.
    if (dragged_) {
        if (CFrame* frame = getFrame())
            frame->endEdit(dragged_);
    }
    dragged_ = nullptr;
    hoverButtons_ = 0;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CCommenFXSlider::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // This point stands for no pointer over the slider, so no handle keeps its hover brightness.
    hover_ = CPoint(-1.0, -1.0);
    hoverButtons_ = 0;
    if (CFrame* frame = getFrame())
        frame->setHintText("");
    setDirty(true);
    return Template::onMouseExited(where, buttons);
}

}  // namespace Merra
