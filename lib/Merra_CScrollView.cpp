/*
 * Scrolls content by moving the child views themselves inside an inner container, which sits
 * beside the scrollbars in the scroll view. A bar's value goes through valueChanged into
 * targetOffset; currentOffset follows at once or step by step in drawRect, and applyOffset shifts
 * the children by the difference from appliedOffset_. That field records where the children stand,
 * so it must change together with them. Signs differ by axis: horizontal offsets are added to x
 * and go negative towards the right end, vertical ones are subtracted from y and grow downwards.
 */
#include "lib/Merra_CScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CScrollViewScrollbar.h"

namespace Merra {

namespace {

// Counts the right and bottom edges as inside, unlike CRect::pointInside.
bool insideWithEdges(const CRect& rect, const CPoint& p)
{
    return p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
}

// The mouseable area travels with the view: hit tests must find children where they show.
void moveChild(CView* child, double dx, double dy, bool invalidate)
{
    // View and area are shifted by the same amount but kept separate, so an area that is larger or
    // smaller than its view stays that way.
    CRect rect = child->getViewSize();
    rect.offset(CPoint(dx, dy));
    CRect area = child->getMouseableArea();
    area.offset(CPoint(dx, dy));
    child->setViewSize(rect, invalidate);
    child->setMouseableArea(area);
}

}  // namespace

// Scroll container ------------------------------------------------------------------------------

CScrollContainer::CScrollContainer(const CRect& size, const CRect& containerSize, CFrame* frame, CBitmap* background,
                                   IScrollContainerPainter* painter)
    : CViewContainer(size, frame, background), containerSize_(containerSize), painter_(painter)
{
    // While transparent, applyOffset marks the whole container dirty after a shift; this is the
    // starting state.
    setTransparency(true);
}

// The copied children stand where the source shows them, so the copy keeps the offset they
// carry and rests there.
CScrollContainer::CScrollContainer(const CScrollContainer& other)
    : CViewContainer(other),
      targetOffset(other.currentOffset),
      currentOffset(other.currentOffset),
      containerSize_(other.containerSize_),
      appliedOffset_(other.appliedOffset_)
{
}

bool CScrollContainer::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CScrollContainer") == 0 || CViewContainer::isTypeOf(className));
}

CMessageResult CScrollContainer::notify(CBaseObject* sender, const char* message)
{
    // The base is asked first, then the children in order until one reports the message as
    // handled. If none does, the last child's answer is returned, or the base's when there are no
    // children.
    CMessageResult result = CViewContainer::notify(sender, message);
    if (result == kMessageNotified)
        return result;
    for (int32_t i = 0; i < CViewContainer::getNbViews(); ++i) {
        result = CViewContainer::getView(i)->notify(sender, message);
        if (result == kMessageNotified)
            break;
    }
    return result;
}

bool CScrollContainer::isDirty() const
{
    if (dirty_)
        return true;
    // Children are placed relative to the container, so the visible part is 0 to width and 0 to
    // height. A dirty child outside it causes no redraw: with height 50, one whose top is at 60 is
    // passed over until it scrolls in.
    const double width = viewSize_.getWidth(), height = viewSize_.getHeight();
    for (int32_t i = 0; i < CViewContainer::getNbViews(); ++i) {
        const CView* child = CViewContainer::getView(i);
        if (!child->isDirty())
            continue;
        const CRect& r = child->getViewSize();
        if (r.right >= 0 && r.left <= width && r.bottom >= 0 && r.top <= height)
            return true;
    }
    return false;
}

bool CScrollContainer::addView(CView* view)
{
    const bool added = CViewContainer::addView(view);
    // The caller gives the position in unscrolled content. With 40 units scrolled down, a view at
    // top 100 is put at 60, in line with its siblings; later scrolls move it by differences alone.
    if (added)
        moveChild(view, appliedOffset_.x, -appliedOffset_.y, true);
    return added;
}

bool CScrollContainer::addViewWithArea(CView* view, const CRect& mouseableArea, bool mouseEnabled)
{
    // If the base refuses the view, its mouse settings stay as they were.
    if (!CViewContainer::addView(view))
        return false;
    view->setMouseEnabled(mouseEnabled);
    view->setMouseableArea(mouseableArea);
    return true;
}

void CScrollContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    // A painter replaces the base's background entirely.
    if (!painter_) {
        CViewContainer::drawBackgroundRect(context, rect);
        return;
    }
    CRect moved = rect;
    moved.offset(currentOffset);
    painter_->paint(context, moved);
}

void CScrollContainer::setContainerSize(const CRect& size)
{
    containerSize_ = size;
    // Keeps the offset within the new extent: 300 becomes 200 when the height shrinks to 200. The
    // lower limits are applied in applyOffset.
    currentOffset.x = std::min(size.getWidth(), currentOffset.x);
    currentOffset.y = std::min(size.getHeight(), currentOffset.y);
    // Ends a smooth scroll under way, whose target may lie outside the new size.
    targetOffset = currentOffset;
    applyOffset();
    setDirty(true);
}

// The caller's point is limited in place, so it holds the accepted offset afterwards. Without
// immediate the children stay put, and the redraw asked for at the end starts the glide.
void CScrollContainer::setScrollOffset(CPoint& offset, bool immediate)
{
    offset.x = std::min(offset.x, containerSize_.getWidth());
    offset.y = std::min(offset.y, containerSize_.getHeight());
    targetOffset = offset;
    if (immediate) {
        currentOffset = offset;
        applyOffset();
    }
    setDirty(true);
}

void CScrollContainer::applyOffset()
{
    const CRect& c = containerSize_;
    // Rounded down so children move by whole units; the fraction stays in currentOffset for the
    // next smooth step. A container from 0 to 100 allows x from -100 to 100.
    const double x = std::min(c.right, std::max(c.left - c.getWidth(), std::floor(currentOffset.x)));
    const double y = std::min(c.bottom, std::max(c.top, std::floor(currentOffset.y)));
    const double dx = x - appliedOffset_.x;
    // Reversed against x: going from 30 to 40 gives -10, which moves the children up.
    const double dy = appliedOffset_.y - y;
    if (dx == 0 && dy == 0)
        return;
    // Children are moved without invalidating each one; a transparent container marks itself dirty
    // once instead.
    for (int32_t i = 0; i < CViewContainer::getNbViews(); ++i)
        moveChild(CViewContainer::getView(i), dx, dy, false);
    // Must be stored with the move, or the next call would shift the children by the same distance
    // again.
    appliedOffset_ = CPoint(x, y);
    if (getTransparency())
        setDirty(true);
}

void CScrollContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // One smooth-scroll step per redraw; within a pixel the target is taken as it is.
    const float ex = std::fabs(float(targetOffset.x - currentOffset.x));
    const float ey = std::fabs(float(targetOffset.y - currentOffset.y));
    if (ex < 1.0f)
        currentOffset.x = targetOffset.x;
    if (ey < 1.0f)
        currentOffset.y = targetOffset.y;
    bool animating = false;
    // ex and ey date from before the snap, so the last fraction of a unit is applied too. From 0
    // to 10 the offset goes 3, 5.1, 6.57 and so on; after seven steps 0.82 is left, the eighth
    // redraw lands on 10 and the ninth finds nothing to do.
    if (ex > 0.0f || ey > 0.0f) {
        currentOffset.x += (targetOffset.x - currentOffset.x) * 0.3;
        currentOffset.y += 0.3 * (targetOffset.y - currentOffset.y);
        // Comes before painting, so this redraw already shows the new position.
        applyOffset();
        animating = true;
    }

    CPoint savedOffset;
    // Pushed before the clip is read, since the clip, r and the children are handled in the
    // container's own coordinates.
    pushDrawOffset(context, savedOffset);
    CRect r = updateRect;
    // Cut first, while both are in the parent's coordinates, then translated: update 0, 0, 100,
    // 100 on a view at 50, 50, 150, 150 gives 0, 0, 50, 50.
    r.bound(viewSize_);
    r.offset(CPoint(-viewSize_.left, -viewSize_.top));
    const CRect savedClip = context->getClipRectLocal();
    CRect clip = r;
    clip.bound(savedClip);
    context->setClipRect(clip);

    drawBackgroundRect(context, r);
    // The loop runs over a snapshot, so its length and order hold even if drawing a child changes
    // the container's list. runDeferredRemovals waits until the loop is over.
    drawList_.clear();
    for (int32_t i = 0; i < CViewContainer::getNbViews(); ++i)
        drawList_.push_back(CViewContainer::getView(i));
    for (CView* child : drawList_) {
        if (child->isVisible() && isChildVisibleInRect(child, r))
            drawChildInClip(context, child, clip, &r);
    }
    runDeferredRemovals();

    // The clip goes back before the offset is popped because it was read under that offset.
    context->setClipRect(savedClip);
    popDrawOffset(context, savedOffset);
    // A moving scroll keeps the container dirty, so the next redraw takes the next step.
    setDirty(animating);
}

// Scroll view -----------------------------------------------------------------------------------

CScrollView::CScrollView(const CRect& size, const CRect& containerSize, CFrame* frame, int32_t style,
                         double scrollbarWidth, CBitmap* background, IScrollContainerPainter* painter)
    : CViewContainer(size, frame, background),
      scrollbarWidth_(int32_t(scrollbarWidth)),
      containerSize_(containerSize),
      style_(style | kDontDrawFrame)
{
    const double w = size.getWidth(), h = size.getHeight(), s = scrollbarWidth_;
    // Tests the argument, not style_, in which kDontDrawFrame is set regardless. Example with that
    // bit, both bars, 200 by 100 and width 16: horizontal bar 0, 84, 185, 100, vertical bar 184,
    // 0, 200, 85, and the inner area ends at 183, 84.
    CRect inner = (style & kDontDrawFrame) ? CRect(0, 0, w - 1, h - 1) : CRect(1, 1, w - 2, h - 2);
    if (style & kHorizontalScrollbar) {
        const CRect bar(0, h - s, (style & kVerticalScrollbar) ? w - s + 1 : w, h);
        // The number after the listener is the tag by which barOf and valueChanged tell the bars
        // apart: 0 horizontal, 1 vertical.
        horizontalBar_ = new CScrollViewScrollbar(bar, this, 0, CScrollViewScrollbar::kHorizontal, containerSize);
        // Calls the base explicitly: this class's own addView hands views to the scroll container,
        // which does not exist yet.
        CViewContainer::addView(horizontalBar_);
        inner.bottom = h - s;
    }
    if (style & kVerticalScrollbar) {
        const double b = (style & kHorizontalScrollbar) ? h - s + 1 : h;
        const CRect bar = (style & kVerticalScrollbarLeft) ? CRect(0, 0, s, b) : CRect(w - s, 0, w, b);
        verticalBar_ = new CScrollViewScrollbar(bar, this, 1, CScrollViewScrollbar::kVertical, containerSize);
        CViewContainer::addView(verticalBar_);
        if (style & kVerticalScrollbarLeft)
            inner.left = s + 1;
        else
            inner.right = w - s - 1;
    }
    // Created after both bars, when their strips have been taken off the inner area.
    scrollContainer_ = new CScrollContainer(inner, containerSize, frame, background, painter);
    scrollContainer_->setTransparency(true);
    CViewContainer::addView(scrollContainer_);
}

CScrollView::CScrollView(const CScrollView& other)
    : CViewContainer(other),
      CControlListener(other),
      immediateScrolling(other.immediateScrolling),
      scrollbarWidth_(other.scrollbarWidth_),
      containerSize_(other.containerSize_),
      style_(other.style_)
{
    // Drops what the base copy brought along. Bars and container are then copied singly, so that
    // the member pointers refer to this view's own children.
    CViewContainer::removeAll(true);
    if ((style_ & kHorizontalScrollbar) && other.horizontalBar_) {
        horizontalBar_ = static_cast<CScrollViewScrollbar*>(other.horizontalBar_->newCopy());
        // Connects the bar to this view, so that scrolling the copy does not move the source.
        horizontalBar_->setListener(this);
        CViewContainer::addView(horizontalBar_);
    }
    if ((style_ & kVerticalScrollbar) && other.verticalBar_) {
        verticalBar_ = static_cast<CScrollViewScrollbar*>(other.verticalBar_->newCopy());
        verticalBar_->setListener(this);
        CViewContainer::addView(verticalBar_);
    }
    if (other.scrollContainer_) {
        scrollContainer_ = static_cast<CScrollContainer*>(other.scrollContainer_->newCopy());
        CViewContainer::addView(scrollContainer_);
    }
}

bool CScrollView::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CScrollView") == 0 || CViewContainer::isTypeOf(className));
}

CMessageResult CScrollView::notify(CBaseObject* sender, const char* message)
{
    const CMessageResult result = CViewContainer::notify(sender, message);
    if (result != kMessageNotified && scrollContainer_)
        return scrollContainer_->notify(sender, message);
    return result;
}

void CScrollView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CViewContainer::drawRect(context, updateRect);
    setDirty(false);
}

void CScrollView::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    CViewContainer::drawBackgroundRect(context, rect);
}

void CScrollView::setTransparency(bool transparent)
{
    CViewContainer::setTransparency(transparent);
    if (scrollContainer_)
        scrollContainer_->setTransparency(transparent);
}

// Content views live in the scroll container -----------------------------------------------------

bool CScrollView::addViewWithArea(CView* view, const CRect& mouseableArea, bool mouseEnabled)
{
    return scrollContainer_ && scrollContainer_->addViewWithArea(view, mouseableArea, mouseEnabled);
}

bool CScrollView::addView(CView* view) { return scrollContainer_ && scrollContainer_->addView(view); }

bool CScrollView::removeView(CView* view, bool withForget)
{
    return scrollContainer_ && scrollContainer_->removeView(view, withForget);
}

// The argument is ignored and content is removed with true; having no container counts as success.
// Bars and container stay, as they are children of the base.
bool CScrollView::removeAll(bool /*withForget*/) { return !scrollContainer_ || scrollContainer_->removeAll(true); }

bool CScrollView::isChild(const CView* view) const { return scrollContainer_ && scrollContainer_->isChild(view); }

int32_t CScrollView::getNbViews() const { return scrollContainer_ ? scrollContainer_->getNbViews() : 0; }

CView* CScrollView::getView(int32_t index) const { return scrollContainer_ ? scrollContainer_->getView(index) : nullptr; }

// Geometry ----------------------------------------------------------------------------------------

CScrollViewScrollbar* CScrollView::barOf(int32_t tag) const
{
    // Gives null for other tags and for a bar the style did not ask for.
    return tag == 1 ? verticalBar_ : tag == 0 ? horizontalBar_ : nullptr;
}

const CPoint& CScrollView::getScrollOffset() const
{
    // Gives the returned reference something to refer to when there is no container. Otherwise it
    // refers to the live offset, which changes during a smooth scroll.
    static const CPoint none;
    return scrollContainer_ ? scrollContainer_->currentOffset : none;
}

void CScrollView::getVisibleArea(CRect& rect) const
{
    // Starts at 0, 0 whatever the scroll position: it is the window's size, not the part of the
    // content in view.
    rect = scrollContainer_ ? CRect(0, 0, scrollContainer_->getViewSize().getWidth(),
                                    scrollContainer_->getViewSize().getHeight())
                            : CRect();
}

void CScrollView::getScrollContainerSize(CRect& rect) const
{
    rect = scrollContainer_ ? scrollContainer_->getViewSize() : CRect();
}

void CScrollView::setScrollOffset(CPoint offset)
{
    if (!scrollContainer_)
        return;
    scrollContainer_->setScrollOffset(offset, true);
}

void CScrollView::validateScrollOffset()
{
    if (!scrollContainer_)
        return;
    // Finishes a smooth scroll in one jump, so the children stand at their final places.
    scrollContainer_->currentOffset = scrollContainer_->targetOffset;
    scrollContainer_->applyOffset();
}

void CScrollView::recalculateSubViews(int32_t visibleBars)
{
    // A bit for a bar that was never created is ignored, so no room is reserved for it.
    const bool horizontal = horizontalBar_ && (visibleBars & kHorizontalScrollbar);
    const bool vertical = verticalBar_ && (visibleBars & kVerticalScrollbar);
    if (horizontalBar_)
        horizontalBar_->setVisible(horizontal);
    if (verticalBar_)
        verticalBar_->setVisible(vertical);
    if (!scrollContainer_)
        return;
    const double w = viewSize_.getWidth(), h = viewSize_.getHeight(), s = scrollbarWidth_;
    // Hidden bars give their strip back. At 200 by 100 with width 16 and just the right-hand
    // vertical bar shown, the area is 0, 0, 183, 99.
    CRect inner(0, 0, w - 1, h - 1);
    if (horizontal)
        inner.bottom = h - s;
    if (vertical) {
        if (style_ & kVerticalScrollbarLeft)
            inner.left = s + 1;
        else
            inner.right = w - s - 1;
    }
    scrollContainer_->setViewSize(inner, true);
    scrollContainer_->setMouseableArea(inner);
}

void CScrollView::setViewSize(const CRect& rect, bool invalidate)
{
    CViewContainer::setViewSize(rect, invalidate);
    if (verticalBar_) {
        CRect bar = verticalBar_->getViewSize();
        bar.bottom = bar.top + rect.getHeight();
        verticalBar_->setViewSize(bar, true);
        verticalBar_->setScrollSize(verticalBar_->getScrollSize());
    }
    if (scrollContainer_) {
        CRect inner = scrollContainer_->getViewSize();
        inner.right = inner.left + rect.getWidth();
        inner.bottom = inner.top + rect.getHeight();
        scrollContainer_->setViewSize(inner, true);
        scrollContainer_->setMouseableArea(inner);
    }
}

void CScrollView::setContainerSize(const CRect& size, bool keepVisibleArea)
{
    // Stored before follow runs, because valueChanged computes the offset from it.
    containerSize_ = size;
    if (scrollContainer_)
        scrollContainer_->setContainerSize(size);
    const double visibleWidth = scrollContainer_ ? scrollContainer_->getViewSize().getWidth() : 0.0;
    const double visibleHeight = scrollContainer_ ? scrollContainer_->getViewSize().getHeight() : 0.0;
    // One axis: the bar's new extent, and a value that keeps the visible part where it was.
    auto follow = [&](CScrollViewScrollbar* bar, double oldExtent, double newExtent, double own, double visible) {
        // Read before the bar gets its new size, so the calculation rests on the old position.
        const float oldValue = bar->getValue();
        bar->setScrollSize(size);
        bar->setDirty(true);
        // Content smaller than the whole view goes back to the start.
        if (own > newExtent) {
            bar->setValue(0.0f);
        } else if (keepVisibleArea && newExtent != oldExtent) {
            // Keeps the same offset in units. With 100 visible, value 0.5 of extent 500 is offset
            // 200; at extent 900 the value becomes 0.5 * 400 / 800 = 0.25, again 200. If the
            // content shrinks too far for that, the clamp stops at its end.
            double divisor = newExtent - visible;
            if (divisor == 0)
                divisor = 1;
            bar->setValue(std::clamp(float(oldValue * (oldExtent - visible) / divisor), 0.0f, 1.0f));
        }
        // Called even when the value is unchanged, since the same value means another offset over
        // the new range.
        valueChanged(bar);
    };
    // The old extent is read from the bar as an argument, before follow replaces it.
    if (verticalBar_)
        follow(verticalBar_, verticalBar_->getScrollSize().getHeight(), size.getHeight(), viewSize_.getHeight(),
               visibleHeight);
    if (horizontalBar_)
        follow(horizontalBar_, horizontalBar_->getScrollSize().getWidth(), size.getWidth(), viewSize_.getWidth(),
               visibleWidth);
}

void CScrollView::makeRectVisible(const CRect& rect)
{
    if (!scrollContainer_)
        return;
    // The rectangle is given as currently shown, not in unscrolled content, so the corrections
    // below are added to the current offset.
    const CPoint current = scrollContainer_->currentOffset;
    double cx = current.x, cy = current.y;
    const double w = scrollContainer_->getViewSize().getWidth();
    const double h = scrollContainer_->getViewSize().getHeight();
    const double t = scrollContainer_->getViewSize().top;
    if (rect.top >= t && rect.bottom <= h && rect.left >= 0 && rect.right <= w)
        return;
    // Tested first, so a rectangle taller than the window is aligned by its top.
    if (t > rect.top)
        cy -= t - rect.top;
    else if (rect.bottom > h)
        cy += rect.bottom - h;
    // Content that starts at 0 and is wider than the view stays where it is.
    if (rect.left < 0)
        cx -= rect.left;
    else if (rect.right > w && rect.left != 0)
        cx -= rect.right - w;
    // Nothing to correct, so the bars keep their values.
    if (cx == current.x && cy == current.y)
        return;
    const double cw = containerSize_.getWidth(), ch = containerSize_.getHeight();
    if (verticalBar_) {
        // Scrolling goes through the bars, so thumb and content agree and an axis without a bar
        // stays put. With offset 70, window height 100 and a bottom edge at 130, cy is 100; over
        // content 500 high the value is 100 / 400 = 0.25, which valueChanged turns back into 100.
        const double range = ch - h;
        verticalBar_->setValue(range == 0 ? 0.0f : float(std::min(range, std::max(0.0, cy)) / range));
        valueChanged(verticalBar_);
    }
    if (horizontalBar_) {
        const double range = cw - w;
        // Negated because horizontal offsets run negative while bar values run from 0 to 1.
        horizontalBar_->setValue(range == 0 ? 0.0f : std::clamp(float(-cx / range), 0.0f, 1.0f));
        valueChanged(horizontalBar_);
    }
}

// Events ------------------------------------------------------------------------------------------

bool CScrollView::onWheelAxis(const CPoint& where, int32_t axis, float distance, const CButtonState& buttons)
{
    if (!insideWithEdges(viewSize_, where))
        return false;
    // Children get the wheel first, so a scrollable view inside the content can use it; what they
    // leave goes to the bar of that axis.
    const bool routed = CViewContainer::onWheelAxis(where, axis, distance, buttons);
    if (routed)
        return true;
    if (axis == 1 && verticalBar_)
        return verticalBar_->onWheelAxis(where, axis, distance, buttons);
    if (axis == 0 && horizontalBar_)
        return horizontalBar_->onWheelAxis(where, axis, -distance, buttons);
    return routed;
}

void CScrollView::valueChanged(CControl* control)
{
    if (!scrollContainer_ || !control)
        return;
    const float v = control->getValue();
    const int32_t tag = control->getTag();
    const CRect& visible = scrollContainer_->getViewSize();
    const double vw = visible.getWidth(), vh = visible.getHeight();
    const double cw = containerSize_.getWidth(), ch = containerSize_.getHeight();
    const double cx = scrollContainer_->currentOffset.x, cy = scrollContainer_->currentOffset.y;
    CScrollViewScrollbar* bar = barOf(tag);
    // Dragging the thumb moves the content at once, so it keeps up with the pointer. Other changes
    // glide unless immediate scrolling is set on the view or in its style.
    const bool immediate =
        immediateScrolling ||
        (bar && (bar->getChangeSource() == CScrollViewScrollbar::kChangeDrag || (style_ & kImmediateScrolling)));

    CScrollContainer& sc = *scrollContainer_;
    // Without now, just the target changes and drawRect closes the distance over the following
    // redraws.
    auto moveTo = [&sc](double x, double y, bool now) {
        sc.targetOffset = CPoint(x, y);
        if (now) {
            sc.currentOffset = sc.targetOffset;
            sc.applyOffset();
        }
    };
    if (tag == 1) {
        // moveTo sets both axes, so the other one is given its current position; a glide still
        // running there stops at that point.
        const double x = std::min(cw, cx);
        // Value 0.5 with content 500 high and a window of 100 gives offset 200, cut to whole
        // units. Content that fits goes straight to 0.
        if (ch > vh)
            moveTo(x, std::min(ch, std::trunc(containerSize_.top + v * (ch - vh))), immediate);
        else
            moveTo(x, std::min(ch, 0.0), true);
    } else if (tag == 0) {
        const double y = std::min(ch, cy);
        if (cw > vw) {
            // Subtracted, as moving right means a negative offset: 0.5 with content 300 wide in a
            // window of 100 gives -100.
            moveTo(std::min(cw, std::trunc(containerSize_.left - v * (cw - vw))), y, immediate);
        } else {
            if (cx <= 0)
                return;
            moveTo(std::min(cw, 0.0), y, immediate);
        }
    } else {
        return;
    }
    // Brings on the redraw in which drawRect takes the first step of a glide.
    sc.setDirty(true);
}

}  // namespace Merra
