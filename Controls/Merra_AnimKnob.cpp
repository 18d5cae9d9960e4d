#include "Controls/Merra_AnimKnob.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "source/editor/CFrameHack.h"

namespace Merra {

namespace {

bool samePoint(const CPoint& a, const CPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

CBitmap* makeComposition(const CRect& size)
{
    auto* bitmap = new CBitmap;
    bitmap->setSize(double(int32_t(size.getWidth())), double(int32_t(size.getHeight())));
    return bitmap;
}

// Shift or the right button make the drag fine.
constexpr CButtonState kFineButtons = kShift | kRButton;
constexpr CButtonState kDragButtons = kLButton | kRButton;

}  // namespace

Merra_AnimKnob::Merra_AnimKnob(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag,
                               int32_t frameCount, double frameHeight, CBitmap* filmStrip, const CPoint& /*offset*/,
                               Ostra::IPluginParameter* parameter)
    : CControl(size, frame, listener, tag, filmStrip),
      hitRadius_(int32_t(size.getWidth() * 0.5)),
      frameCount_(frameCount),
      frameHeight_(int32_t(frameHeight)),
      composition_(makeComposition(size))
{
    displayedValue_ = getValue();
    setParameter(parameter);
}

Merra_AnimKnob::Merra_AnimKnob(const Merra_AnimKnob& other)
    : CControl(other),
      snapValue_(other.snapValue_),
      snapWidth_(other.snapWidth_),
      snapEnabled_(other.snapEnabled_),
      firstPoint_(other.firstPoint_),
      lastPoint_(other.lastPoint_),
      entryValue_(other.entryValue_),
      dragRange_(other.dragRange_),
      currentRange_(other.currentRange_),
      coefficient_(other.coefficient_),
      lastButtons_(other.lastButtons_),
      hitRadius_(other.hitRadius_),
      circularHit_(other.circularHit_),
      fineFactor_(other.fineFactor_),
      fineWheelIncrement_(other.fineWheelIncrement_),
      stepped_(other.stepped_),
      stepCount_(other.stepCount_),
      frameCount_(other.frameCount_),
      frameHeight_(other.frameHeight_),
      composition_(makeComposition(other.getViewSize())),
      lastDrawnKey_(other.lastDrawnKey_),
      displayedValue_(other.displayedValue_),
      glide_(other.glide_),
      glideRate_(other.glideRate_),
      detentsEnabled_(other.detentsEnabled_),
      detents_(other.detents_)
{
}

Merra_AnimKnob::~Merra_AnimKnob()
{
    if (composition_)
        composition_->forget();
}

void Merra_AnimKnob::setDetents(bool enabled, int32_t halfWidth, const float* points, int32_t count)
{
    detentsEnabled_ = enabled;
    if (!enabled)
        return;
    const int32_t n = dragRange_ > 0.0f ? int32_t(std::min(dragRange_, 1.0e7f)) : 0;
    detents_.resize(size_t(n), 0.0f);
    if (n == 0)
        return;
    int32_t g = 0;
    float q = 0.0f;
    for (int32_t i = 0; points && i < count; ++i) {
        const float p = points[i];
        // Points far outside 0..1 land on the ends instead of overflowing the index.
        const auto c = int32_t(std::clamp(double(n) * double(p), -double(n), 2.0 * double(n)));
        const int32_t m = std::clamp(c - halfWidth, 0, n - 1);
        const int32_t e = std::clamp(c + halfWidth, 0, n - 1);
        for (int32_t k = 0; g + k < m; ++k)
            detents_[size_t(g + k)] = q + float(k) * (p - q) / float(m - g);
        for (int32_t j = m; j < e; ++j)
            detents_[size_t(j)] = p;
        g = e;
        q = p;
    }
    if (q < 1.0f && n - 1 - g > 0)
        for (int32_t k = 0; g + k <= n - 2; ++k)
            detents_[size_t(g + k)] = q + float(k) * (1.0f - q) / float(n - 1 - g);
    detents_[size_t(n - 1)] = 1.0f;
}

void Merra_AnimKnob::setKnobRect(const CRect& rect)
{
    setViewSize(rect, true);
    if (composition_)
        composition_->setSize(double(int32_t(rect.getWidth())), double(int32_t(rect.getHeight())));
    // The resized bitmap is blank: compose again even when the position did not change.
    lastComposedKey_ = -100;
    setDirty(true);
}

void Merra_AnimKnob::setStepped(bool stepped)
{
    stepped_ = stepped;
    setDirty(true);
}

double Merra_AnimKnob::valueFromPoint(const CPoint& first, const CPoint& point)
{
    return first.y - point.y;
}

void Merra_AnimKnob::draw(CDrawContext* context)
{
    const float delta = getValue() - displayedValue_;
    if (std::fabs(delta) > kGlideStop && glide_) {
        displayedValue_ = displayedValue_ + 1e-19f + glideRate_ * delta;
        setDirty(true);
    } else {
        displayedValue_ = getValue();
        setDirty(false);
    }

    const int32_t frames = std::max(frameCount_, 1);
    const float p = std::clamp(displayedValue_, 0.0f, 1.0f) * float(frames - 1);
    const auto f = std::clamp(int32_t(std::floor(p)), 0, frames - 1);
    const double y = double(f) * double(frameHeight_);
    const float b = (p - float(f)) * 255.0f;
    const auto key = int32_t(p * 10000.0f);
    CBitmap* strip = getBackground();

    if (composition_) {
        if (strip && key != lastComposedKey_) {
            lastComposedKey_ = key;
            composition_->pixelsChanged = true;
            CDrawContext& own = composition_->ctx;
            own.clearTransparent();
            own.setDrawMode(kAdditiveDrawMode);
            const CRect whole(0, 0, viewSize_.getWidth(), viewSize_.getHeight());
            strip->drawAlphaBlend(&own, whole, CPoint(0, y), uint8_t(int32_t(255.0f - b)));
            if (b != 0.0f)
                strip->drawAlphaBlend(&own, whole, CPoint(0, y + double(frameHeight_)), uint8_t(int32_t(b)));
        }
        if (getEnabled())
            composition_->draw(context, viewSize_, CPoint(0, 0));
        else
            composition_->drawAlphaBlend(context, viewSize_, CPoint(0, 0), kDisabledAlpha);
    } else if (strip) {
        if (getEnabled())
            strip->draw(context, viewSize_, CPoint(0, y));
        else
            strip->drawAlphaBlend(context, viewSize_, CPoint(0, y), kDisabledAlpha);
    }
    lastDrawnKey_ = int32_t(float(f) * 1000.0f + b);
}

bool Merra_AnimKnob::isDirty() const
{
    if (!dirty_) {
        const float x = float(frameCount_ - 1) * displayedValue_;
        const float k = std::floor(x);
        if (int32_t(k * 1000.0f + (x - k) * 255.0f) == lastDrawnKey_)
            return false;
    }
    return CControl::isDirty();
}

void Merra_AnimKnob::setVisible(bool visible)
{
    displayedValue_ = getValue();
    CControl::setVisible(visible);
}

bool Merra_AnimKnob::attached(CView* parent)
{
    displayedValue_ = getValue();
    return CControl::attached(parent);
}

void Merra_AnimKnob::setValue(float value)
{
    CControl::setValue(value);
    if (isVisibleInHierarchy())
        setDirty(true);
    else
        displayedValue_ = getValue();
}

void Merra_AnimKnob::reportValue()
{
    valueChanged();
    performEdit();
    if (CControlListener* listener = getListener())
        listener->valueChanged(this);
}

CMouseEventResult Merra_AnimKnob::applyDraggedValue(float v)
{
    if (v != getOldValue()) {
        displayedValue_ = v;
        setValue(v);
        reportValue();
    }
    updateHint(nullptr);
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult Merra_AnimKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    dragging_ = true;
    if (checkDefaultValue(buttons)) {
        displayedValue_ = getValue();
        dragging_ = false;
        updateHint(nullptr);
        setDirty(true);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    beginEdit();
    firstPoint_ = where;
    lastPoint_ = CPoint(-1, -1);
    currentRange_ = dragRange_;
    const float value = getValue();
    entryValue_ = value;
    // The inverse of the snap mapping, so that the drag starts where the knob stands.
    if (snapEnabled_ && !(buttons & kShift) && std::fabs(value - snapValue_) >= 1e-5f)
        entryValue_ = snapValue_ > value ? value - snapWidth_ : value + snapWidth_;
    if (currentRange_ == 0.0f)
        currentRange_ = kDefaultDragRange;
    coefficient_ = (getMax() - getMin()) / currentRange_;
    lastButtons_ = buttons;
    if (buttons & kDragButtons) {
        if (buttons & kFineButtons) {
            currentRange_ *= fineFactor_;
            coefficient_ = (getMax() - getMin()) / currentRange_;
        }
        lastPoint_ = where;
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult Merra_AnimKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kDragButtons) || !dragging_) {
        if (!hitTest(where, buttons))
            return kMouseEventNotHandled;
        updateHint(nullptr);
        return kMouseEventHandled;
    }
    if (samePoint(where, lastPoint_))
        return kMouseEventHandled;
    setOldValue(getValue());
    lastPoint_ = where;
    const auto d = float(valueFromPoint(firstPoint_, where));
    if (buttons != lastButtons_) {
        currentRange_ = dragRange_;
        if (buttons & kFineButtons)
            currentRange_ *= fineFactor_;
        const float c2 = (getMax() - getMin()) / currentRange_;
        entryValue_ += (coefficient_ - c2) * d;
        coefficient_ = c2;
        lastButtons_ = buttons;
    }
    float v = entryValue_ + d * coefficient_;
    if (detentsEnabled_ && !detents_.empty()) {
        v = detents_[size_t(std::clamp(v, 0.0f, 1.0f) * float(detents_.size() - 1))];
    } else if (snapEnabled_ && !(buttons & kShift)) {
        if (snapValue_ - snapWidth_ <= v && v <= snapValue_ + snapWidth_)
            v = snapValue_;
        else if (snapValue_ > v)
            v += snapWidth_;
        else
            v -= snapWidth_;
    }
    v = std::clamp(v, 0.0f, 1.0f);
    if (stepped_ && stepCount_ >= 2) {
        const int32_t n = stepCount_ - 1;
        v = float(int32_t(std::floor(v * float(n) + 0.5f))) / float(n);
        displayedValue_ = v;
    }
    return applyDraggedValue(v);
}

CMouseEventResult Merra_AnimKnob::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    const CRect& size = viewSize_;
    if (where.x < size.left || where.x > size.right || where.y < size.top || where.y > size.bottom)
        onMouseExited(where, buttons);
    endEdit();
    dragging_ = false;
    return kMouseEventHandled;
}

bool Merra_AnimKnob::hitTest(const CPoint& where, const CButtonState& buttons)
{
    if (!CControl::hitTest(where, buttons))
        return false;
    if (!circularHit_)
        return true;
    const auto cx = int32_t(viewSize_.left + viewSize_.getWidth() * 0.5);
    const auto cy = int32_t(viewSize_.top + viewSize_.getHeight() * 0.5);
    const auto dx = float(where.x - double(cx)), dy = float(where.y - double(cy));
    return std::sqrt(dx * dx + dy * dy) <= float(hitRadius_);
}

bool Merra_AnimKnob::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    if (!getMouseEnabled() || !hitTest(where, buttons) || !getEnabled())
        return false;
    const float increment = (buttons & kShift) ? fineWheelIncrement_ : getWheelInc();
    CControl::setValue(getValue() + distance * increment);
    bounceValue();
    displayedValue_ = getValue();
    beginEdit();
    setValue(getValue());
    reportValue();
    endEdit();
    updateHint(nullptr);
    setDirty(true);
    return true;
}

bool Merra_AnimKnob::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "Merra_AnimKnob") == 0 || CControl::isTypeOf(className));
}

void Merra_AnimKnob::drawFrameShadow(const CRect& rect, CBitmap* bitmap, const CPoint& offset, float intensity)
{
    if (auto* frame = dynamic_cast<CFrameHack*>(getFrame()))
        frame->addShadow(this, rect, bitmap, offset, intensity);
}

}  // namespace Merra
