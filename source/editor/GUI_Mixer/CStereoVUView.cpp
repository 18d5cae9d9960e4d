/*
 * Places two level bars side by side inside one view that takes the union of their rectangles, and
 * passes each level pair straight on to them.
 */
#include "source/editor/GUI_Mixer/CStereoVUView.h"

#include "source/editor/GUI_Mixer/CVUBar.h"

namespace Merra {

namespace {

CRect movedBy(CRect rect, const CRect& origin)
{
    rect.offset(CPoint(-origin.left, -origin.top));
    return rect;
}

}  // namespace

CStereoVUView::CStereoVUView(const CRect& leftRect, const CRect& rightRect, CBitmap* bitmap, int32_t /*zeroOffset*/,
                             int32_t horizontal)
    : CViewContainer(CRect(), nullptr)
{
    // Child rectangles are relative to the view: bars at x 10 to 14 and 16 to 20 give a view from
    // 10 to 20 and children at 0 to 4 and 6 to 10.
    CRect both = leftRect;
    both.unite(rightRect);
    leftBar_ = new CVUBar(movedBy(leftRect, both), bitmap, horizontal);
    rightBar_ = new CVUBar(movedBy(rightRect, both), bitmap, horizontal);
    for (CVUBar* bar : {leftBar_, rightBar_}) {
        bar->setSegmentPitch(2);
        bar->setZeroSpan(0);
        addView(bar);
    }
    setTransparency(true);
    setViewSize(both);
    setMouseableArea(both);
}

void CStereoVUView::setLevels(float left, float right)
{
    leftBar_->setLevel(left);
    rightBar_->setLevel(right);
}

}  // namespace Merra
