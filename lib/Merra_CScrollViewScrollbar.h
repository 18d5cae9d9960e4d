#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CTimerObject.h"

namespace Merra {

class CScrollViewScrollbar;

// Draws the track and the scroller of scroll bars in place of their own plain boxes; one drawer
// may serve many bars.
class IScrollViewScrollbarDrawer {
public:
    virtual ~IScrollViewScrollbarDrawer() = default;
    virtual void drawBackground(CDrawContext* context, const CRect& track, int32_t direction,
                                CScrollViewScrollbar* bar) = 0;
    virtual void drawScroller(CDrawContext* context, const CRect& scroller, int32_t direction,
                              CScrollViewScrollbar* bar) = 0;
};

// A scroll bar: its value, 0 to 1, is the position of a window over a larger content extent.
// The scroller is dragged, a click on the track pages towards the click and repeats on the GUI
// timer while the button is held, and the wheel steps faster the quicker events follow. The
// repeat runs on the timer thread under the frame lock, so it never meets a paint or an event.
class CScrollViewScrollbar : public CControl, public CTimerObject {
public:
    static constexpr int32_t kHorizontal = 1;
    static constexpr int32_t kVertical = 2;

    // Why the value changed, while the listener hears of it.
    static constexpr int32_t kChangePageStep = 1;
    static constexpr int32_t kChangeWheel = 2;
    static constexpr int32_t kChangeDrag = 3;

    CScrollViewScrollbar(const CRect& size, CControlListener* listener, int32_t tag, int32_t direction,
                         const CRect& scrollSize);
    // Same look and extent; no gesture in progress.
    CScrollViewScrollbar(const CScrollViewScrollbar& other);
    ~CScrollViewScrollbar() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheelAxis(const CPoint& where, int32_t axis, float distance, const CButtonState& buttons) override;
    // The scroller area follows; the scroller length does not.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // A bar taken out of the tree stops paging: its frame may go.
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CScrollViewScrollbar(*this); }
    const char* getClassName() const override { return "CScrollViewScrollbar"; }
    // Clamped to [0, 1].
    void setValue(float value) override;

    virtual void setDrawer(IScrollViewScrollbarDrawer* drawer) { drawer_ = drawer; }
    virtual void setScrollSizeSource(CRect* source) { scrollSizeSource_ = source; }
    // Kept moved to the origin; the scroller length follows.
    virtual void setScrollSize(const CRect& size);
    virtual void setOverlapFactor(float factor) { overlapFactor_ = factor; }
    virtual void setFrameColor(const CColor& colour) { frameColour_ = colour; }
    virtual void setScrollerColor(const CColor& colour) { scrollerColour_ = colour; }
    virtual void setBackgroundColor(const CColor& colour) { backgroundColour_ = colour; }

    // The auto-repeat, on the GUI timer thread.
    void onTimer(int32_t elapsedMs) override;

    void setWheelSpeed(float speed) { wheelSpeed_ = speed; }
    // At the current value.
    void getScrollerRect(CRect& rect) const;

    int32_t getDirection() const { return direction_; }
    const CRect& getScrollSize() const { return scrollSize_; }
    CRect* getScrollSizeSource() const { return scrollSizeSource_; }
    const CRect& getScrollerArea() const { return scrollerArea_; }
    double getScrollerLength() const { return scrollerLength_; }
    float getOverlapFactor() const { return overlapFactor_; }
    IScrollViewScrollbarDrawer* getDrawer() const { return drawer_; }
    const CColor& getFrameColor() const { return frameColour_; }
    const CColor& getScrollerColor() const { return scrollerColour_; }
    const CColor& getBackgroundColor() const { return backgroundColour_; }
    // One of the kChange values while the listener runs, else 0.
    int32_t getChangeSource() const { return changeSource_; }
    bool isStepping() const { return stepping_; }
    bool isScrolling() const { return scrolling_; }

private:
    void calculateScrollerLength();
    // Towards the point of the last mouse-down.
    void doStepping();
    void tellListener(int32_t source);

    int32_t direction_;
    CRect scrollSize_;
    CRect scrollerArea_;
    float overlapFactor_ = 0.1f;
    double scrollerLength_ = 0.0;
    CColor frameColour_{0, 0, 0, 255};
    CColor scrollerColour_{0, 0, 255, 255};
    CColor backgroundColour_{255, 255, 255, 200};
    IScrollViewScrollbarDrawer* drawer_ = nullptr;  // not owned
    CRect* scrollSizeSource_ = nullptr;             // not owned; for the owner
    bool stepping_ = false;
    CPoint startPoint_;
    CRect scrollerRect_;
    bool scrolling_ = false;
    uint32_t lastWheelTime_ = 0;
    int32_t changeSource_ = 0;
    float wheelSpeed_ = 1.0f;
    bool mouseDown_ = false;
};

}  // namespace Merra
