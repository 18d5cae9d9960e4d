#pragma once

#include "lib/Merra_CPoint.h"

namespace Merra {

// A rectangle in the coordinates of its owner, y growing downwards. Never normalised: a
// rectangle whose right edge is left of its left edge (or bottom above top) counts as empty.
struct CRect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    CRect() = default;
    CRect(double left_, double top_, double right_, double bottom_)
        : left(left_), top(top_), right(right_), bottom(bottom_)
    {
    }

    double getWidth() const { return right - left; }
    double getHeight() const { return bottom - top; }

    CPoint& getTopLeft(CPoint& p) const;
    CPoint& getTopRight(CPoint& p) const;
    CPoint& getBottomLeft(CPoint& p) const;
    CPoint& getBottomRight(CPoint& p) const;
    CPoint& getCenter(CPoint& p) const;

    CRect& setTopLeft(const CPoint& p);
    CRect& setBottomRight(const CPoint& p);
    CRect& setSize(const CPoint& size);
    CRect& offset(const CPoint& p);
    CRect& moveTo(const CPoint& p);
    // Intersection that never inverts: disjoint rectangles give an empty one at the clamped corner.
    CRect& bound(const CRect& other);
    CRect& unite(const CRect& other);
    // Shifts the rectangle into the bounds (left and top win when it is larger) and returns the
    // offset applied.
    CPoint moveInside(const CRect& bounds);

    // Half-open: the right and bottom edges are outside.
    bool pointInside(const CPoint& p) const;
    bool isEmpty() const;
    // Each edge covers the fraction t of its distance to the target's, landing on it once within
    // about 0.7 of it.
    CRect& moveTowards(const CRect& target, float t);
};

}  // namespace Merra
