#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CTextLabel.h"

namespace Merra {

// A download's progress: a bar from the left edge that grows with the fraction done, and the
// percentage as the label's text over it.
class CProgressBar : public CTextLabel {
public:
    static constexpr int32_t kDrawBar = 1;
    static constexpr int32_t kDrawText = 2;

    // Transparent, no text; starts at 0 with the whole view as its bar.
    CProgressBar(const CRect& size, int32_t flags);

    void draw(CDrawContext* context) override;

    // Shows the bar; the fraction is clamped to 0..1. Worker threads reach it only through the
    // GUI thread.
    void setProgress(float fraction);
    float getProgress() const { return progress_; }
    const CRect& getBarRect() const { return bar_; }

    void setBarDrawMode(int32_t mode) { barDrawMode_ = mode; }
    void setLineWidth(float width) { lineWidth_ = width; }
    void setBarFrameColor(const CColor& colour) { frameColour_ = colour; }
    void setBarFillColor(const CColor& colour) { fillColour_ = colour; }
    // Below 1 the corners are square.
    void setCornerRadius(float radius) { cornerRadius_ = radius; }
    // From start at the rectangle's top-left to end at its bottom-right.
    void setGradient(const CColor& start, const CColor& end, const CRect& rect);

private:
    float progress_ = 0.0f;
    CRect bar_;
    int32_t flags_;
    int32_t barDrawMode_ = 0;
    float lineWidth_ = 1.0f;
    CColor frameColour_{0, 0, 0, 255};
    CColor fillColour_{0, 0, 255, 255};
    float cornerRadius_ = 0.0f;
    bool gradientOn_ = false;
    CColor gradientStart_{0, 0, 0, 0};
    CColor gradientEnd_{0, 0, 0, 0};
    CRect gradientRect_{0, 0, 0, 0};
};

}  // namespace Merra
