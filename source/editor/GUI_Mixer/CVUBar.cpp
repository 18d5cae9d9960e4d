/*
 * Turns a linear peak level into a share of the bar's length and paints that share from a picture
 * of the fully lit meter. setLevel does the timing: it stores the lit share and a held peak that
 * falls back under holdTimer_. draw only reads these two values, through litRect and
 * heldSegmentRect, so painting never changes the level.
 */
#include "source/editor/GUI_Mixer/CVUBar.h"

#include <algorithm>
#include <cmath>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"

namespace Merra {

namespace {

// Edges that touch count as meeting.
bool rectsMeet(const CRect& a, const CRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

CVUBar::CVUBar(const CRect& size, CBitmap* bitmap, int32_t horizontal)
    : CView(size, nullptr), bitmap_(bitmap), horizontal_(horizontal)
{
    holdTimer_.delay = kHoldMs;
    holdTimer_.duration = kFallMs;
    holdTimer_.start();
    holdTimer_.finish();
}

// A fifth power up to 0 dB, then linear to the top. With length 100 and zeroSpan 20, a level of 1
// gives 0.8, +6 dB gives 1 and -45 dB gives 0.8 * 0.5^5 = 0.025.
float CVUBar::levelToFraction(float level, double length, double zeroSpan)
{
    // Silence, a negative level and a NaN all read as the bottom.
    const float db = level > 0.0f ? std::clamp(20.0f * std::log10(level + 1e-19f), kBottomDb, kTopDb) : kBottomDb;
    if (length <= 0.0)
        return 0.0f;
    const double below = (length - zeroSpan) / length;
    if (db > 0.0f)
        return float(below + (zeroSpan / length) * (double(db) / double(kTopDb)));
    return float(below * std::pow(1.0 - double(db) / double(kBottomDb), 5.0));
}

int32_t CVUBar::roundUpToSegments(double length, int32_t pitch)
{
    // The part of a pixel is dropped before rounding up: with pitch 2, 7.9 gives 8 and so does
    // 8.9. The pitch must not be 0, which setSegmentPitch sees to.
    const int32_t whole = int32_t(length);
    return pitch * (int32_t(length / pitch) + (whole % pitch != 0 ? 1 : 0));
}

double CVUBar::length() const
{
    const CRect& r = getViewSize();
    return horizontal_ ? r.getWidth() : r.getHeight();
}

void CVUBar::setLevel(float level)
{
    const float fraction = levelToFraction(level, length(), double(zeroSpan_));
    const int32_t steps = int32_t(float(kHeldSteps) * fraction);
    level_ = fraction;
    // An equal step count also restarts the hold, so a steady level never starts to fall.
    if (steps >= heldSteps_) {
        heldSteps_ = steps;
        heldLevel_ = fraction;
        holdTimer_.start();
    } else {
        // Each call goes the share p of the remaining way down, so the fall speeds up.
        const float p = holdTimer_.getProgress();
        heldSteps_ = int32_t(float(heldSteps_) + float(steps - heldSteps_) * p);
        heldLevel_ = std::max(fraction, heldLevel_ + (fraction - heldLevel_) * p);
    }
    setDirty(true);
}

CRect CVUBar::litRect() const
{
    const CRect& r = getViewSize();
    if (horizontal_) {
        // Rounding up can pass the bar's end, hence the limit: a full bar of 99 pixels at pitch 2
        // gives 100.
        const int32_t n = roundUpToSegments(double(level_) * r.getWidth(), segmentPitch_);
        return CRect(r.left, r.top, std::min(r.right, r.left + n), r.bottom);
    }
    const int32_t n = roundUpToSegments(double(level_) * r.getHeight(), segmentPitch_);
    return CRect(r.left, std::max(r.top, r.bottom - n), r.right, r.bottom);
}

CRect CVUBar::heldSegmentRect() const
{
    const CRect& r = getViewSize();
    if (horizontal_)
        return CRect(r.left, r.top, r.left + segmentPitch_, r.bottom);
    const int32_t n = roundUpToSegments(double(heldLevel_) * r.getHeight(), segmentPitch_);
    // At a held level of 0 the segment lies just below the bar and touches the empty lit run, so
    // draw leaves it out.
    const double top = std::max(r.top, r.bottom - n);
    return CRect(r.left, top, r.right, top + segmentPitch_);
}

void CVUBar::draw(CDrawContext* context)
{
    setDirty(false);
    if (!context || !bitmap_)
        return;
    const CRect& r = getViewSize();
    const CRect lit = litRect();
    if (lit.getWidth() > 0 && lit.getHeight() > 0) {
        // The picture is read at the same height as the run, so each segment keeps its own place
        // in it.
        const CPoint source(0, lit.top - r.top);
        // The halo leaves the bar.
        context->resetClipRect();
        static constexpr int32_t kRingSteps[][2] = {{0, -1}, {-1, -1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}};
        for (int32_t d = 1; d <= 4; ++d) {
            // Gives 30, 20, 10 and 0 for distances 1 to 4.
            const auto alpha = uint8_t(int32_t((1.0 - d * 0.25) * 40.0));
            for (const auto& step : kRingSteps) {
                CRect ring = lit;
                ring.offset(CPoint(step[0] * d, step[1] * d));
                bitmap_->drawAlphaBlend(context, ring, source, alpha);
            }
        }
        bitmap_->drawAlphaBlend(context, lit, source, 255);
    }
    if (horizontal_)
        return;
    const CRect held = heldSegmentRect();
    if (!rectsMeet(held, lit))
        bitmap_->drawAlphaBlend(context, held, CPoint(0, held.top - r.top), 255);
}

CRect& CVUBar::getVisibleSize(CRect& rect) const
{
    CView::getVisibleSize(rect);
    if (rect.getWidth() <= 0 && rect.getHeight() <= 0)
        return rect;
    rect = CRect(rect.left - kHaloMargin, rect.top - kHaloMargin, rect.right + kHaloMargin, rect.bottom + kHaloMargin);
    return rect;
}

}  // namespace Merra
