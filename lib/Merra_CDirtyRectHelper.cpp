/*
 * Keeps rectangles in one heap array where only the first count_ entries are live, and folds those
 * that meet into their union. Merging works in place through overlap and removeAt, so it needs no
 * extra storage and can only lower the count.
 */
#include "lib/Merra_CDirtyRectHelper.h"

#include <algorithm>

namespace Merra {

namespace {

bool sameEdges(const CRect& a, const CRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

CDirtyRectHelper::CDirtyRectHelper()
    : rects_(new CRect[kDefaultCapacity]()), capacity_(kDefaultCapacity), count_(0)
{
}

CDirtyRectHelper::~CDirtyRectHelper() { delete[] rects_; }

void CDirtyRectHelper::reserve(int32_t capacity)
{
    if (capacity <= capacity_)
        return;
    // Allocating before the delete leaves the old list intact if new throws.
    CRect* fresh = new CRect[size_t(capacity)]();
    delete[] rects_;
    rects_ = fresh;
    capacity_ = capacity;
    count_ = 0;
}

void CDirtyRectHelper::add(const CRect& rect)
{
    if (count_ < capacity_)
        rects_[count_++] = rect;
}

void CDirtyRectHelper::assign(const CDirtyRectHelper& other)
{
    if (&other == this)
        return;
    if (other.capacity_ > capacity_)
        reserve(other.capacity_);
    // Fits because the other list's count stays within its capacity, which this list now at least
    // matches.
    std::copy(other.rects_, other.rects_ + other.count_, rects_);
    count_ = other.count_;
}

bool CDirtyRectHelper::overlap(const CRect& a, const CRect& b)
{
    return !(a.left > b.right || b.left > a.right || a.top > b.bottom || b.top > a.bottom);
}

void CDirtyRectHelper::removeAt(int32_t index)
{
    std::copy(rects_ + index + 1, rects_ + count_, rects_ + index);
    --count_;
}

void CDirtyRectHelper::mergeOverlapping()
{
    int32_t i = 0;
    while (i < count_) {
        bool again = false;
        int32_t j = 0;
        while (j < count_) {
            if (j == i || !overlap(rects_[i], rects_[j])) {
                ++j;
                continue;
            }
            // Along one axis, 0-10, 20-30 and 8-22: the first absorbs the third and becomes 0-22,
            // having already passed 20-30. When i reaches 20-30, this branch folds it back,
            // leaving 0-30.
            if (j < i) {
                // The earlier rectangle takes this one; the next one moved into place i.
                rects_[j].unite(rects_[i]);
                removeAt(i);
                again = true;
                break;
            }
            rects_[i].unite(rects_[j]);
            // j stays put because the next rectangle has just shifted into its place.
            removeAt(j);
        }
        if (!again)
            ++i;
    }
}

void CDirtyRectHelper::addForEachTouching(const CRect& rect)
{
    // count_ grows during the loop, but the appended copies equal rect and are skipped, so they
    // trigger no further copies.
    for (int32_t k = 0; k < count_; ++k)
        if (overlap(rect, rects_[k]) && !sameEdges(rect, rects_[k]) && count_ < capacity_)
            rects_[count_++] = rect;
}

}  // namespace Merra
