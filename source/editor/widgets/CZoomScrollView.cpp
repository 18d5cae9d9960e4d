#include "source/editor/widgets/CZoomScrollView.h"

#include <algorithm>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CScrollViewScrollbar.h"

namespace Merra {

CZoomScrollView::CZoomScrollView(const CRect& size, const CRect& containerSize, CFrame* frame, int32_t style,
                                 double scrollbarWidth, CBitmap* background, IScrollContainerPainter* painter)
    : CScrollView(size, containerSize, frame, style, scrollbarWidth, background, painter),
      baseWidth_(float(containerSize.getWidth()))
{
    content_ = new CViewContainer(containerSize, frame, nullptr);
    content_->setTransparency(true);
    if (CScrollContainer* scroll = getScrollContainer())
        scroll->addView(content_);
    CRect own = content_->getViewSize();
    own.right = own.left + containerSize.getWidth();
    own.bottom = own.top + containerSize.getHeight();
    content_->setViewSize(own, false);
    content_->setMouseableArea(own);
    CScrollView::setContainerSize(containerSize, false);
}

bool CZoomScrollView::addView(CView* view) { return content_ && content_->addView(view); }

void CZoomScrollView::setMaxZoom(float factor) { minimumZoom_ = 1.0f / std::max(factor, 1.0f); }

void CZoomScrollView::setZoom(float factor)
{
    factor = std::max(factor, 1.0f);
    zoom_ = 1.0f / factor;
    minimumZoom_ = std::min(minimumZoom_, zoom_);
    CRect stretched = getContainerSize();
    stretched.right = stretched.left + double(baseWidth_) * factor;
    setContainerSize(stretched, false);
    setScrollOffset(CPoint(0, 0));
    if (CScrollViewScrollbar* bar = getHorizontalScrollbar())
        bar->setValue(0.0f);
    setDirty(true);
}

void CZoomScrollView::setContainerSize(const CRect& size, bool keepVisibleArea)
{
    if (content_) {
        CRect own = content_->getViewSize();
        own.right = own.left + size.getWidth();
        own.bottom = own.top + size.getHeight();
        content_->setViewSize(own, true);
        content_->setMouseableArea(own);
    }
    CScrollView::setContainerSize(size, keepVisibleArea);
}

bool CZoomScrollView::onWheelAxis(const CPoint& where, int32_t axis, float distance, const CButtonState& buttons)
{
    if (content_) {
        // The content container stands in the scroll container's coordinates.
        CPoint local(where.x - viewSize_.left, where.y - viewSize_.top);
        if (CScrollContainer* scroll = getScrollContainer())
            local = CPoint(local.x - scroll->getViewSize().left, local.y - scroll->getViewSize().top);
        if (content_->onWheelAxis(local, axis, distance, buttons))
            return true;
    }
    const double next = distance > 0 ? double(zoom_) * 0.9 : double(zoom_) / 0.9;
    zoom_ = float(next) <= minimumZoom_ ? minimumZoom_ : std::min(float(next), 1.0f);

    const CRect size = getContainerSize();
    const double w = baseWidth_;
    const CPoint offset = getScrollOffset();
    double u = 0;
    if (zoom_ != 1.0f && size.getWidth() > 0) {
        const double v = where.x - offset.x - viewSize_.left;
        u = offset.x - (v / size.getWidth() * (w / zoom_) - v);
    }
    CRect stretched = size;
    stretched.right = size.left + w / zoom_;
    setContainerSize(stretched, false);

    const double most = w / zoom_ - w;
    const double scroll = std::clamp(-u, 0.0, std::max(most, 0.0));
    setScrollOffset(CPoint(-scroll, 0));
    if (CScrollViewScrollbar* bar = getHorizontalScrollbar())
        bar->setValue(most > 0 ? float(scroll / most) : 0.0f);
    setDirty(true);
    return true;
}

void CZoomScrollView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    const CRect inner(1, 0, viewSize_.getWidth() - 1, viewSize_.getHeight());
    CPoint savedOffset;
    pushDrawOffset(context, savedOffset);
    CRect area = updateRect;
    area.offset(CPoint(-viewSize_.left, -viewSize_.top));
    const CRect savedClip = context->getClipRectLocal();
    CRect clip = area;
    clip.bound(savedClip);
    context->setClipRect(clip);
    drawBackgroundRect(context, area);
    for (int32_t i = 0; i < CViewContainer::getNbViews(); ++i) {
        CView* child = CViewContainer::getView(i);
        if (!child || !isChildVisibleInRect(child, area) || !child->isVisibleInHierarchy())
            continue;
        CRect part = child->getViewSize();
        part.bound(clip);
        if (child == getScrollContainer())
            part.bound(inner);
        if (part.getWidth() <= 0 || part.getHeight() <= 0)
            continue;
        context->setClipRect(part);
        child->drawRect(context, part);
    }
    context->setClipRect(savedClip);
    popDrawOffset(context, savedOffset);
    setDirty(false);
}

}  // namespace Merra
