/*
 * Keeps a view's rectangle, its place in the view tree and its redraw state, and gives plain
 * answers to input that a view does not handle. attached ties the view to a parent and that
 * parent's frame, and removed undoes this; both count a tree change, as do real changes of
 * visibility and size. Redraws start in setDirty, which sets the flag and lets queueVisibleArea
 * hand the shown rectangle to the frame. The frame is also the way to the editor and the host, so
 * those calls do nothing or return a default while there is none.
 */
#include "lib/Merra_CView.h"

#include <algorithm>
#include <cstring>

#include "framework/OstraCallback.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "lib/Merra_HiddenMemo.h"
#include "lib/Merra_ViewThreadCheck.h"
#include "Controls/Merra_CustomOptionMenu.h"

namespace Merra {

namespace {

// The static cast rests on the name test alone, so a class that answers to "CViewContainer" has to
// derive from it. Null gives null.
const CViewContainer* asContainer(const CView* view)
{
    return view && view->isTypeOf("CViewContainer") ? static_cast<const CViewContainer*>(view) : nullptr;
}

}  // namespace

CView::CView(const CRect& size, CFrame* frame) : viewSize_(size), mouseableArea_(size)
{
    setFrame(frame);
}

// The copy does not take over parent, frame, attachment, visibility or context menu, so it has to
// be attached on its own. The bitmap is shared, which is why it gets one more reference.
CView::CView(const CView& other)
    : CBaseObject(other),
      viewSize_(other.viewSize_),
      mouseableArea_(other.mouseableArea_),
      mouseEnabled_(other.mouseEnabled_),
      transparency_(other.transparency_),
      wantsFocus_(other.wantsFocus_),
      wheelEnabled_(other.wheelEnabled_),
      background_(other.background_),
      attributes_(other.attributes_),
      tag_(other.tag_)
{
    if (background_)
        background_->remember();
}

CView::~CView()
{
    if (background_)
        background_->forget();
    attributes_.clear();
    // Gives back the reference that setFrame took on the frame.
    setFrame(nullptr);
    if (contextMenu_)
        contextMenu_->forget();
}

CMessageResult CView::notify(CBaseObject* sender, const char* message) { return CBaseObject::notify(sender, message); }

void CView::draw(CDrawContext* context)
{
    if (background_) {
        if (transparency_)
            background_->drawTransparent(context, viewSize_, CPoint());
        else
            background_->draw(context, viewSize_, CPoint());
    }
    // The view is now painted; clearing the flag queues nothing.
    setDirty(false);
}

// The whole view is drawn, whatever the update rectangle.
void CView::drawRect(CDrawContext* context, const CRect& /*updateRect*/) { draw(context); }

bool CView::checkUpdate(const CRect& rect) const
{
    // Touching edges count as overlap: a view ending at x 10 and a rectangle starting at x 10 give
    // true.
    return !(viewSize_.right < rect.left || viewSize_.left > rect.right || viewSize_.bottom < rect.top ||
             viewSize_.top > rect.bottom);
}

void CView::queueVisibleArea()
{
    CFrame* frame = frame_;
    if (!frame)
        return;
    // Views are marked dirty from the timer and audio threads too: the walk up the tree runs
    // under the frame lock, which the GUI thread holds while it changes the tree and paints (and
    // may hold while it waits for the processing lock). So it is only tried: when another thread
    // holds it, the view stays dirty and the next idle pass queues its area.
    if (!frame->tryLock()) {
        frame->noteMissedDirtyView();
        return;
    }
    // A view that is not shown (hidden itself, on a hidden page, outside its parent) has
    // nothing on screen to redraw; showing it again queues the area of what shows.
    if (frame_ == frame && isVisibleInHierarchy()) {  // else taken out of the frame meanwhile
        CRect area;
        getVisibleSize(area);
        // The visible part is in the parent's coordinates, while the frame collects its dirty
        // areas in its own.
        convertRectToAncestor(frame, this, area);
        frame->addDirtyRect(area);
    }
    frame->unlock();
}

void CView::setDirty(bool dirty)
{
    // The flag is set before the area is queued, so a view whose frame lock is taken is already
    // dirty when the idle pass looks for it.
    dirty_ = dirty;
    if (dirty)
        queueVisibleArea();
}

// Climbs one level at a time and ends at a view that is hidden or not attached. Without a parent
// it goes to the frame; the comparison with this keeps a frame from calling itself endlessly.
void CView::invalidRect(CRect rect)
{
    QV_EXPECT_VIEW_THREAD(frame_, "CView::invalidRect");
    if (!attached_ || !visible_)
        return;
    if (parent_)
        parent_->invalidRect(rect);
    else if (frame_ && static_cast<CView*>(frame_) != this)
        frame_->invalidRect(rect);
}

// queueVisibleArea tries the frame lock again while it is held here, so this relies on the lock
// letting its own thread in twice.
void CView::setVisible(bool visible)
{
    QV_EXPECT_VIEW_THREAD(frame_, "CView::setVisible");
    // Timer threads ask under this lock whether a view shows.
    CFrameLock lock(frame_);
    // Its area, queued while it still shows, is drawn again without it.
    if (!visible && visible_)
        queueVisibleArea();
    // A repeated call with the same state is not counted, so timer entries resting on the change
    // count stay at rest.
    if (visible != visible_)
        countViewTreeChange();
    visible_ = visible;
    // After hiding, this sets the flag but queues nothing, because the view no longer shows.
    setDirty(true);
}

void CView::setEnabled(bool enabled)
{
    enabled_ = enabled;
    setDirty(true);
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }

bool CView::hitTest(const CPoint& where, const CButtonState& /*buttons*/)
{
    // All four edges belong to the area, so a point on an edge shared by two views hits both. The
    // area is separate from viewSize_, and setViewSize leaves it as it is.
    return where.x >= mouseableArea_.left && where.x <= mouseableArea_.right && where.y >= mouseableArea_.top &&
           where.y <= mouseableArea_.bottom;
}

bool CView::onWheelAxis(const CPoint& where, int32_t axis, float distance, const CButtonState& buttons)
{
    // Only axis 0 is turned round: a distance of 1 arrives in onWheel as -1, while on another axis
    // it stays 1.
    return onWheel(where, axis == 0 ? -distance : distance, buttons);
}

bool CView::onWheel(const CPoint&, float, const CButtonState&) { return false; }

bool CView::isMouseInside(const CRect& rect)
{
    if (!frame_)
        return false;
    CPoint where = frame_->getCurrentMouseLocation();
    // The point ends up in the parent's coordinates, the ones viewSize_ uses, so rect has to be
    // given in them too.
    frameToLocal(where);
    return where.x >= rect.left && where.x <= rect.right && where.y >= rect.top && where.y <= rect.bottom;
}

CButtonState CView::getMouseButtons() { return frame_ ? frame_->getMouseButtons() : 0; }

bool CView::onDrop(CDragContainer*, const CPoint&) { return false; }
void CView::onDragEnter(CDragContainer*, const CPoint&) {}
void CView::onDragLeave(CDragContainer*, const CPoint&) {}
void CView::onDragMove(CDragContainer*, const CPoint&) {}
int32_t CView::onKeyDown(CKeyCode&) { return -1; }
int32_t CView::onKeyUp(CKeyCode&) { return -1; }

// With invalidate, the old area is queued before the size changes and the new one after it, so
// both the place left and the place taken are redrawn.
void CView::setViewSize(const CRect& rect, bool invalidate)
{
    QV_EXPECT_VIEW_THREAD(frame_, "CView::setViewSize");
    // Timer threads ask under this lock whether a view shows, which its size decides too.
    CFrameLock lock(frame_);
    if (invalidate)
        queueVisibleArea();
    if (rect.left != viewSize_.left || rect.top != viewSize_.top || rect.right != viewSize_.right ||
        rect.bottom != viewSize_.bottom)
        countViewTreeChange();
    viewSize_ = rect;
    if (invalidate)
        setDirty(true);
}

// Asks the parent container for the part that shows, or the frame when there is no such parent.
// With neither, the result is an empty rectangle. The answer is written into the argument, which
// is also returned.
CRect& CView::getVisibleSize(CRect& rect) const
{
    if (const CViewContainer* parent = asContainer(parent_))
        rect = parent->getVisibleRectOfChild(viewSize_);
    else if (frame_)
        rect = frame_->getVisibleRectOfChild(viewSize_);
    else
        rect = CRect();
    return rect;
}

// The view's own origin is not subtracted: the work is left to the parent container, and without
// one the point stays unchanged.
CPoint& CView::frameToLocal(CPoint& point) const
{
    if (const CViewContainer* parent = asContainer(parent_))
        return parent->frameToLocal(point);
    return point;
}

CPoint& CView::localToFrame(CPoint& point) const
{
    if (const CViewContainer* parent = asContainer(parent_))
        return parent->localToFrame(point);
    return point;
}

void CView::setBackground(CBitmap* background)
{
    // The new bitmap is held before the old one is let go, so setting the same bitmap again cannot
    // free it in between.
    if (background)
        background->remember();
    if (background_)
        background_->forget();
    background_ = background;
    setDirty(true);
}

bool CView::removed(CView* /*parent*/)
{
    QV_EXPECT_VIEW_THREAD(frame_, "CView::removed");
    if (!attached_)
        return false;
    // The frame and the parent are told first, while both pointers are still set, so that they can
    // drop what they hold about this view. Clearing the pointers earlier would skip these calls.
    if (frame_)
        frame_->onViewRemoved(this);
    if (CViewContainer* parent = const_cast<CViewContainer*>(asContainer(parent_)))
        parent->forgetRoutingTo(this);
    parent_ = nullptr;
    setFrame(nullptr);
    attached_ = false;
    countViewTreeChange();
    return true;
}

// An attached view is refused and has to be removed first. The frame comes from the parent, so a
// parent without a frame leaves this view without one too.
bool CView::attached(CView* parent)
{
    QV_EXPECT_VIEW_THREAD(parent ? parent->getFrame() : nullptr, "CView::attached");
    if (attached_)
        return false;
    parent_ = parent;
    setFrame(parent ? parent->getFrame() : nullptr);
    attached_ = true;
    countViewTreeChange();
    return true;
}

void CView::setFrame(CFrame* frame)
{
    if (frame == frame_)
        return;
    CFrame* old = frame_;
    frame_ = frame;
    // A view holds a reference on its frame, but a frame holds none on itself, as its count could
    // then never fall to zero. frame_ already has its new value when the old frame is released, so
    // it does not point to a frame that may be gone.
    if (frame && static_cast<CView*>(frame) != this)
        frame->remember();
    if (old && static_cast<CView*>(old) != this)
        old->forget();
}

CMerrabelEditor* CView::getEditor() const { return frame_ ? frame_->getEditor() : nullptr; }

bool CView::isTypeOf(const char* className) const { return className && std::strcmp(className, "CView") == 0; }

CMessageResult CView::notifyFrame(CBaseObject* sender, const char* message)
{
    return frame_ ? frame_->notify(sender, message) : kMessageUnknown;
}

// The editor is reached through the frame, so this does nothing before the view has one. Likewise,
// unregistering has to happen before removed clears the frame.
void CView::registerForParameter(Ostra::IPluginParameter* parameter)
{
    if (CMerrabelEditor* editor = getEditor())
        editor->registerView(this, parameter);
}

void CView::unregisterForParameter(Ostra::IPluginParameter* parameter)
{
    if (CMerrabelEditor* editor = getEditor())
        editor->unregisterView(this, parameter);
}

float CView::getHostTempo() const
{
    CMerrabelEditor* editor = getEditor();
    Ostra::OstraCallback* host = editor ? editor->getHostCallback() : nullptr;
    // Without an editor or a host the tempo is taken as 100.
    return host ? host->getHostTempo() : 100.0f;
}

bool CView::isVisibleInHierarchy() const
{
    if (!parent_)
        return visible_;
    if (!visible_)
        return false;
    const CRect& outer = parent_->getViewSize();
    CRect inside = viewSize_;
    // A child's rectangle counts from its parent's corner, so it is cut against the parent's size,
    // not its position. In a parent 200 wide, a child from x 250 to 300 has nothing left and does
    // not show. The same test is then made one level up, until a view without a parent answers
    // with its own flag.
    inside.bound(CRect(0, 0, outer.getWidth(), outer.getHeight()));
    if (inside.isEmpty())
        return false;
    return parent_->isVisibleInHierarchy();
}

// The point is converted in place, so the caller gets it back in frame coordinates. The menu is
// opened at an empty rectangle on that point.
void CView::popupContextMenu(CPoint& where)
{
    if (!contextMenu_ || !frame_)
        return;
    localToFrame(where);
    if (contextMenu_->getFrame() != frame_)
        contextMenu_->setFrame(frame_);
    contextMenu_->setViewSize(CRect(where.x, where.y, where.x, where.y), true);
    contextMenu_->popup();
}

void CView::setContextMenu(CCustomOptionMenu* menu)
{
    if (contextMenu_ == menu)
        return;
    if (contextMenu_)
        contextMenu_->forget();
    // The caller's reference is taken over without adding one; it is released when another menu is
    // set or the view is destroyed.
    contextMenu_ = menu;
}

bool CView::setAttribute(uint32_t id, int32_t size, const void* data)
{
    QV_EXPECT_VIEW_THREAD(frame_, "CView::setAttribute");
    auto found = std::find_if(attributes_.begin(), attributes_.end(), [id](const Attribute& a) { return a.id == id; });
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (found == attributes_.end()) {
        Attribute entry{id, size, {}};
        if (size > 0 && bytes)
            entry.bytes.assign(bytes, bytes + size);
        else if (size > 0)
            entry.bytes.assign(size_t(size), 0);
        attributes_.push_back(std::move(entry));
        return true;
    }
    if (size <= 0) {
        if (size > found->size) {
            found->bytes.clear();
            found->size = size;
        }
        return true;
    }
    // A smaller value keeps the storage but records its own size, so it reads back as written.
    if (size > int32_t(found->bytes.size()))
        found->bytes.assign(size_t(size), 0);
    // Without data, a value that fits the storage keeps its old bytes and only its size changes;
    // one that outgrew it has just been filled with zeros.
    if (bytes)
        std::memcpy(found->bytes.data(), bytes, size_t(size));
    found->size = size;
    return true;
}

bool CView::getAttribute(uint32_t id, int32_t bufferSize, void* buffer, int32_t& size) const
{
    auto found = std::find_if(attributes_.begin(), attributes_.end(), [id](const Attribute& a) { return a.id == id; });
    // An unknown id or too small a buffer gives false and leaves size untouched.
    if (found == attributes_.end() || bufferSize < found->size)
        return false;
    size = found->size;
    if (found->size > 0 && buffer)
        std::memcpy(buffer, found->bytes.data(), size_t(found->size));
    return true;
}

void convertRectToAncestor(const CView* ancestor, const CView* view, CRect& rect)
{
    // Starts at the parent, because rect is already in the parent's coordinates, and stops before
    // the ancestor, whose own origin is not added. With a parent at left 10 inside a view at left
    // 30 below the ancestor, a left edge of 5 becomes 45.
    for (const CView* up = view ? view->getParentView() : nullptr; up && up != ancestor; up = up->getParentView()) {
        rect.left += up->getViewSize().left;
        rect.right += up->getViewSize().left;
        rect.top += up->getViewSize().top;
        rect.bottom += up->getViewSize().top;
    }
}

}  // namespace Merra
