#include "source/editor/fx/CCommenFXSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/ParameterDisplayText.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"

namespace Merra {

namespace {

const CColor kCrossedBarColour(255, 100, 0, 255);
constexpr float kHandleRadius = 3.0f;
constexpr float kBarRadius = 2.0f;

}  // namespace

CCommenFXSlider::CCommenFXSlider(const char* key, Ostra::ParameterProperty* high, Ostra::ParameterProperty* low,
                                 float minimum, float maximum, bool squareRoot)
    : CView(getSkinFile()->getRect(key, ".pos")),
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
    updateHandles();
    shownBar_ = targetBar_;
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
    return (className && std::strcmp(className, "CCommenFXSlider") == 0) || CView::isTypeOf(className);
}

double CCommenFXSlider::scaleOf(float value) const
{
    if (maximum_ <= 0.0f)
        return 0.0;
    const double m = double(std::clamp(value, minimum_, maximum_)) / double(maximum_);
    return squareRoot_ ? std::sqrt(std::max(m, 0.0)) : m;
}

float CCommenFXSlider::valueAt(double position) const
{
    const double p = std::clamp(position, 0.0, 1.0);
    return float(double(maximum_) * (squareRoot_ ? p * p : p));
}

double CCommenFXSlider::scalePixels(float value) const { return getViewSize().getWidth() * scaleOf(value); }

void CCommenFXSlider::updateHandles()
{
    if (low_)
        lowShown_ = low_->getValue();
    if (high_)
        highShown_ = high_->getValue();
    const CRect& r = getViewSize();
    const double lowX = r.left + kInset + scalePixels(lowShown_);
    const double highX = r.left + kInset + scalePixels(highShown_);
    targetBar_ = CRect(lowX, r.top + kInset, highX, r.bottom - kInset);
}

void CCommenFXSlider::draw(CDrawContext* context)
{
    updateHandles();
    shownBar_.moveTowards(targetBar_, 0.3f);

    context->setFrameColor(frameColour_);
    context->setLineWidth(double(frameWidth_));
    context->setFillColor(background_);
    context->drawRect(getViewSize(), frameWidth_ > 0 ? kDrawFilledAndStroked : kDrawFilled);

    const bool crossed = shownBar_.left > shownBar_.right;
    CRect bar = shownBar_;
    if (crossed)
        std::swap(bar.left, bar.right);
    context->setFillColor(crossed ? kCrossedBarColour : bar_);
    context->drawRoundRect(bar, kBarRadius, kDrawFilled);

    const CRect lowHandle(shownBar_.left, shownBar_.top, shownBar_.left + kHandleGap, shownBar_.bottom);
    const CRect highHandle(shownBar_.right - kHandleGap, shownBar_.top, shownBar_.right, shownBar_.bottom);
    for (const CRect& handle : {lowHandle, highHandle}) {
        const bool hovered = hover_.x >= handle.left && hover_.x <= handle.right && hover_.y >= handle.top &&
                             hover_.y <= handle.bottom;
        context->setFillColor(hovered ? handle_.scaled(2.0f) : handle_);
        context->drawRoundRect(handle, kHandleRadius, kDrawFilled);
    }
    setDirty(false);
}

Ostra::ParameterProperty* CCommenFXSlider::nearerParameter(double x) const
{
    const double fromLeft = x - getViewSize().left;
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
    updateHandles();
    const double width = getViewSize().getWidth();
    dragged_ = nearerParameter(where.x);
    if (!dragged_ || width <= 0.0)
        return kMouseEventNotHandled;
    if (dragged_ == low_ && dragged_ != high_) {
        const double stop = std::clamp(scalePixels(highShown_) - kHandleGap, 0.0, width);
        limit_ = valueAt(stop / width);
    } else {
        const double stop = std::clamp(scalePixels(lowShown_) + kHandleGap, 0.0, width);
        limit_ = -valueAt(stop / width);
    }
    lastPoint_ = virtualPoint_ = where;
    lastButtons_ = buttons;
    if (CFrame* frame = getFrame())
        frame->beginEdit(dragged_);
    return onMouseMoved(where, buttons);
}

CMouseEventResult CCommenFXSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    hover_ = where;
    if (!dragged_) {
        updateHandles();
        showHint(nearerParameter(where.x));
        setDirty(true);
        return kMouseEventNotHandled;
    }
    const bool fine = (buttons & (kRButton | kShift)) != 0;
    if (fine) {
        if ((lastButtons_ & (kRButton | kShift)) == 0)
            virtualPoint_ = where;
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
    shownBar_ = targetBar_;
    lastPoint_ = where;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CCommenFXSlider::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (dragged_) {
        if (CFrame* frame = getFrame())
            frame->endEdit(dragged_);
    }
    dragged_ = nullptr;
    return kMouseEventHandled;
}

CMouseEventResult CCommenFXSlider::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    hover_ = CPoint(-1.0, -1.0);
    if (CFrame* frame = getFrame())
        frame->setHintText("");
    setDirty(true);
    return CView::onMouseExited(where, buttons);
}

}  // namespace Merra
