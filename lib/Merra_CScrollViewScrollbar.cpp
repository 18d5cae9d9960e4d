#include "lib/Merra_CScrollViewScrollbar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CORE/TickCount.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"

namespace Merra {

namespace {

CRect inset(const CRect& rect, double by) { return CRect(rect.left + by, rect.top + by, rect.right - by, rect.bottom - by); }

bool inside(const CRect& rect, const CPoint& p)
{
    return p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
}

constexpr int32_t kFirstRepeatMs = 250;
constexpr int32_t kRepeatMs = 100;
constexpr double kShortestScroller = 7.0;

}  // namespace

CScrollViewScrollbar::CScrollViewScrollbar(const CRect& size, CControlListener* listener, int32_t tag,
                                           int32_t direction, const CRect& scrollSize)
    : CControl(size, nullptr, listener, tag), direction_(direction), scrollSize_(scrollSize), scrollerArea_(inset(size, 2))
{
    setWheelInc(0.05f);
    calculateScrollerLength();
}

CScrollViewScrollbar::CScrollViewScrollbar(const CScrollViewScrollbar& other)
    : CControl(other),
      CTimerObject(),
      direction_(other.direction_),
      scrollSize_(other.scrollSize_),
      scrollerArea_(other.scrollerArea_),
      overlapFactor_(other.overlapFactor_),
      scrollerLength_(other.scrollerLength_),
      frameColour_(other.frameColour_),
      scrollerColour_(other.scrollerColour_),
      backgroundColour_(other.backgroundColour_),
      drawer_(other.drawer_),
      scrollSizeSource_(other.scrollSizeSource_)
{
    calculateScrollerLength();
}

CScrollViewScrollbar::~CScrollViewScrollbar() { unregisterTimer(this); }

bool CScrollViewScrollbar::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CScrollViewScrollbar") == 0 || CControl::isTypeOf(className));
}

void CScrollViewScrollbar::setValue(float value)
{
    CControl::setValue(value <= 0.0f ? 0.0f : std::min(value, 1.0f));
}

void CScrollViewScrollbar::setScrollSize(const CRect& size)
{
    scrollSize_ = CRect(0, 0, size.getWidth(), size.getHeight());
    calculateScrollerLength();
    setDirty(true);
}

void CScrollViewScrollbar::setViewSize(const CRect& rect, bool invalidate)
{
    scrollerArea_ = inset(rect, 2);
    CControl::setViewSize(rect, invalidate);
    setMouseableArea(rect);
}

bool CScrollViewScrollbar::removed(CView* parent)
{
    // Before the frame link goes: the repeat reads it on the timer thread.
    unregisterTimer(this);
    stepping_ = false;
    return CControl::removed(parent);
}

void CScrollViewScrollbar::calculateScrollerLength()
{
    const bool horizontal = direction_ == kHorizontal;
    const double length = horizontal ? viewSize_.getWidth() : viewSize_.getHeight();
    const double extent = horizontal ? scrollSize_.getWidth() : scrollSize_.getHeight();
    const float ratio = float(length) / float(extent);
    double result = ratio < 1.0f ? length * ratio : 0.0;
    if (result != scrollerLength_) {
        if (result > 0.0 && result < kShortestScroller)
            result = kShortestScroller;
        scrollerLength_ = result;
        setDirty(true);
    }
}

void CScrollViewScrollbar::getScrollerRect(CRect& rect) const
{
    const double value = getValue();
    const CRect& area = scrollerArea_;
    const double length = scrollerLength_;
    if (direction_ == kHorizontal) {
        const double p = (area.getWidth() - length) * value;
        rect = CRect(area.left + p, area.top, area.left + length + p, area.bottom);
    } else {
        const double p = (area.getHeight() - length) * value;
        rect = CRect(area.left, area.top + p, area.right, area.top + length + p);
    }
}

void CScrollViewScrollbar::draw(CDrawContext* context)
{
    const CRect track = viewSize_;
    if (drawer_) {
        drawer_->drawBackground(context, track, direction_, this);
    } else {
        context->setLineWidth(1);
        context->setFillColor(backgroundColour_);
        context->setFrameColor(frameColour_);
        context->drawRect(track, kDrawFilledAndStroked);
    }
    if (scrollerLength_ > 0.0) {
        CRect scroller;
        getScrollerRect(scroller);
        if (drawer_) {
            drawer_->drawScroller(context, scroller, direction_, this);
        } else {
            context->setLineWidth(1);
            context->setFillColor(scrollerColour_);
            context->setFrameColor(frameColour_);
            context->drawRect(scroller, kDrawFilledAndStroked);
        }
    }
    setDirty(false);
}

void CScrollViewScrollbar::tellListener(int32_t source)
{
    if (CControlListener* listener = getListener()) {
        changeSource_ = source;
        listener->valueChanged(this);
        changeSource_ = 0;
    }
}

void CScrollViewScrollbar::doStepping()
{
    const bool horizontal = direction_ == kHorizontal;
    const float page =
        float(scrollerLength_) / float(horizontal ? scrollerArea_.getWidth() : scrollerArea_.getHeight());
    CRect scroller;
    getScrollerRect(scroller);
    if (stepping_ && (!inside(viewSize_, startPoint_) || inside(scroller, startPoint_)))
        return;  // the scroller has reached the point
    const double start = horizontal ? scroller.left : scroller.top;
    const bool before = horizontal ? start > startPoint_.x : startPoint_.y < start;
    const float value = getValue();
    const float next = std::clamp(before ? value - page : value + page, 0.0f, 1.0f);
    if (next == value)
        return;
    CControl::setValue(next);
    tellListener(kChangePageStep);
    setDirty(true);
}

CMouseEventResult CScrollViewScrollbar::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons != kLButton || scrollerLength_ == 0.0)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    getScrollerRect(scrollerRect_);
    startPoint_ = where;
    scrolling_ = inside(scrollerRect_, where);
    if (scrolling_) {
        mouseDown_ = true;
        setDirty(true);
        return kMouseEventHandled;
    }
    if (inside(scrollerArea_, where)) {
        doStepping();
        stepping_ = true;
        registerTimer(this, kFirstRepeatMs, false);
        return kMouseEventHandled;
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CScrollViewScrollbar::onTimer(int32_t /*elapsedMs*/)
{
    // The GUI thread may hold the frame lock while it waits for the timer lock that this pass
    // holds: only try it, and come back at the next pass when it is busy.
    CFrame* frame = getFrame();
    if (frame && !frame->tryLock()) {
        registerTimer(this, getTimerTick(), false);
        return;
    }
    doStepping();
    registerTimer(this, kRepeatMs, false);
    if (frame)
        frame->unlock();
}

CMouseEventResult CScrollViewScrollbar::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    mouseDown_ = false;
    // Waits for a running repeat; none comes after it.
    unregisterTimer(this);
    stepping_ = false;
    scrolling_ = false;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CScrollViewScrollbar::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton) || !mouseDown_)
        return kMouseEventHandled;
    float v;
    if (direction_ == kHorizontal)
        v = float(where.x - (startPoint_.x - scrollerRect_.left) - scrollerArea_.left) /
            float(scrollerArea_.getWidth() - scrollerRect_.getWidth());
    else
        v = float(where.y - (startPoint_.y - scrollerRect_.top) - scrollerArea_.top) /
            float(scrollerArea_.getHeight() - scrollerRect_.getHeight());
    // A scroller as long as its area has no travel: 0 / 0 moves nothing.
    if (!std::isnan(v)) {
        v = std::clamp(v, 0.0f, 1.0f);
        if (v != getValue()) {
            CControl::setValue(v);
            tellListener(kChangeDrag);
        }
    }
    setDirty(true);
    return kMouseEventHandled;
}

bool CScrollViewScrollbar::onWheelAxis(const CPoint& /*where*/, int32_t axis, float distance,
                                       const CButtonState& buttons)
{
    if (!getMouseEnabled())
        return false;
    // Every event sets the speed before use, whatever setWheelSpeed stored.
    wheelSpeed_ = 0.2f;
    const uint32_t now = getFrame() ? getFrame()->getTicks() : getTickCount();
    const uint32_t dt = now - lastWheelTime_;
    const float t = float(100 - std::min<uint32_t>(100, dt)) / 100.0f;
    lastWheelTime_ = now;
    const double extent = std::max(scrollSize_.getWidth(), scrollSize_.getHeight());
    if (extent > 0)
        setWheelInc(float(((3.0f * t / (2.0f * t + 1.0f)) * 200.0f + 14.0f) / extent * wheelSpeed_));
    if (direction_ == kHorizontal && axis == 1)
        distance = -distance;
    const float step = (buttons & kShift) ? distance * 0.1f * getWheelInc() : distance * getWheelInc();
    CControl::setValue(getValue() - step);
    bounceValue();
    tellListener(kChangeWheel);
    setDirty(true);
    return true;
}

}  // namespace Merra
