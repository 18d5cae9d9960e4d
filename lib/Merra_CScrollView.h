#pragma once

#include <cstdint>
#include <vector>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"

namespace Merra {

class CScrollViewScrollbar;

// Paints a scroll container's background in place of its own; the rectangle comes moved by the
// current scroll offset.
class IScrollContainerPainter {
public:
    virtual ~IScrollContainerPainter() = default;
    virtual void paint(CDrawContext* context, const CRect& rect) = 0;
};

// Holds the content views of a scroll view and displaces them by the scroll offset. Offsets:
// x lies in [left - width, right] of the container size and is 0 or negative once scrolled
// right (children move by plus the applied x); y lies in [top, bottom] and grows as the content
// scrolls down (children move by minus the applied y). A new target is reached smoothly, 30 % of
// the remaining way on every redraw, the last pixel snapped.
class CScrollContainer : public CViewContainer {
public:
    CScrollContainer(const CRect& size, const CRect& containerSize, CFrame* frame = nullptr,
                     CBitmap* background = nullptr, IScrollContainerPainter* painter = nullptr);
    // Keeps the container size and where the content stands; no painter.
    CScrollContainer(const CScrollContainer& other);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // Dirty children count only when they meet the container's own area.
    bool isDirty() const override;
    // Lands where the content position shows at the current offset.
    bool addView(CView* view) override;
    // Not displaced.
    bool addViewWithArea(CView* view, const CRect& mouseableArea, bool mouseEnabled = true) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& rect) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CScrollContainer(*this); }
    const char* getClassName() const override { return "CScrollContainer"; }

    void setContainerSize(const CRect& size);
    const CRect& getContainerSize() const { return containerSize_; }
    // Clamps the point in place from above; immediate moves the content now, otherwise only the
    // target is set.
    void setScrollOffset(CPoint& offset, bool immediate);
    // Moves the children to the whole-pixel current offset.
    void applyOffset();

    CPoint targetOffset;
    CPoint currentOffset;
    const CPoint& getAppliedOffset() const { return appliedOffset_; }

private:
    CRect containerSize_;
    CPoint appliedOffset_;
    IScrollContainerPainter* painter_ = nullptr;  // not owned
    std::vector<CView*> drawList_;
};

// A view container that shows a larger content area through a window, with up to two scroll
// bars whose values become the scroll offset. Style bits: 2 horizontal bar along the bottom,
// 4 vertical bar, 8 no border (always stored; only the first layout honours its absence),
// 0x10 the vertical bar on the left, 0x40 bar changes move the content at once. Content views
// go to the scroll container.
class CScrollView : public CViewContainer, public CControlListener {
public:
    static constexpr int32_t kHorizontalScrollbar = 2;
    static constexpr int32_t kVerticalScrollbar = 4;
    static constexpr int32_t kDontDrawFrame = 8;
    static constexpr int32_t kVerticalScrollbarLeft = 0x10;
    static constexpr int32_t kImmediateScrolling = 0x40;

    CScrollView(const CRect& size, const CRect& containerSize, CFrame* frame, int32_t style,
                double scrollbarWidth = 16, CBitmap* background = nullptr, IScrollContainerPainter* painter = nullptr);
    CScrollView(const CScrollView& other);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    bool onWheelAxis(const CPoint& where, int32_t axis, float distance, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void setTransparency(bool transparent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CScrollView(*this); }
    const char* getClassName() const override { return "CScrollView"; }
    bool addViewWithArea(CView* view, const CRect& mouseableArea, bool mouseEnabled = true) override;
    bool addView(CView* view) override;
    bool removeView(CView* view, bool withForget = true) override;
    // Always forgets the content views.
    bool removeAll(bool withForget = true) override;
    bool isChild(const CView* view) const override;
    int32_t getNbViews() const override;
    CView* getView(int32_t index) const override;
    void drawBackgroundRect(CDrawContext* context, const CRect& rect) override;

    virtual void setContainerSize(const CRect& size, bool keepVisibleArea = false);
    virtual const CRect& getContainerSize() const { return containerSize_; }
    virtual void getVisibleArea(CRect& rect) const;
    // Moves the content at once; the scroll bars are not told.
    virtual void setScrollOffset(CPoint offset);
    virtual void getScrollContainerSize(CRect& rect) const;
    // The rectangle in the scroll container's coordinates, as its children stand now.
    virtual void makeRectVisible(const CRect& rect);

    void valueChanged(CControl* control) override;
    int32_t controlModifierClicked(CControl* /*control*/, CButtonState /*buttons*/) override { return 0; }

    // The smooth-scroll position, not rounded.
    const CPoint& getScrollOffset() const;
    // Shows the horizontal bar with bit 2 and the vertical one with bit 4 and lays the scroll
    // container out again without a border.
    void recalculateSubViews(int32_t visibleBars);
    // Ends a running smooth scroll where it was going.
    void validateScrollOffset();

    CScrollContainer* getScrollContainer() const { return scrollContainer_; }
    CScrollViewScrollbar* getVerticalScrollbar() const { return verticalBar_; }
    CScrollViewScrollbar* getHorizontalScrollbar() const { return horizontalBar_; }
    int32_t getStyle() const { return style_; }
    int32_t getScrollbarWidth() const { return scrollbarWidth_; }

    // Derived views raise it while they lay themselves out.
    bool immediateScrolling = false;

private:
    CScrollViewScrollbar* barOf(int32_t tag) const;

    CScrollContainer* scrollContainer_ = nullptr;
    CScrollViewScrollbar* verticalBar_ = nullptr;
    CScrollViewScrollbar* horizontalBar_ = nullptr;
    int32_t scrollbarWidth_;
    CRect containerSize_;
    int32_t style_;
};

}  // namespace Merra
