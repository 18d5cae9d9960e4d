#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"

namespace Merra {

// Sent by a container to itself when its visibility is set; asked of anything to learn whether
// it is a container (a container answers 1). Compared by address.
extern const char* const kContainerVisibilityChanged;
extern const char* const kMsgCheckIfViewContainer;

// A view that holds other views: it owns one reference of each child, draws them bottom to top
// with clipping, routes events to the top-most child under the pointer and defers removals that
// are asked for while a drawing pass may still reach the child. Child-list changes take the
// frame's lock.
class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size = CRect(), CFrame* frame = nullptr, CBitmap* background = nullptr);
    CViewContainer(const CViewContainer& other);
    ~CViewContainer() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    bool isDirty() const override;
    void invalidRect(CRect rect) override;
    void setVisible(bool visible) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    bool onWheelAxis(const CPoint& where, int32_t axis, float distance, const CButtonState& buttons) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    int32_t onKeyDown(CKeyCode& key) override;
    int32_t onKeyUp(CKeyCode& key) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void onSizeChanged() override;
    CPoint& frameToLocal(CPoint& point) const override;
    CPoint& localToFrame(CPoint& point) const override;
    void looseFocus() override;
    void takeFocus() override;
    bool removed(CView* parent) override;
    bool attached(CView* parent) override;
    void setFrame(CFrame* frame) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CViewContainer(*this); }
    const char* getClassName() const override { return "CViewContainer"; }

    // Lists the view just below `before` (on top when `before` is not a child); the caller
    // attaches it.
    virtual bool addViewBefore(CView* view, CView* before);
    virtual bool addViewWithArea(CView* view, const CRect& mouseableArea, bool mouseEnabled = true);
    // Takes over the caller's reference; false for none or a view attached elsewhere.
    virtual bool addView(CView* view);
    // False when the view is not a child.
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    virtual bool isChild(const CView* view) const;
    virtual int32_t getNbViews() const { return int32_t(children_.size()); }
    virtual CView* getView(int32_t index) const;
    // The point is in the parent's coordinates.
    virtual CView* getViewAt(const CPoint& where, bool deep = false) const;
    virtual CViewContainer* getContainerAt(const CPoint& where, bool deep = true);
    // Done at the end of the next drawing pass.
    virtual void removeViewDeferred(CView* view, bool withForget = true);
    virtual void setBackgroundColor(const CColor& colour);
    virtual CColor getBackgroundColor() const { return backgroundColour_; }
    virtual void setBackgroundOffset(const CPoint& offset) { backgroundOffset_ = offset; }
    virtual const CPoint& getBackgroundOffset() const { return backgroundOffset_; }
    // rect is in local coordinates.
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& rect);
    virtual bool advanceNextFocusView(CView* focusView, bool reverse = false);
    virtual void invalid();
    virtual bool invalidateDirtyViews();
    virtual void setVisibleRecursive(bool visible, bool recursive);
    virtual void setChildrenVisible(bool visible);
    // Both rectangles are in local coordinates.
    virtual CRect getVisibleRectOfChild(const CRect& childRect) const;
    virtual bool isChildVisibleInRect(CView* child, const CRect& rect) const;
    virtual bool hitTestChildren(const CPoint& where, const CButtonState& buttons);

    void bringToFront(CView* view);
    void setBlendMode(int32_t mode) { blendMode_ = mode; }
    int32_t getBlendMode() const { return blendMode_; }
    CView* getMouseDownView() const { return mouseDownView_; }
    CView* getMouseOverView() const { return mouseOverView_; }
    CView* getDragTarget() const { return dragTarget_; }
    // Clears every routing pointer that names the view, so none outlives its child.
    void forgetRoutingTo(const CView* view);

protected:
    // The child drawn clipped to its part of the clip, with the update rectangle given (its part
    // without one); nothing when none of it is inside.
    void drawChildInClip(CDrawContext* context, CView* child, const CRect& clip, const CRect* update = nullptr);
    // For the frame, which routes some events itself.
    void setMouseDownView(CView* view) { mouseDownView_ = view; }
    void setMouseOverView(CView* view) { mouseOverView_ = view; }
    void pushDrawOffset(CDrawContext* context, CPoint& saved) const;
    void popDrawOffset(CDrawContext* context, const CPoint& saved) const;
    void updateMouseOverView(CPoint& where, const CButtonState& buttons);
    // The removals asked for during a drawing pass; a container that draws its children itself
    // runs them at the end of its pass.
    void runDeferredRemovals();

private:
    // The frame draws the view's shown area again at its next paint.
    void queueAreaOf(const CView* view);
    // Every child out of the list (the routing to them cleared), then told it was removed.
    void detachAllChildren(bool withForget);
    // A drag over another child than before: the old target hears that the drag left, the child
    // becomes the target. False when the child is the target already.
    bool moveDragTarget(CDragContainer* drag, CView* under, const CPoint& local);
    void drawArea(CDrawContext* context, const CRect& area);
    CView* childAt(const CPoint& where) const;
    // The four tests of a mouse-down candidate.
    bool takesMouse(CView* child, const CPoint& local, const CButtonState& buttons) const;
    CPoint toLocal(const CPoint& where) const;
    // The shown-only message: to the shown children in order, from a list kept while no view
    // tree changes; a child that changes the tree hands the rest of the walk to the plain one.
    CMessageResult notifyShownChildren(CBaseObject* sender, const char* message);
    void refreshShownChildren();
    // The child list changed: the shown children are listed again at the next walk.
    void childrenEdited() { ++childrenEdits_; }

    std::vector<CView*> children_;
    std::vector<CView*> shownChildren_;
    uint32_t shownChildrenTreeChanges_ = 0;
    uint32_t shownChildrenEdits_ = 0;
    uint32_t childrenEdits_ = 1;  // unlike shownChildrenEdits_ until the first listing
    std::vector<CView*> drawSnapshot_;
    CView* mouseOverView_ = nullptr;
    CColor backgroundColour_;
    CPoint backgroundOffset_;
    CView* dragTarget_ = nullptr;
    int32_t blendMode_ = 0;
    CView* mouseDownView_ = nullptr;
    std::vector<std::pair<CView*, bool>> deferredRemovals_;
};

}  // namespace Merra
