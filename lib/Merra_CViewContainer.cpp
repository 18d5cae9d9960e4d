/*
 * Keeps an ordered list of child views and passes drawing, messages and input on to them. List
 * order is stacking order: drawing runs from first to last, mouse, wheel and key events from last
 * to first, so the view drawn on top is asked first. Children live in local coordinates: the
 * container's top-left corner is subtracted from a rectangle or hit-test point on the way down and
 * added on the way up to the frame. Three pointers remember the child under the mouse, the one
 * holding the mouse button and the drag target; they own nothing and are cleared when children
 * leave. List edits take the frame's lock, and a removal wanted during drawing is queued until
 * drawArea has finished its loop.
 */
#include "lib/Merra_CViewContainer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_HiddenMemo.h"
#include "lib/Merra_ShownOnlyMessage.h"
#include "lib/Merra_ViewThreadCheck.h"

namespace Merra {

// notify() tells messages apart by address, not by text, so senders have to pass these very
// constants; an equal string stored elsewhere is not recognised.
const char* const kContainerVisibilityChanged = "kContainerVisibilityChanged";
const char* const kMsgCheckIfViewContainer = "kMsgCheckIfViewContainer";

namespace {

// The static cast rests on isTypeOf() alone. A subclass that overrides isTypeOf() has to pass
// unknown names on to its base, or it is treated here as a plain view and its children are no
// longer reached. Null gives null.
CViewContainer* asContainer(CView* view)
{
    return view && view->isTypeOf("CViewContainer") ? static_cast<CViewContainer*>(view) : nullptr;
}

CRect moved(CRect rect, double dx, double dy)
{
    rect.offset(CPoint(dx, dy));
    return rect;
}

// Every bit set, for hit tests made without a real mouse event, where no button state is at hand.
constexpr CButtonState kAllButtons = -1;

}  // namespace

namespace {

// Asks the children from the top one down until one answers true. A child's handler may take
// children out: the list is read again at each step.
template <typename Ask>
bool untilChildTopFirst(const std::vector<CView*>& children, Ask ask)
{
    // The index is tested before it is lowered, so the unsigned count ends at 0 without wrapping
    // and an empty list is never read.
    for (size_t i = children.size(); i-- > 0;) {
        // Skips positions that vanished while a handler ran. With five children, if the one at 4
        // takes out three, the size is 2: indexes 3 and 2 are passed over and the walk goes on at
        // 1.
        if (i >= children.size())
            continue;
        if (ask(children[i]))
            return true;
    }
    return false;
}

}  // namespace

CViewContainer::CViewContainer(const CRect& size, CFrame* frame, CBitmap* background)
    : CView(size, frame), backgroundColour_(kColorBlack)
{
    setBackground(background);
}

CViewContainer::CViewContainer(const CViewContainer& other)
    : CView(other), backgroundColour_(other.backgroundColour_), backgroundOffset_(other.backgroundOffset_)
{
    // Children are duplicated with newCopy() and added in the same order, so the stacking is kept
    // and the two containers share no child.
    for (CView* child : other.children_)
        addView(child->newCopy());
}

CViewContainer::~CViewContainer()
{
    // Children are let go here, while this object is still a whole container: each one gets
    // removed() if the container is attached, and then loses the container's reference. The lock
    // is taken only when there is something to detach.
    if (!children_.empty()) {
        CFrameLock lock(getFrame());
        detachAllChildren(true);
    }
    mouseOverView_ = mouseDownView_ = dragTarget_ = nullptr;
}

// Clip and child rectangle are both in the container's local coordinates. A child at (10, 10, 50,
// 50) under the clip (0, 0, 30, 100) gets the part (10, 10, 30, 50); a part without width or
// height is not drawn. The child is told to redraw just that part unless the caller gives an
// update rectangle.
void CViewContainer::drawChildInClip(CDrawContext* context, CView* child, const CRect& clip, const CRect* update)
{
    CRect part = child->getViewSize();
    part.bound(clip);
    if (part.getWidth() <= 0 || part.getHeight() <= 0)
        return;
    context->setClipRect(part);
    child->drawRect(context, update ? *update : part);
}

void CViewContainer::detachAllChildren(bool withForget)
{
    std::vector<CView*> leaving;
    // The list is emptied before any child is told, so a removed() handler that looks at this
    // container finds no children and no routing pointer to a view that is leaving.
    leaving.swap(children_);
    childrenEdited();
    mouseOverView_ = mouseDownView_ = dragTarget_ = nullptr;
    for (CView* child : leaving) {
        if (attached_)
            child->removed(this);
        if (withForget)
            child->forget();
    }
}

CPoint CViewContainer::toLocal(const CPoint& where) const
{
    return CPoint(where.x - viewSize_.left, where.y - viewSize_.top);
}

// The routing pointers hold no reference, so they have to let go of a view before its last
// reference may be given up.
void CViewContainer::forgetRoutingTo(const CView* view)
{
    if (!view)
        return;
    if (mouseOverView_ == view)
        mouseOverView_ = nullptr;
    if (mouseDownView_ == view)
        mouseDownView_ = nullptr;
    if (dragTarget_ == view)
        dragTarget_ = nullptr;
}

// Child list --------------------------------------------------------------------------------

bool CViewContainer::addView(CView* view)
{
    QV_EXPECT_VIEW_THREAD(getFrame(), "CViewContainer::addView");
    // A refused view stays the caller's. An accepted one hands its reference to the container,
    // which gives it up in removeView(), removeAll() or the destructor when asked to forget.
    if (!view || view->isAttached())
        return false;
    CFrameLock lock(getFrame());
    children_.push_back(view);
    childrenEdited();
    // In a container that is not attached yet the child only joins the list; attached() brings it
    // in later together with its siblings.
    if (attached_) {
        view->attached(this);
        view->setDirty(true);
    }
    return true;
}

bool CViewContainer::addViewWithArea(CView* view, const CRect& mouseableArea, bool mouseEnabled)
{
    if (!addView(view))
        return false;
    // Set only after the view was accepted, so a refused view keeps its settings. The area is in
    // this container's local coordinates, like the child's own rectangle.
    view->setMouseEnabled(mouseEnabled);
    view->setMouseableArea(mouseableArea);
    return true;
}

bool CViewContainer::addViewBefore(CView* view, CView* before)
{
    QV_EXPECT_VIEW_THREAD(getFrame(), "CViewContainer::addViewBefore");
    if (!view || view->isAttached())
        return false;
    CFrameLock lock(getFrame());
    auto at = std::find(children_.begin(), children_.end(), before);
    // When before is null or not a child, find() returns end() and the view goes on top. Otherwise
    // it lands directly beneath before.
    children_.insert(at, view);
    childrenEdited();
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    QV_EXPECT_VIEW_THREAD(getFrame(), "CViewContainer::removeView");
    CFrameLock lock(getFrame());
    // Mouse routing starts afresh at any call, even when the view turns out not to be a child; the
    // drag target is dropped only if it is the view that leaves.
    mouseOverView_ = nullptr;
    mouseDownView_ = nullptr;
    auto at = std::find(children_.begin(), children_.end(), view);
    if (!view || at == children_.end())
        return false;
    // Has to come before the view is detached: the area is worked out through its parent links,
    // and a view no longer in the hierarchy could not be placed in the frame.
    queueAreaOf(view);
    forgetRoutingTo(view);
    children_.erase(at);
    childrenEdited();
    if (attached_)
        view->removed(this);
    // Last, since this may destroy the view. With withForget false the reference passes back to
    // the caller.
    if (withForget)
        view->forget();
    return true;
}

void CViewContainer::queueAreaOf(const CView* view)
{
    // A shown view taken out leaves its pixels until what lies beneath is drawn there again.
    CFrame* frame = getFrame();
    // Nothing is queued for a view that does not show, since it left no pixels behind.
    if (!frame || !attached_ || !view->isVisibleInHierarchy())
        return;
    CRect area;
    view->getVisibleSize(area);
    // The visible part is in the coordinates of the view's parent, the dirty queue in those of the
    // frame. A part (5, 5, 25, 25) in a container at (100, 40) directly under the frame becomes
    // (105, 45, 125, 65).
    convertRectToAncestor(frame, view, area);
    frame->addDirtyRect(area);
}

bool CViewContainer::removeAll(bool withForget)
{
    QV_EXPECT_VIEW_THREAD(getFrame(), "CViewContainer::removeAll");
    if (children_.empty())
        return true;
    CFrameLock lock(getFrame());
    // The areas of the whole list are queued first, while the children still have their places in
    // the hierarchy.
    for (const CView* child : children_)
        queueAreaOf(child);
    detachAllChildren(withForget);
    return true;
}

void CViewContainer::removeViewDeferred(CView* view, bool withForget)
{
    QV_EXPECT_VIEW_THREAD(getFrame(), "CViewContainer::removeViewDeferred");
    CFrameLock lock(getFrame());
    // For use while drawing: drawArea() walks plain pointers, so a child destroyed in the middle
    // of that loop would still be visited. The entry waits until the loop has ended and holds no
    // reference of its own.
    deferredRemovals_.emplace_back(view, withForget);
}

void CViewContainer::bringToFront(CView* view)
{
    CFrameLock lock(getFrame());
    auto at = std::find(children_.begin(), children_.end(), view);
    if (at == children_.end())
        return;
    // The end of the list is the top. The view is neither detached nor attached again, so it gets
    // no removed() or attached() call, and its reference stays with the container.
    children_.erase(at);
    children_.push_back(view);
    childrenEdited();
}

bool CViewContainer::isChild(const CView* view) const
{
    return view && std::find(children_.begin(), children_.end(), view) != children_.end();
}

CView* CViewContainer::getView(int32_t index) const
{
    return index >= 0 && size_t(index) < children_.size() ? children_[size_t(index)] : nullptr;
}

// The point is in the parent's coordinates, like viewSize_. Gives the topmost child that shows and
// is hit, or null without a frame or while this container is hidden. Children with the mouse
// switched off or disabled are found too; takesMouse() is the stricter test used for clicks.
CView* CViewContainer::childAt(const CPoint& where) const
{
    if (!getFrame() || !visible_)
        return nullptr;
    const CPoint local = toLocal(where);
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if ((*it)->isVisibleInHierarchy() && (*it)->hitTest(local, kAllButtons))
            return *it;
    return nullptr;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const
{
    CView* found = childAt(where);
    // The local point is in the coordinates the inner container expects from its parent. A deep
    // search that ends on a bare spot of an inner container gives null, not that container.
    if (deep)
        if (CViewContainer* inner = asContainer(found))
            return inner->getViewAt(toLocal(where), true);
    return found;
}

CViewContainer* CViewContainer::getContainerAt(const CPoint& where, bool deep)
{
    if (!getFrame())
        return nullptr;
    const CPoint local = toLocal(where);
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        CView* child = *it;
        // Compares with the mouseable area directly instead of calling hitTest(), with the edges
        // counted as inside. The first shown child under the point settles the answer: a plain
        // view there, or a shallow search, gives this container.
        const CRect& area = child->getMouseableArea();
        if (!child->isVisibleInHierarchy() || local.x < area.left || local.x > area.right || local.y < area.top ||
            local.y > area.bottom)
            continue;
        CViewContainer* inner = asContainer(child);
        return deep && inner ? inner->getContainerAt(local, true) : this;
    }
    return this;
}

// Background, invalidation, visibility, focus -----------------------------------------------

void CViewContainer::setBackgroundColor(const CColor& colour)
{
    backgroundColour_ = colour;
    setDirty(true);
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    CBitmap* bitmap = getBackground();
    // A bitmap is drawn whether or not the container is transparent; transparency only leaves out
    // the plain colour fill.
    if (!bitmap && transparency_)
        return;
    const CRect saved = context->getClipRectLocal();
    CRect clip = rect;
    clip.bound(saved);
    context->setClipRect(clip);
    if (bitmap) {
        // The bitmap is laid out over the whole container, not over rect, so its position does not
        // depend on which part is redrawn. The clip set above limits what reaches the screen.
        bitmap->draw(context, CRect(0, 0, viewSize_.getWidth(), viewSize_.getHeight()), backgroundOffset_);
    } else {
        context->setFillColor(backgroundColour_);
        context->drawRect(rect, kDrawFilled);
    }
    context->setClipRect(saved);
}

void CViewContainer::invalid()
{
    QV_EXPECT_VIEW_THREAD(getFrame(), "CViewContainer::invalid");
    if (!visible_)
        return;
    // viewSize_ is already in the parent's coordinates and goes up unchanged. The comparison in
    // the other branch stops a frame, which has no parent, from calling itself without end.
    if (CView* parent = getParentView())
        parent->invalidRect(viewSize_);
    else if (getFrame() && static_cast<CView*>(getFrame()) != this)
        getFrame()->invalidRect(viewSize_);
}

void CViewContainer::invalidRect(CRect rect)
{
    QV_EXPECT_VIEW_THREAD(getFrame(), "CViewContainer::invalidRect");
    if (!visible_)
        return;
    // Moves the rectangle from local to parent coordinates and cuts it to the container. In a
    // container at (100, 50, 200, 150), the local (80, 10, 120, 30) becomes (180, 60, 220, 80) and
    // goes up as (180, 60, 200, 80). A rectangle wholly outside ends here.
    rect.offset(CPoint(viewSize_.left, viewSize_.top));
    rect.bound(viewSize_);
    if (rect.isEmpty())
        return;
    if (CView* parent = getParentView())
        parent->invalidRect(rect);
    else if (getFrame() && static_cast<CView*>(getFrame()) != this)
        getFrame()->invalidRect(rect);
}

bool CViewContainer::invalidateDirtyViews()
{
    if (!visible_)
        return true;
    // Redrawing the whole container covers its children too, so the walk stops here. The flag
    // stays set until drawArea() clears it.
    if (dirty_) {
        invalid();
        return true;
    }
    for (CView* child : children_) {
        if (!child->isDirty() || !child->isVisibleInHierarchy())
            continue;
        if (CViewContainer* inner = asContainer(child))
            inner->invalidateDirtyViews();
        else
            child->setDirty(true);
    }
    return true;
}

void CViewContainer::setVisibleRecursive(bool visible, bool recursive)
{
    {
        // One change for a timer thread that asks whether a child shows.
        CFrameLock lock(getFrame());
        // With recursive false the children keep their own flags. They still do not show under a
        // hidden container, since isVisibleInHierarchy() asks the ancestors as well.
        if (recursive)
            for (CView* child : children_)
                child->setVisible(visible);
        CView::setVisible(visible);
    }
    // Sent once the lock above has gone out of scope, so the handlers do not run under it.
    notify(this, kContainerVisibilityChanged);
}

void CViewContainer::setVisible(bool visible) { setVisibleRecursive(visible, true); }

void CViewContainer::setChildrenVisible(bool visible)
{
    for (CView* child : children_)
        child->setVisible(visible);
}

// Takes and returns local coordinates, but cuts in the parent's on the way up. In a container at
// (100, 0, 300, 200), the child rectangle (150, 0, 250, 50) becomes (250, 0, 350, 50), is cut to
// (250, 0, 300, 50) and, if the ancestors cut no more, comes back as (150, 0, 200, 50).
CRect CViewContainer::getVisibleRectOfChild(const CRect& childRect) const
{
    CRect rect = moved(childRect, viewSize_.left, viewSize_.top);
    rect.bound(viewSize_);
    CFrame* frame = getFrame();
    // The frame is the top of the chain: its own cut is the last one, and without this test it
    // would ask itself again.
    if (static_cast<const CView*>(frame) != this) {
        if (CViewContainer* parent = asContainer(getParentView()))
            rect = parent->getVisibleRectOfChild(rect);
        else if (frame)
            rect = frame->getVisibleRectOfChild(rect);
    }
    return moved(rect, -viewSize_.left, -viewSize_.top);
}

bool CViewContainer::isChildVisibleInRect(CView* child, const CRect& rect) const
{
    // checkUpdate() also accepts a child that merely touches the rectangle; drawChildInClip() then
    // drops it because the common part has no area.
    return child->checkUpdate(rect) && child->isVisibleInHierarchy();
}

bool CViewContainer::hitTestChildren(const CPoint& where, const CButtonState& buttons)
{
    const CPoint local = toLocal(where);
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if ((*it)->getMouseEnabled() && (*it)->hitTest(local, buttons))
            return true;
    return false;
}

bool CViewContainer::advanceNextFocusView(CView* focusView, bool reverse)
{
    // Works on a copy so that reversing the direction leaves the stacking order alone.
    std::vector<CView*> order = children_;
    if (reverse)
        std::reverse(order.begin(), order.end());
    auto from = order.begin();
    // Without a focus view the search starts at the first candidate, otherwise just after it.
    // False means that focusView is not a direct child or that nothing further along wants the
    // focus.
    if (focusView) {
        from = std::find(order.begin(), order.end(), focusView);
        if (from == order.end())
            return false;
        ++from;
    }
    for (auto it = from; it != order.end(); ++it) {
        CView* candidate = *it;
        // A container that wants the focus itself takes it before its children are tried.
        // Otherwise a shown inner container is searched from its own first child, or from its last
        // when going backwards.
        if (candidate->getWantsFocus()) {
            if (CFrame* frame = getFrame())
                frame->setFocusView(candidate);
            return true;
        }
        if (CViewContainer* inner = asContainer(candidate))
            if (inner->isVisibleInHierarchy() && inner->advanceNextFocusView(nullptr, reverse))
                return true;
    }
    return false;
}

void CViewContainer::looseFocus()
{
    for (CView* child : children_)
        child->looseFocus();
}

void CViewContainer::takeFocus()
{
    for (CView* child : children_)
        child->takeFocus();
}

// View overrides ----------------------------------------------------------------------------

bool CViewContainer::isTypeOf(const char* className) const
{
    // asContainer() depends on this answer before it casts.
    return className && (std::strcmp(className, "CViewContainer") == 0 || CView::isTypeOf(className));
}

namespace {

// Null until a message is set, and then no message takes the short path. Only the address is
// compared, never the text behind it, so a relaxed read is enough.
std::atomic<const char*> shownOnlyMessage{nullptr};

}  // namespace

void setShownOnlyMessage(const char* message) { shownOnlyMessage = message; }

const char* getShownOnlyMessage() { return shownOnlyMessage.load(std::memory_order_relaxed); }

CMessageResult CViewContainer::notify(CBaseObject* sender, const char* message)
{
    // The container answers this for itself and does not pass it on, so the reply is about this
    // object and not about a child.
    if (message == kMsgCheckIfViewContainer)
        return kMessageNotified;
    // The idle tick is for what shows: hidden pages are not walked.
    if (message && message == getShownOnlyMessage())
        return notifyShownChildren(sender, message);
    // Children are asked from the bottom up until one reports the message as notified. Failing
    // that, the answer of the last child counts: if it is kMessageUnknown, the base class decides,
    // even if an earlier child gave another reply.
    CMessageResult last = kMessageUnknown;
    for (CView* child : children_) {
        last = child->notify(sender, message);
        if (last == kMessageNotified)
            return last;
    }
    if (last != kMessageUnknown)
        return last;
    return CView::notify(sender, message);
}

// Rebuilds the list of children to visit at the tick. Only a child's own flag is read: if this
// container is hidden, its parent has already passed it over.
void CViewContainer::refreshShownChildren()
{
    // Both counts are noted before the flags are read, so a change counted during the walk leaves
    // them out of date and the next tick rebuilds the list.
    shownChildrenTreeChanges_ = getViewTreeChangeCount();
    shownChildrenEdits_ = childrenEdits_;
    shownChildren_.clear();
    for (CView* child : children_)
        if (child->isVisible())
            shownChildren_.push_back(child);
}

CMessageResult CViewContainer::notifyShownChildren(CBaseObject* sender, const char* message)
{
    // Reading every child's visibility at every tick costs a cache miss per child.
    if (shownChildrenTreeChanges_ != getViewTreeChangeCount() || shownChildrenEdits_ != childrenEdits_)
        refreshShownChildren();
    // Local copies, because a child's handler may come back into this method and refresh the list
    // and its stored counts. Compared with the members, such a change would go unnoticed and the
    // index would run on in a different list.
    const uint32_t treeChanges = shownChildrenTreeChanges_, edits = shownChildrenEdits_;
    CMessageResult last = kMessageUnknown;
    for (size_t i = 0; i < shownChildren_.size(); ++i) {
        CView* child = shownChildren_[i];
        last = child->notify(sender, message);
        if (last == kMessageNotified)
            return last;
        if (treeChanges == getViewTreeChangeCount() && edits == childrenEdits_)
            continue;
        // The later children are looked at as they are now.
        auto at = std::find(children_.begin(), children_.end(), child);
        // The child took itself out, so its place in the order is lost. This round ends with its
        // answer, and the next one starts from a fresh list.
        if (at == children_.end())
            return last;
        for (++at; at != children_.end(); ++at) {
            CView* later = *at;
            if (!later->isVisible())
                continue;
            last = later->notify(sender, message);
            if (last == kMessageNotified)
                return last;
        }
        // The inner loop has already served the rest from the live list; the cached one is out of
        // date.
        break;
    }
    if (last != kMessageUnknown)
        return last;
    return CView::notify(sender, message);
}

bool CViewContainer::isDirty() const
{
    if (dirty_)
        return true;
    // A dirty child counts only if some of it lies inside the container. In one 100 wide, a child
    // that starts at x = 120 has no common width and causes no redraw.
    const CRect local(0, 0, viewSize_.getWidth(), viewSize_.getHeight());
    for (CView* child : children_) {
        if (!child->isDirty() || !child->isVisibleInHierarchy())
            continue;
        CRect area = child->getViewSize();
        area.bound(local);
        if (area.getWidth() > 0 && area.getHeight() > 0)
            return true;
    }
    return false;
}

void CViewContainer::setViewSize(const CRect& rect, bool invalidate)
{
    CView::setViewSize(rect, invalidate);
    // Called after the new rectangle is stored, so children that look at their parent see the new
    // size. Their own rectangles are not moved here.
    onSizeChanged();
}

void CViewContainer::onSizeChanged()
{
    for (CView* child : children_)
        child->onSizeChanged();
}

// Changes the caller's point in place, one container at a time. For a container at (10, 20) inside
// a top-level one at (100, 50), the frame point (130, 90) becomes (120, 70) and then (20, 20).
// localToFrame() adds the same corners back.
CPoint& CViewContainer::frameToLocal(CPoint& point) const
{
    point.x -= viewSize_.left;
    point.y -= viewSize_.top;
    if (CViewContainer* parent = asContainer(getParentView()))
        return parent->frameToLocal(point);
    return point;
}

CPoint& CViewContainer::localToFrame(CPoint& point) const
{
    point.x += viewSize_.left;
    point.y += viewSize_.top;
    if (CViewContainer* parent = asContainer(getParentView()))
        return parent->localToFrame(point);
    return point;
}

bool CViewContainer::attached(CView* parent)
{
    if (attached_)
        return false;
    // The frame comes first: an inner container attached in the loop below reads it from this one
    // through getFrame().
    setFrame(parent ? parent->getFrame() : nullptr);
    for (CView* child : children_)
        child->attached(this);
    return CView::attached(parent);
}

bool CViewContainer::removed(CView* parent)
{
    if (!attached_)
        return false;
    // Children go first, while this container still has its own links to the parent and the frame.
    // A second call returns false and tells them nothing.
    for (CView* child : children_)
        child->removed(this);
    mouseOverView_ = mouseDownView_ = dragTarget_ = nullptr;
    return CView::removed(parent);
}

void CViewContainer::setFrame(CFrame* frame)
{
    CView::setFrame(frame);
    for (CView* child : children_)
        child->setFrame(frame);
}

// Drawing -----------------------------------------------------------------------------------

void CViewContainer::pushDrawOffset(CDrawContext* context, CPoint& saved) const
{
    // The caller keeps the old offset and has to give it back to popDrawOffset(), or whatever is
    // drawn next would be shifted. Rounding down puts the origin on whole coordinates: 10.6 counts
    // as 10, and -0.5 as -1.
    saved = context->offset;
    context->offset.x += std::floor(viewSize_.left);
    context->offset.y += std::floor(viewSize_.top);
}

void CViewContainer::popDrawOffset(CDrawContext* context, const CPoint& saved) const { context->offset = saved; }

void CViewContainer::draw(CDrawContext* context)
{
    CPoint savedOffset;
    pushDrawOffset(context, savedOffset);
    drawArea(context, CRect(0, 0, viewSize_.getWidth(), viewSize_.getHeight()));
    popDrawOffset(context, savedOffset);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CPoint savedOffset;
    pushDrawOffset(context, savedOffset);
    // The update rectangle arrives in the parent's coordinates, while drawArea() works in local
    // ones.
    drawArea(context, moved(updateRect, -viewSize_.left, -viewSize_.top));
    popDrawOffset(context, savedOffset);
}

void CViewContainer::drawArea(CDrawContext* context, const CRect& area)
{
    // Blend mode and clip are saved here and put back at the end, since the parent goes on drawing
    // siblings with the same context.
    const int32_t savedBlend = context->setBlendMode(blendMode_);
    const CRect savedClip = context->getClipRectLocal();
    CRect containerClip = area;
    containerClip.bound(savedClip);
    context->setClipRect(containerClip);

    drawBackgroundRect(context, area);

    // The loop runs over a copy, so a child that edits the list while it draws does not upset the
    // walk. Being a member, the copy can reuse its storage from one draw to the next. It holds
    // plain pointers, which is why a removal has to wait for runDeferredRemovals().
    drawSnapshot_.assign(children_.begin(), children_.end());
    for (CView* child : drawSnapshot_) {
        // Every child starts from the container's clip, not from the narrower one its predecessor
        // left behind.
        if (isChildVisibleInRect(child, area))
            drawChildInClip(context, child, containerClip);
    }
    // Drawn: a later invalidation walk must not repaint the whole container again.
    dirty_ = false;

    runDeferredRemovals();

    context->setClipRect(savedClip);
    context->setBlendMode(savedBlend);
}

void CViewContainer::runDeferredRemovals()
{
    CFrameLock lock(getFrame());
    // Goes by index because a removal may queue another one, which could move the vector's
    // storage. A view queued twice is harmless: removeView() only compares the pointer until it is
    // found, and the second call finds nothing.
    for (size_t i = 0; i < deferredRemovals_.size(); ++i)
        removeView(deferredRemovals_[i].first, deferredRemovals_[i].second);
    deferredRemovals_.clear();
}

// Mouse, wheel, keys, drag ------------------------------------------------------------------

bool CViewContainer::takesMouse(CView* child, const CPoint& local, const CButtonState& buttons) const
{
    // A disabled child does not block the mouse: the search goes on to the sibling beneath it.
    return child->isVisibleInHierarchy() && child->getMouseEnabled() && child->hitTest(local, buttons) &&
           child->getEnabled();
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    CPoint local = toLocal(where);
    // While one child holds the mouse, a further button press goes to it first, wherever the
    // pointer is. Only if it declines are the children searched in the ordinary way.
    if (mouseDownView_) {
        CPoint point = local;
        const CMouseEventResult answer = mouseDownView_->onMouseDown(point, buttons);
        if (answer == kMouseEventHandled || answer == kMouseDownEventHandledButDontNeedMovedOrUpEvents)
            return answer;
    }
    CMouseEventResult result = kMouseEventNotHandled;
    untilChildTopFirst(children_, [&](CView* child) {
        if (!takesMouse(child, local, buttons))
            return false;
        // With a modifier held, the control's listener may take the click before the control sees
        // it. Shift with the left button is 0x12, and 0x12 & 0xF0 leaves 0x10, so the listener is
        // asked. A click taken this way does not make the control the holder of the mouse.
        if ((buttons & kAnyModifier) && child->isTypeOf("CControl")) {
            CControl* control = static_cast<CControl*>(child);
            if (CControlListener* listener = control->getListener())
                if (listener->controlModifierClicked(control, buttons) != 0) {
                    result = kMouseEventHandled;
                    return true;
                }
        }
        // Handlers take the point by reference and may change it, so each child gets a fresh copy.
        CPoint point = local;
        const CMouseEventResult answer = child->onMouseDown(point, buttons);
        // Only this answer makes the child the receiver of later move and up events. The other
        // accepting answer ends the search without holding the mouse.
        if (answer == kMouseEventHandled)
            mouseDownView_ = child;
        if (answer != kMouseEventHandled && answer != kMouseDownEventHandledButDontNeedMovedOrUpEvents)
            return false;
        result = answer;
        return true;
    });
    return result;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    // A release without a known press goes to the child under the pointer, if there is one.
    if (!mouseDownView_) {
        mouseDownView_ = childAt(where);
        if (!mouseDownView_)
            return kMouseEventNotHandled;
    }
    CPoint local = toLocal(where);
    CView* target = mouseDownView_;
    const CMouseEventResult answer = target->onMouseUp(local, buttons);
    // The child lets go of the mouse unless it answers that it keeps it. The comparison leaves a
    // pointer alone that the handler itself has changed, for instance by removing a view.
    if (answer != kMouseMoveEventHandledButDontNeedMoreEvents && mouseDownView_ == target)
        mouseDownView_ = nullptr;
    return answer;
}

void CViewContainer::updateMouseOverView(CPoint& where, const CButtonState& buttons)
{
    CView* under = childAt(where);
    if (under == mouseOverView_)
        return;
    const CPoint local = toLocal(where);
    if (mouseOverView_) {
        CPoint point = local;
        CView* old = mouseOverView_;
        // Cleared before the call, so that if the exit handler leads back here the same view is
        // not told twice. The old view gets its exit before the new one gets its enter.
        mouseOverView_ = nullptr;
        old->onMouseExited(point, buttons);
    }
    if (under) {
        CPoint point = local;
        mouseOverView_ = under;
        under->onMouseEntered(point, buttons);
    }
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    const CPoint local = toLocal(where);
    // The pointer enters a view before it moves in it: what the move shows (a hint, a cursor)
    // is not undone by the enter and exit that come with it.
    updateMouseOverView(where, buttons);
    CMouseEventResult result = kMouseEventNotHandled;
    // The child holding the mouse gets moves even when the pointer is outside it. If it does not
    // report the move as handled, the children under the pointer are tried, and its answer is
    // returned when none of them takes it.
    if (mouseDownView_) {
        CPoint point = local;
        result = mouseDownView_->onMouseMoved(point, buttons);
    }
    if (result == kMouseEventHandled)
        return result;
    const bool taken = untilChildTopFirst(children_, [&](CView* child) {
        if (!takesMouse(child, local, buttons))
            return false;
        // The extra reference keeps the child alive until its handler has returned, even if the
        // handler removes it.
        child->remember();
        CPoint point = local;
        const CMouseEventResult answer = child->onMouseMoved(point, buttons);
        child->forget();
        return answer == kMouseEventHandled;
    });
    return taken ? kMouseEventHandled : result;
}

CMouseEventResult CViewContainer::onMouseEntered(CPoint& where, const CButtonState& buttons)
{
    updateMouseOverView(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CViewContainer::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    if (CView* old = mouseOverView_) {
        mouseOverView_ = nullptr;
        old->onMouseExited(where, buttons);
    }
    return kMouseEventNotImplemented;
}

bool CViewContainer::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    // Axis 1 is the ordinary wheel, so both kinds of wheel event share one path.
    return onWheelAxis(where, 1, distance, buttons);
}

bool CViewContainer::onWheelAxis(const CPoint& where, int32_t axis, float distance, const CButtonState& buttons)
{
    const CPoint local = toLocal(where);
    return untilChildTopFirst(children_, [&](CView* child) {
        // A child that has the wheel switched off, or does not use the turn, lets it through to
        // the sibling beneath.
        if (!takesMouse(child, local, buttons) || !child->getWheelEnabled())
            return false;
        if (!child->onWheelAxis(local, axis, distance, buttons))
            return false;
        // No button is down, so a press still remembered is over and must not draw later moves to
        // its view.
        if (buttons == 0)
            mouseDownView_ = nullptr;
        return true;
    });
}

int32_t CViewContainer::onKeyDown(CKeyCode& key)
{
    // An empty container, or one whose children all decline, gives -1, so the caller can offer the
    // key elsewhere.
    int32_t answer = -1;
    untilChildTopFirst(children_, [&](CView* child) {
        answer = child->onKeyDown(key);
        return answer != -1;
    });
    return answer;
}

int32_t CViewContainer::onKeyUp(CKeyCode& key)
{
    int32_t answer = -1;
    untilChildTopFirst(children_, [&](CView* child) {
        answer = child->onKeyUp(key);
        return answer != -1;
    });
    return answer;
}

void CViewContainer::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    if (!getFrame())
        return;
    const CPoint local = toLocal(where);
    // A target still set from before gets its leave first, so its enter and leave calls stay
    // paired.
    if (dragTarget_)
        dragTarget_->onDragLeave(drag, local);
    dragTarget_ = childAt(where);
    if (dragTarget_)
        dragTarget_->onDragEnter(drag, local);
}

void CViewContainer::onDragMove(CDragContainer* drag, const CPoint& where)
{
    if (!getFrame())
        return;
    const CPoint local = toLocal(where);
    CView* under = childAt(where);
    // A view that has just become the target gets an enter for this move; one that already was
    // gets a move.
    if (moveDragTarget(drag, under, local)) {
        if (under)
            under->onDragEnter(drag, local);
    } else if (under) {
        under->onDragMove(drag, local);
    }
}

// Only says goodbye to the old target and stores the new one, which may be null. The enter is left
// to the caller, because onDrop() goes straight to the drop. True means that the target changed.
bool CViewContainer::moveDragTarget(CDragContainer* drag, CView* under, const CPoint& local)
{
    if (under == dragTarget_)
        return false;
    if (dragTarget_)
        dragTarget_->onDragLeave(drag, local);
    dragTarget_ = under;
    return true;
}

void CViewContainer::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    if (!getFrame())
        return;
    if (CView* target = dragTarget_) {
        // Cleared before the call, so a handler that leads back here finds no target and the leave
        // is sent once.
        dragTarget_ = nullptr;
        target->onDragLeave(drag, toLocal(where));
    }
}

bool CViewContainer::onDrop(CDragContainer* drag, const CPoint& where)
{
    if (!getFrame())
        return false;
    const CPoint local = toLocal(where);
    CView* under = childAt(where);
    moveDragTarget(drag, under, local);
    if (!under) {
        dragTarget_ = nullptr;
        return false;
    }
    // Keeps the view alive through both calls, since the drop may take it out of the container.
    under->remember();
    const bool result = under->onDrop(drag, local);
    // The leave follows the drop whether or not it was accepted, so the view can end its drag
    // state in one place.
    under->onDragLeave(drag, local);
    under->forget();
    dragTarget_ = nullptr;
    return result;
}

}  // namespace Merra
