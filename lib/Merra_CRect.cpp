/*
 * Does rectangle arithmetic directly on the four edges, without sorting them first. The modifying
 * methods change the rectangle in place and, except moveInside, return it for chaining; the corner
 * getters fill the caller's point and return that same point.
 */
#include "lib/Merra_CRect.h"

#include <algorithm>

namespace Merra {

CPoint& CRect::getTopLeft(CPoint& p) const
{
    p = CPoint(left, top);
    return p;
}

CPoint& CRect::getTopRight(CPoint& p) const
{
    p = CPoint(right, top);
    return p;
}

CPoint& CRect::getBottomLeft(CPoint& p) const
{
    p = CPoint(left, bottom);
    return p;
}

CPoint& CRect::getBottomRight(CPoint& p) const
{
    p = CPoint(right, bottom);
    return p;
}

CPoint& CRect::getCenter(CPoint& p) const
{
    p = CPoint(left + (right - left) * 0.5, top + (bottom - top) * 0.5);
    return p;
}

CRect& CRect::setTopLeft(const CPoint& p)
{
    left = p.x;
    top = p.y;
    return *this;
}

CRect& CRect::setBottomRight(const CPoint& p)
{
    right = p.x;
    bottom = p.y;
    return *this;
}

// Measured from the current left and top, so the corner must be set before the size.
CRect& CRect::setSize(const CPoint& size)
{
    right = left + size.x;
    bottom = top + size.y;
    return *this;
}

CRect& CRect::offset(const CPoint& p)
{
    left += p.x;
    right += p.x;
    top += p.y;
    bottom += p.y;
    return *this;
}

CRect& CRect::moveTo(const CPoint& p)
{
    // Taken before left and top change, or the size would be lost.
    const double width = right - left, height = bottom - top;
    left = p.x;
    top = p.y;
    right = left + width;
    bottom = top + height;
    return *this;
}

CRect& CRect::bound(const CRect& other)
{
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    // Relies on the new left and top. For 0 to 10 against 20 to 30, left becomes 20 and right
    // max(20, 10) = 20: width zero.
    bottom = std::max(top, std::min(bottom, other.bottom));
    right = std::max(left, std::min(right, other.right));
    return *this;
}

// Empty rectangles are not skipped: uniting with a default one stretches the result to the origin.
CRect& CRect::unite(const CRect& other)
{
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    return *this;
}

CPoint CRect::moveInside(const CRect& bounds)
{
    CPoint shift;
    // Testing left first makes it win: 5 to 25 in bounds 10 to 20 moves by 5 to 10 to 30.
    if (bounds.left > left)
        shift.x = bounds.left - left;
    else if (bounds.right < right)
        shift.x = bounds.right - right;
    if (bounds.top > top)
        shift.y = bounds.top - top;
    else if (bounds.bottom < bottom)
        shift.y = bounds.bottom - bottom;
    offset(shift);
    return shift;
}

bool CRect::pointInside(const CPoint& p) const
{
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}

bool CRect::isEmpty() const
{
    return right <= left || bottom <= top;
}

}  // namespace Merra

namespace Merra {

CRect& CRect::moveTowards(const CRect& target, float t)
{
    const auto glide = [t](double& edge, double to) {
        const double d = to - edge;
        // With t = 0.5, an edge going from 0 to 10 passes 5, 7.5, 8.75 and 9.375, then lands.
        // Without the threshold it would only creep closer.
        if (d * d > 0.5)
            edge += d * double(t);
        else
            edge = to;
    };
    glide(left, target.left);
    glide(top, target.top);
    glide(right, target.right);
    glide(bottom, target.bottom);
    return *this;
}

}  // namespace Merra
