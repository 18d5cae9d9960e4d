#pragma once

#include <cstdint>

#include "lib/Merra_CRect.h"

namespace Merra {

// A fixed-capacity list of rectangles waiting to be repainted. It never grows by itself: a
// full list ignores further rectangles, so its owner checks the count first. No lock: the
// owner decides which threads touch it.
class CDirtyRectHelper {
public:
    static constexpr int32_t kDefaultCapacity = 512;

    CDirtyRectHelper();
    virtual ~CDirtyRectHelper();
    CDirtyRectHelper(const CDirtyRectHelper&) = delete;
    CDirtyRectHelper& operator=(const CDirtyRectHelper&) = delete;

    // A larger capacity replaces the storage and discards what was stored; a smaller or equal
    // one changes nothing.
    void reserve(int32_t capacity);
    void clear() { count_ = 0; }
    int32_t getCount() const { return count_; }
    int32_t getCapacity() const { return capacity_; }
    // Valid for 0 <= index < getCount().
    const CRect& getRect(int32_t index) const { return rects_[index]; }
    // Ignored at capacity; duplicates and containment are the caller's business.
    void add(const CRect& rect);
    // Takes over the other list's rectangles and count; the capacity only grows.
    void assign(const CDirtyRectHelper& other);
    // One pass that unites overlapping (also edge- or corner-touching) rectangles in place;
    // rectangles passed before one grew may still overlap it afterwards.
    void mergeOverlapping();
    // Appends a copy of the rectangle for each stored one it overlaps without being equal to it.
    void addForEachTouching(const CRect& rect);

    // Sharing an edge or a corner counts as overlapping.
    static bool overlap(const CRect& a, const CRect& b);

private:
    void removeAt(int32_t index);

    CRect* rects_;
    int32_t capacity_;
    int32_t count_;
};

}  // namespace Merra
