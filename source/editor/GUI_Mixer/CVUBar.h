#pragma once

#include <cstdint>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CView.h"

namespace Merra {

class CBitmap;

// One segmented level meter: a linear peak level lights a run of segments cut from the picture
// of a fully lit meter, with a soft halo around the run and a held segment at the recent peak.
// Vertical bars fill upwards from the bottom edge, horizontal ones rightwards from the left
// edge and show no held segment. GUI threads (paint and the GUI timer service).
class CVUBar : public CView {
public:
    static constexpr float kBottomDb = -90.0f;
    static constexpr float kTopDb = 6.0f;
    // The held level's resolution: steps of 1/512 of the bar's length.
    static constexpr int32_t kHeldSteps = 512;
    static constexpr int32_t kHoldMs = 1000;
    static constexpr int32_t kFallMs = 3000;
    // How far the redraw area reaches beyond the bar: the halo rings reach 4 pixels.
    static constexpr int32_t kHaloMargin = 5;

    // The bitmap is not owned and may be null (nothing is drawn). Pitch and zero span start at
    // 2 and 0.
    CVUBar(const CRect& size, CBitmap* bitmap, int32_t horizontal);

    void draw(CDrawContext* context) override;
    CRect& getVisibleSize(CRect& rect) const override;
    const char* getClassName() const override { return "CVUBar"; }
    CView* newCopy() const override { return new CVUBar(*this); }

    // A linear peak amplitude (1 = full scale); updates the held level and marks the bar dirty.
    // No allocation: called for every visible meter every few milliseconds.
    void setLevel(float level);

    // The share of a bar of length pixels, zeroSpan of them above 0 dB, that the level lights.
    static float levelToFraction(float level, double length, double zeroSpan);
    // A length rounded up to whole segments of the pitch.
    static int32_t roundUpToSegments(double length, int32_t pitch);

    void setSegmentPitch(int32_t pitch) { segmentPitch_ = pitch > 0 ? pitch : 1; }
    int32_t getSegmentPitch() const { return segmentPitch_; }
    void setZeroSpan(int32_t span) { zeroSpan_ = span; }
    int32_t getZeroSpan() const { return zeroSpan_; }
    void setBitmap(CBitmap* bitmap) { bitmap_ = bitmap; }
    CBitmap* getBitmap() const { return bitmap_; }
    bool isHorizontal() const { return horizontal_ != 0; }

    float getLevel() const { return level_; }
    float getHeldLevel() const { return heldLevel_; }
    int32_t getHeldSteps() const { return heldSteps_; }
    // The lit rectangle and the held segment as the next draw places them.
    CRect litRect() const;
    CRect heldSegmentRect() const;

private:
    double length() const;

    CBitmap* bitmap_;
    int32_t segmentPitch_ = 2;
    int32_t zeroSpan_ = 0;
    int32_t horizontal_;
    CAnimationTimer holdTimer_;
    float level_ = 0.0f;
    float heldLevel_ = 0.0f;
    int32_t heldSteps_ = 0;
};

}  // namespace Merra
