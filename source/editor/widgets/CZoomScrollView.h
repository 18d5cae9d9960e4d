#pragma once

#include "lib/Merra_CScrollView.h"

namespace Merra {

// A scroll view whose content the wheel stretches horizontally about the point under the mouse.
// Zoom is the visible share of the stretched content (1 unstretched); the content views live in
// one transparent container that is stretched with it. The content keeps a pixel of margin at
// either side.
class CZoomScrollView : public CScrollView {
public:
    static constexpr float kDefaultMinimumZoom = 0.01f;

    CZoomScrollView(const CRect& size, const CRect& containerSize, CFrame* frame, int32_t style,
                    double scrollbarWidth = 16, CBitmap* background = nullptr,
                    IScrollContainerPainter* painter = nullptr);

    // Into the content container.
    bool addView(CView* view) override;
    // Below 1 counts as 1.
    void setMaxZoom(float factor);
    // Stretches the content to factor times its width (below 1 counts as 1) and scrolls to its
    // start; the wheel's limit grows to it when needed.
    void setZoom(float factor);
    void setContainerSize(const CRect& size, bool keepVisibleArea = false) override;
    // A child of the content that takes the wheel keeps it; otherwise each step zooms by 0.9.
    bool onWheelAxis(const CPoint& where, int32_t axis, float distance, const CButtonState& buttons) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;

    float getZoom() const { return zoom_; }
    float getMinimumZoom() const { return minimumZoom_; }
    CViewContainer* getContentContainer() const { return content_; }

private:
    float zoom_ = 1.0f;
    CViewContainer* content_ = nullptr;  // a child of the scroll container
    float baseWidth_ = 0.0f;
    float minimumZoom_ = kDefaultMinimumZoom;
};

}  // namespace Merra
