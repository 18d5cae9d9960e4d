#include "Controls/Merra_ActionButton.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CORE/TickCount.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_DrawingHelpers.h"

namespace Merra {

namespace {

// The step's factor: a full glide at fade speed 1 takes 6 x 60 ms.
constexpr float kFadeFactor = 6.0f;
constexpr float kMomentaryStartLevel = 128.0f;

}  // namespace

Merra_ActionButton::Merra_ActionButton(const CRect& size, CFrame* frame, Ostra::IPluginParameter* parameter,
                                       CBitmap* bitmap, int32_t heightOfOneState, bool fadeOn, float speed)
    : CControl(size, frame, nullptr, 0, bitmap), fade(fadeOn), fadeSpeed(speed), heightOfOneState_(heightOfOneState),
      fadeLevel_(0.0f), lastTick_(0)
{
    updateHitRect();
    setParameter(parameter);
    fadeLevel_ = on_ ? 255.0f : 0.0f;
    lastTick_ = ticks();
}

Merra_ActionButton::Merra_ActionButton(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag,
                                       CBitmap* bitmap, int32_t heightOfOneState, bool fadeOn, float speed)
    : CControl(size, frame, listener, tag, bitmap), fade(fadeOn), fadeSpeed(speed),
      heightOfOneState_(heightOfOneState), fadeLevel_(255.0f), lastTick_(0)
{
    updateHitRect();
}

uint32_t Merra_ActionButton::ticks()
{
    CFrame* frame = getFrame();
    return frame ? frame->getTicks() : getTickCount();
}

void Merra_ActionButton::updateHitRect()
{
    hitRect_ = viewSize_;
    CBitmap* bitmap = getBackground();
    if (!bitmap)
        return;
    if (heightOfOneState_ == 0)
        heightOfOneState_ = int32_t(bitmap->getHeight() / 2);
    hitRect_.right = hitRect_.left + bitmap->getWidth();
    hitRect_.bottom = hitRect_.top + heightOfOneState_;
}

void Merra_ActionButton::setViewSize(const CRect& rect, bool invalidate)
{
    CControl::setViewSize(rect, invalidate);
    updateHitRect();
}

bool Merra_ActionButton::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "Merra_ActionButton") == 0 || CControl::isTypeOf(className));
}

CMessageResult Merra_ActionButton::notify(CBaseObject* sender, const char* message)
{
    if (messageCallback && messageCallback(sender, message) == kMessageNotified)
        return kMessageNotified;
    return CControl::notify(sender, message);
}

void Merra_ActionButton::setValue(float value)
{
    CControl::setValue(value);
    on_ = value > 0.5f;
    lastTick_ = ticks();
    setDirty(true);
}

CMouseEventResult Merra_ActionButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!hitRect_.pointInside(where) || !(buttons & (kLButton | kRButton)))
        return kMouseEventHandled;
    beginEdit();
    if (mode_ == kMomentary) {
        on_ = true;
        fadeLevel_ = kMomentaryStartLevel;
    } else if (mode_ == kToggle) {
        on_ = !on_;
    }
    lastTick_ = ticks();
    setValue(on_ ? 1.0f : 0.0f);
    valueChanged();
    performEditParam(getParameter());
    if (CControlListener* listener = getListener())
        listener->valueChanged(this);
    if (clickCallback)
        clickCallback(buttons);
    updateHint(nullptr);
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult Merra_ActionButton::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    const bool wasOn = on_;
    if (mode_ == kMomentary && on_) {
        on_ = false;
        lastTick_ = ticks();
        setValue(0.0f);
        valueChanged();
        if (CControlListener* listener = getListener())
            listener->valueChanged(this);
        if (Ostra::IPluginParameter* parameter = getParameter())
            performEditParam(parameter);
        updateHint(nullptr);
    }
    endEdit();
    setDirty(true);
    if (wasOn && releaseCallback)
        releaseCallback(0);
    return kMouseEventHandled;
}

CMouseEventResult Merra_ActionButton::onMouseMoved(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    updateHint(nullptr);
    return kMouseEventHandled;
}

CMouseEventResult Merra_ActionButton::onMouseEntered(CPoint& where, const CButtonState& buttons)
{
    if (!hovered_) {
        hovered_ = true;
        setDirty(true);
    }
    return CControl::onMouseEntered(where, buttons);
}

CMouseEventResult Merra_ActionButton::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    if (hovered_) {
        hovered_ = false;
        setDirty(true);
    }
    return CControl::onMouseExited(where, buttons);
}

void Merra_ActionButton::draw(CDrawContext* context)
{
    CBitmap* bitmap = getBackground();
    if (!bitmap || !context)
        return;
    const float savedAlpha = context->getGlobalAlpha();
    context->setGlobalAlpha(savedAlpha * alpha_);
    if (!keepClip)
        context->resetClipRect();

    const CPoint first = bitmapOffset_;
    const CPoint second(bitmapOffset_.x, bitmapOffset_.y + heightOfOneState_);
    bool stillFading = false;
    if (!fade) {
        bitmap->draw(context, hitRect_, on_ != inverted ? second : first);
    } else {
        const float step = getAnimationStep(lastTick_, kFadeFactor) * 255.0f * fadeSpeed;
        float level = on_ ? fadeLevel_ + step : fadeLevel_ - step;
        level = std::isnan(level) ? (on_ ? 255.0f : 0.0f) : std::clamp(level, 0.0f, 255.0f);
        fadeLevel_ = level;
        bitmap->draw(context, hitRect_, inverted ? second : first);
        if (on_ || fadeLevel_ > 0.0f) {
            const int32_t alpha = std::clamp(int32_t(fadeLevel_ + 0.01f), int32_t(0), int32_t(255));
            bitmap->drawAlphaBlend(context, hitRect_, inverted ? first : second, uint8_t(alpha));
        }
        stillFading = on_ ? fadeLevel_ != 255.0f : fadeLevel_ != 0.0f;
    }
    context->setGlobalAlpha(savedAlpha);
    setDirty(stillFading);
}

}  // namespace Merra
