/*
 * Builds the root of a window's view tree, paints it and routes its input. Changed areas gather in
 * one rectangle list under the frame lock; a paint takes them out, merges them, grows them to
 * whole pixels and draws the tree once per area. Mouse, wheel and key events are offered to the
 * views with a prior claim (mouse-down, focus, modal) before the ordinary children. Messages no
 * view handles go on to the editor, and notices raised during a delivery wait until the outermost
 * one ends. The modal, focus and mouse-over pointers must be cleared as views leave the tree.
 */
#include "lib/Merra_CFrame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "framework/CKeyCode.h"
#include "lib/CMerrabelEditor.h"
#include "CORE/TickCount.h"
#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDirtyRectHelper.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_IFrame.h"
#include "lib/Merra_IOSBitmap.h"
#include "lib/Merra_ViewThreadCheck.h"

namespace Merra {

namespace {

// Shared by all frames: a focus change that starts another (a looseFocus setting a new focus)
// is refused.
std::atomic<bool> focusChangeRunning{false};

// Null for a null view or one that is no container. The cast relies on isTypeOf answering true for
// classes derived from CViewContainer too.
CViewContainer* asContainer(CView* view)
{
    return view && view->isTypeOf("CViewContainer") ? static_cast<CViewContainer*>(view) : nullptr;
}

// All four edges count as inside: for a rectangle from 0 to 10, both x = 0 and x = 10 are in.
bool containsEdgesIncluded(const CRect& rect, const CPoint& p)
{
    return p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
}

// Release comes before delete because it is a call on the object. The caller's pointer ends null,
// so a second call does nothing.
void releaseBitmap(IOSBitmap*& bitmap)
{
    if (!bitmap)
        return;
    bitmap->release();
    delete bitmap;
    bitmap = nullptr;
}

}  // namespace

CFrame::CFrame(const CRect& size, void* parentWindow, CMerrabelEditor* editor)
    : CViewContainer(size, nullptr, nullptr), parentWindow_(parentWindow), editor_(editor)
{
    construct();
}

// Modal view, focus view, mouse state, buffers and waiting notices start from their defaults, not
// from the other frame's values.
CFrame::CFrame(const CFrame& other)
    : CViewContainer(other), parentWindow_(other.parentWindow_), editor_(other.editor_)
{
    construct();
}

// Shared by both constructors. The lock and the two rectangle lists come first, because
// addDirtyRect uses them unchecked and the attaching children and the opening window may already
// report changes.
void CFrame::construct()
{
    Core::Threads::create_lock(frameLock_);
    collecting_ = new CDirtyRectHelper;
    painting_ = new CDirtyRectHelper;
    attached_ = true;
    CViewContainer::setFrame(this);
    // A copy's children were listed before the frame was attached.
    for (int32_t i = 0; i < getNbViews(); ++i)
        getView(i)->attached(this);
    platformFrame_ = createPlatformFrame(this, viewSize_, parentWindow_);
    if (platformFrame_)
        platformFrame_->open();
    dirty_ = true;
}

// The order matters: views go while the window and lists still exist, then the window, then the
// paint buffers and lists, and the lock last.
CFrame::~CFrame()
{
    // The modal view is taken out without a forget, as in setModalView(nullptr). Left among the
    // children, it would be forgotten by removeAll(true) below, though its reference is not the
    // frame's to give up.
    if (modalView_) {
        CView* modal = modalView_;
        modalView_ = nullptr;
        CViewContainer::removeView(modal, false);
    }
    if (platformFrame_)
        platformFrame_->setCursor(0);
    {
        // The children call back into the frame as they detach.
        CFrameLock lock(this);
        // The block around this call ends before destroy_lock, so the lock is free again when it
        // is destroyed.
        removeAll(true);
    }
    closePlatformFrame();
    delete softwareRenderer_;
    softwareRenderer_ = nullptr;
    releaseBitmap(backBuffer_);
    releaseBitmap(secondBitmap_);
    delete collecting_;
    delete painting_;
    collecting_ = painting_ = nullptr;
    Core::Threads::destroy_lock(frameLock_);
}

void CFrame::closePlatformFrame()
{
    // The member is cleared before the window closes, so a call back into the frame during close
    // finds no window, and a second closePlatformFrame does nothing.
    IFrame* window = platformFrame_;
    platformFrame_ = nullptr;
    if (!window)
        return;
    window->close();
    window->forget();
}

bool CFrame::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CFrame") == 0 || CViewContainer::isTypeOf(className));
}

CMessageResult CFrame::notify(CBaseObject* sender, const char* message)
{
    QV_EXPECT_VIEW_THREAD(this, "CFrame::notify");
    // Counts nested deliveries, since a view may notify again from inside one. With one notify
    // inside another it goes 1, 2, 1, 0, and the waiting notices go out at the last step only.
    ++deliveries_;
    CMessageResult result = CViewContainer::notify(sender, message);
    if (result != kMessageNotified && editor_)
        result = editor_->onFrameNotify(sender, message);
    // Each waiting notice is itself sent through notify and brings the count back to 0;
    // deliveringWaiting_ keeps that from starting a second loop inside the first.
    if (--deliveries_ == 0 && !deliveringWaiting_)
        deliverWaitingNotices();
    return result;
}

void CFrame::notifyAfterDelivery(CBaseObject* sender, const char* message)
{
    if (deliveries_ == 0) {
        notify(sender, message);
        return;
    }
    // Compares the pointers, not the text, so senders must pass the same constant for a notice to
    // be merged. The pointer is kept and must stay valid until delivery.
    for (const waiting_notice_t& waiting : waitingNotices_)
        if (waiting.message == message)
            return;
    if (sender)
        sender->remember();
    waitingNotices_.push_back({sender, message});
}

void CFrame::deliverWaitingNotices()
{
    deliveringWaiting_ = true;
    // A notice may raise more of them; they go out after it, in the order they were asked for.
    while (!waitingNotices_.empty()) {
        // Copied and erased before it is sent: notify may append to the vector and move its
        // elements. With the entry gone, the same message can also be queued anew from its own
        // delivery.
        const waiting_notice_t next = waitingNotices_.front();
        waitingNotices_.erase(waitingNotices_.begin());
        notify(next.sender, next.message);
        if (next.sender)
            next.sender->forget();
    }
    deliveringWaiting_ = false;
}

// Painting ----------------------------------------------------------------------------------

void CFrame::paintRect(CDrawContext* context, const CRect& rect, bool rememberContext)
{
    if (rememberContext)
        context->remember();
    const CRect saved = context->getClipRectLocal();
    CRect clip = rect;
    // An area can only narrow the clip: a clip from 0 to 100 and an area from 80 to 150 leave 80
    // to 100. The views are still given the whole area.
    clip.bound(saved);
    context->setClipRect(clip);
    if (rect.getWidth() > 0 && rect.getHeight() > 0)
        CViewContainer::drawRect(context, rect);
    context->setClipRect(saved);
    context->forget();
}

void CFrame::draw(CDrawContext* context)
{
    if (!context)
        return;
    // Held across the whole loop, which walks paintAreas_ itself and not a copy; another thread's
    // takePaintAreas would otherwise refill the list midway.
    CFrameLock lock(this);
    for (const CRect& area : takePaintAreas())
        paintRect(context, area, true);
    context->resetClipRect();
}

const std::vector<CRect>& CFrame::takePaintAreas()
{
    CFrameLock lock(this);
    paintAreas_.clear();
    // The exchange stands first so that it runs in every case. Behind dirty_ it would be skipped
    // for a dirty frame, and the request left standing would repaint everything a second time.
    if (wholeRepaintAsked_.exchange(false) || dirty_) {
        dirty_ = false;
        collecting_->clear();
        paintAreas_.push_back(viewSize_);
    } else if (collecting_->getCount() > 0) {
        // The collected list is emptied before anything is drawn, so rectangles that views add
        // while they paint are kept for the next paint.
        painting_->assign(*collecting_);
        painting_->mergeOverlapping();
        collecting_->clear();
        // Whole window pixels: a clip edge inside a pixel would blend the new picture with the
        // old one there.
        for (int32_t i = 0; i < painting_->getCount(); ++i)
            paintAreas_.push_back(toWholePixels(painting_->getRect(i)));
        // Rounding can make separate areas meet: 0 to 10.2 and 10.6 to 20 do not overlap, but as 0
        // to 11 and 10 to 20 they do. Hence a second merge after the one on painting_.
        mergeOverlappingAreas(paintAreas_);
    }
    if (!paintAreas_.empty())
        drawCount_.fetch_add(1, std::memory_order_relaxed);
    return paintAreas_;
}

void CFrame::mergeOverlappingAreas(std::vector<CRect>& areas)
{
    // The paint of all areas is one frame of the canvas, drawn layer by layer: where two areas
    // met, what lies on a higher layer would be blended in twice.
    for (size_t i = 0; i < areas.size();) {
        bool merged = false;
        for (size_t j = 0; j < areas.size(); ++j) {
            if (j == i)
                continue;
            CRect both = areas[i];
            both.bound(areas[j]);
            // Areas that only touch stay apart: 0 to 10 and 10 to 20 share a strip of width 0.
            if (both.getWidth() <= 0 || both.getHeight() <= 0)
                continue;
            areas[std::min(i, j)].unite(areas[std::max(i, j)]);
            areas.erase(areas.begin() + long(std::max(i, j)));
            merged = true;
            break;
        }
        // A grown area may now reach one that was already compared, so the search starts over.
        // With 0 to 10, 20 to 30 and 8 to 22 in the same rows, the first and third become 0 to 22,
        // and the next pass unites that with 20 to 30. Each merge removes an area, so the loop
        // ends.
        if (merged)
            i = 0;
        else
            ++i;
    }
}

CRect CFrame::toWholePixels(const CRect& rect) const
{
    const auto outwards = [](const CRect& r) {
        return CRect(std::floor(r.left), std::floor(r.top), std::ceil(r.right), std::ceil(r.bottom));
    };
    // The software paint draws in GUI units into its back buffer and scales only when it copies
    // it to the window: the buffer's pixels are the ones to paint whole.
    if (softwareRenderer_ && backBuffer_) {
        CRect gui = outwards(rect);
        gui.bound(viewSize_);
        return gui;
    }
    // Rounds in window pixels and converts back. At a zoom of 1.5, a side from 1 to 3 is 1.5 to
    // 4.5 pixels, grows to 1 to 5 and returns as about 0.67 to 3.33. The copy is needed because
    // the conversions take their input by non-const reference.
    CRect in = rect, pixels;
    toPlatformRect(pixels, in);
    pixels = outwards(pixels);
    CRect gui;
    toGuiRect(gui, pixels);
    gui.bound(viewSize_);
    return gui;
}

// Only looks: the rectangles stay collected until takePaintAreas, so repeated calls give the same
// answer while nothing changes.
bool CFrame::getDirtyArea(CRect& area)
{
    CFrameLock lock(this);
    if (dirty_ || wholeRepaintAsked_) {
        area = viewSize_;
        return true;
    }
    const int32_t count = collecting_->getCount();
    if (count == 0)
        return false;
    area = collecting_->getRect(0);
    for (int32_t i = 1; i < count; ++i)
        area.unite(collecting_->getRect(i));
    area = toWholePixels(area);
    // Bounding to the view can leave nothing of rectangles that lie wholly outside it; then there
    // is no area to paint.
    return !area.isEmpty();
}

bool CFrame::invalidateDirtyArea()
{
    CRect area;
    if (!getDirtyArea(area))
        return false;
    if (platformFrame_)
        platformFrame_->invalidCollectedRect(area);
    // True says that an area waits, also when there is no window to hand it to.
    return true;
}

void CFrame::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (context) {
        paintRect(context, updateRect, true);
        return;
    }
    if (CDrawContext* own = createDrawContext())
        paintRect(own, updateRect, false);
}

CDrawContext* CFrame::createDrawContext()
{
    return new CDrawContext_GL(this, nullptr, platformFrame_ ? platformFrame_->getWindowHandle() : nullptr);
}

void CFrame::setDirty(bool dirty)
{
    dirty_ = dirty;
    // The container's paint clears dirty_ as it ends: a request made while it runs (a view
    // that asks for the whole frame as it draws) is kept for the next paint.
    wholeRepaintAsked_ = dirty;
}

void CFrame::invalidRect(CRect rect)
{
    QV_EXPECT_VIEW_THREAD(this, "CFrame::invalidRect");
    if (platformFrame_)
        platformFrame_->invalidRect(rect);
}

// The limit is tested before coverage: with 512 rectangles held, even one that is already covered
// marks the whole frame dirty. That bounds both the list and the search through it.
void CFrame::addDirtyRect(const CRect& rect)
{
    CFrameLock lock(this);
    if (collecting_->getCount() >= kMaxDirtyRects) {
        setDirty(true);
        return;
    }
    if (isRectCovered(rect))
        return;
    collecting_->add(rect);
}

// Tests against each held rectangle alone, not their union: 0 to 20 is not covered by 0 to 10 and
// 10 to 20 together. The lock is taken again here for callers other than addDirtyRect.
bool CFrame::isRectCovered(const CRect& rect)
{
    CFrameLock lock(this);
    for (int32_t i = 0; i < collecting_->getCount(); ++i) {
        const CRect& held = collecting_->getRect(i);
        if (rect.left >= held.left && rect.top >= held.top && rect.right <= held.right && rect.bottom <= held.bottom)
            return true;
    }
    return false;
}

void CFrame::paintNow()
{
    if (platformFrame_)
        platformFrame_->drawSoftware();
}

// Passing the pointer already held keeps that object, so one of the two can be replaced alone;
// passing null frees it. The lock keeps the exchange out of a running draw.
void CFrame::setSoftwareBuffers(CAggRenderer* renderer, IOSBitmap* backBuffer)
{
    CFrameLock lock(this);
    if (renderer != softwareRenderer_)
        delete softwareRenderer_;
    softwareRenderer_ = renderer;
    if (backBuffer != backBuffer_)
        releaseBitmap(backBuffer_);
    backBuffer_ = backBuffer;
}

// Window ------------------------------------------------------------------------------------

uint32_t CFrame::getTicks() { return getTickCount(); }

void CFrame::getPosition(double& x, double& y)
{
    CPoint corner;
    // A failed answer resets the corner, so nothing the window may have written before failing
    // gets out.
    if (!platformFrame_ || !platformFrame_->getPosition(corner))
        corner = CPoint();
    x = corner.x;
    y = corner.y;
}

// With the origin at 0, 0 and a zoom of 1.5, 800 x 600 asks the window for 1200 x 900. The answer
// is the window's, false without one; the view is invalidated either way.
bool CFrame::setSize(double width, double height)
{
    CRect wanted(viewSize_.left, viewSize_.top, viewSize_.left + width, viewSize_.top + height);
    // The window and the host take window pixels: the GUI size times the zoom.
    CRect pixels;
    toPlatformRect(pixels, wanted);
    const bool result = platformFrame_ && platformFrame_->setSize(pixels);
    const CRect unchanged = viewSize_;
    // Calls the container's version directly: CFrame::setViewSize calls setSize and the two would
    // recurse without end.
    CViewContainer::setViewSize(unchanged, true);
    return result;
}

bool CFrame::getPlatformSize(CRect& rect) { return platformFrame_ && platformFrame_->getSize(rect); }

// The window is asked first, measured from the old origin, and its answer is ignored: the view
// takes the new rectangle even when the window was not resized.
void CFrame::setViewSize(const CRect& rect, bool invalidate)
{
    // A derived frame's setSize stands in for the plain window resize.
    setSize(rect.getWidth(), rect.getHeight());
    CViewContainer::setViewSize(rect, invalidate);
}

void CFrame::updateSizeFromEditor()
{
    if (platformFrame_)
        platformFrame_->updateSizeFromEditor();
}

void CFrame::setCursor(int32_t kind)
{
    if (platformFrame_)
        platformFrame_->setCursor(kind);
}

void CFrame::setCustomCursor(CBitmap* bitmap, uint8_t hotSpotX, uint8_t hotSpotY)
{
    if (platformFrame_)
        platformFrame_->setCustomCursor(bitmap, hotSpotX, hotSpotY);
}

IOSOptionMenu* CFrame::createOptionMenu() { return platformFrame_ ? platformFrame_->createOptionMenu(this) : nullptr; }

IOSTextEdit* CFrame::createTextEdit(ITextEditCallback* callback)
{
    return platformFrame_ ? platformFrame_->createTextEdit(this, callback) : nullptr;
}

// Prefers the buttons as the window reports them now; the state of the last event serves when
// there is no window or it cannot tell.
CButtonState CFrame::getMouseButtons()
{
    CButtonState live = 0;
    if (platformFrame_ && platformFrame_->getCurrentMouseButtons(live))
        return live;
    return mouseButtons_;
}

bool CFrame::getCurrentMouseLocationOut(CPoint& where) const
{
    where = mouseLocation_;
    return true;
}

void CFrame::toGuiPoint(CPoint& out, CPoint& point) const
{
    if (editor_)
        editor_->toGuiPoint(out, point);
    else
        out = point;
}

void CFrame::toGuiRect(CRect& out, CRect& rect) const
{
    if (editor_)
        editor_->toGuiRect(out, rect);
    else
        out = rect;
}

void CFrame::toPlatformRect(CRect& out, CRect& rect) const
{
    if (editor_)
        editor_->toPlatformRect(out, rect);
    else
        out = rect;
}

// Editor ------------------------------------------------------------------------------------

void CFrame::beginEdit(Ostra::IPluginParameter* parameter)
{
    if (editor_ && parameter)
        editor_->beginEdit(parameter);
}

void CFrame::endEdit(Ostra::IPluginParameter* parameter)
{
    if (editor_ && parameter)
        editor_->endEdit(parameter);
}

void CFrame::performEdit(Ostra::IPluginParameter* parameter)
{
    if (editor_ && parameter)
        editor_->performEdit(parameter);
}

void CFrame::setHintText(const char* text)
{
    if (editor_)
        editor_->setHintText(text);
}

// Child list --------------------------------------------------------------------------------

bool CFrame::setModalView(CView* view)
{
    CFrameLock lock(this);
    if (view) {
        if (modalView_ || view->isAttached())
            return false;
        // Set before addView so that the frame already counts the view as modal while it is being
        // attached. As mouse-down view it is also offered the next press first.
        modalView_ = view;
        setMouseDownView(view);
        return addView(view);
    }
    if (CView* modal = modalView_) {
        modalView_ = nullptr;
        CViewContainer::removeView(modal, false);
    }
    return true;
}

bool CFrame::removeView(CView* view, bool withForget)
{
    if (view && view == modalView_)
        modalView_ = nullptr;
    return CViewContainer::removeView(view, withForget);
}

bool CFrame::removeAll(bool withForget)
{
    modalView_ = nullptr;
    // Cleared directly and not through setFocusView, so the focus view gets no looseFocus. The
    // pointers must go before the children are forgotten, since these may be destroyed by it.
    focusView_ = nullptr;
    setMouseOverView(nullptr);
    return CViewContainer::removeAll(withForget);
}

void CFrame::onViewRemoved(CView* view)
{
    if (getMouseOverView() == view)
        setMouseOverView(nullptr);
    // No looseFocus here either: the view is already on its way out of the tree.
    if (focusView_ == view)
        focusView_ = nullptr;
    if (modalView_ == view)
        modalView_ = nullptr;
}

// Focus -------------------------------------------------------------------------------------

void CFrame::setFocusView(CView* view)
{
    if (view == focusView_ || focusChangeRunning.load(std::memory_order_relaxed))
        return;
    focusChangeRunning.store(true, std::memory_order_relaxed);
    CView* old = focusView_;
    // The new view is in place before the old one hears looseFocus, so getFocusView already
    // answers with the new one there. A null view just drops the focus.
    focusView_ = view;
    if (view && view->getWantsFocus())
        view->setDirty(true);
    // Views that want focus are marked dirty on both sides of the change, so that what they draw
    // for having or losing it is repainted.
    if (old) {
        if (old->getWantsFocus())
            old->setDirty(true);
        old->looseFocus();
    }
    focusChangeRunning.store(false, std::memory_order_relaxed);
}

bool CFrame::advanceNextFocusView(CView* focusView, bool reverse)
{
    // A modal view confines the focus: a container moves it among its own children, any other view
    // can only receive it once, and then the answer is false.
    if (modalView_) {
        if (CViewContainer* modal = asContainer(modalView_))
            return modal->advanceNextFocusView(focusView, reverse);
        if (focusView == modalView_)
            return false;
        setFocusView(modalView_);
        return true;
    }
    CView* start = focusView ? focusView : focusView_;
    if (!start)
        return CViewContainer::advanceNextFocusView(nullptr, reverse);
    if (isChild(start)) {
        if (CViewContainer::advanceNextFocusView(start, reverse))
            return true;
        // At the end of the frame's children the focus is dropped. The next call without a view
        // then has no start and lets the container begin anew.
        setFocusView(nullptr);
        return false;
    }
    // Each container on the way up gets to move on from the child on the path; the frame
    // itself moves on from its child that holds the start.
    CView* onPath = start;
    // For a knob in a panel on a page, the panel is asked to move on from the knob, then the page
    // from the panel; the frame is asked last, from the page. onPath must always be a direct child
    // of the container asked.
    for (CView* parent = start->getParentView(); parent && parent != this; parent = parent->getParentView()) {
        if (CViewContainer* container = asContainer(parent))
            if (container->advanceNextFocusView(onPath, reverse))
                return true;
        onPath = parent;
    }
    return CViewContainer::advanceNextFocusView(onPath, reverse);
}

// Mouse, wheel, keys ------------------------------------------------------------------------

CPoint CFrame::toChildPoint(const CPoint& where) const
{
    return CPoint(where.x - viewSize_.left, where.y - viewSize_.top);
}

bool CFrame::takesEvent(CView* view, const CPoint& local, const CButtonState& buttons) const
{
    return view->isVisibleInHierarchy() && view->getMouseEnabled() && view->hitTest(local, buttons) &&
           view->getEnabled();
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Control with left is the middle button to the views; the frame keeps what came.
    const CButtonState working = (buttons & (kLButton | kControl)) == (kLButton | kControl) ? kMButton : buttons;
    mouseButtons_ = buttons;
    mouseLocation_ = where;
    const CPoint local = toChildPoint(where);

    // The view that holds the mouse is asked first, before focus and modal handling; if it takes
    // the press, the focus stays as it is. It gets a copy of the point, so a change it makes does
    // not affect the steps below.
    if (CView* down = getMouseDownView()) {
        CPoint point = local;
        if (down->onMouseDown(point, working) == kMouseEventHandled)
            return kMouseEventHandled;
    }
    setMouseDownView(nullptr);

    // A press outside the focus view ends its focus before any other view sees the press, so a
    // focus view can finish its work in looseFocus first.
    if (CView* focus = focusView_) {
        CPoint point = where;
        focus->frameToLocal(point);
        if (!focus->hitTest(point, working))
            setFocusView(nullptr);
    }
    if (CView* down = getMouseDownView()) {
        if (getViewAt(where, true) != down) {
            CPoint point = local;
            down->onMouseExited(point, working);
        }
        setMouseDownView(nullptr);
    }

    if (CView* modal = modalView_) {
        // The modal view may close itself in its own onMouseDown; the extra reference keeps it
        // alive until the last use here. A press beside it is not handled and does not reach the
        // views behind.
        modal->remember();
        CMouseEventResult result = kMouseEventNotHandled;
        CPoint point = local;
        if (modal->hitTest(point, working) && modal->onMouseDown(point, working) == kMouseEventHandled) {
            setMouseDownView(modal);
            result = kMouseEventHandled;
        }
        modal->forget();
        return result;
    }
    return CViewContainer::onMouseDown(where, working);
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    mouseButtons_ = buttons;
    mouseLocation_ = where;
    if (CView* down = getMouseDownView()) {
        CPoint local = toChildPoint(where);
        // A release outside the view tells it that the mouse has left before the container passes
        // on the release itself. A release exactly on its edge is still inside.
        if (!containsEdgesIncluded(down->getViewSize(), local))
            down->onMouseExited(local, buttons);
    }
    return CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    mouseButtons_ = buttons;
    mouseLocation_ = where;
    // No hit test: the modal view gets moves outside its rectangle too, and the other children get
    // none.
    if (CView* modal = modalView_) {
        CPoint point = toChildPoint(where);
        return modal->onMouseMoved(point, buttons);
    }
    return CViewContainer::onMouseMoved(where, buttons);
}

CMouseEventResult CFrame::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // The container's answer is ignored, and the stored location stays that of the last event that
    // set it.
    CViewContainer::onMouseExited(where, buttons);
    return kMouseEventHandled;
}

bool CFrame::onWheelAxis(const CPoint& where, int32_t axis, float distance, const CButtonState& buttons)
{
    mouseButtons_ = buttons;
    mouseLocation_ = where;
    const CPoint local = toChildPoint(where);
    if (CView* modal = modalView_) {
        if (takesEvent(modal, local, buttons) && modal->onWheel(local, distance, buttons)) {
            if (!getMouseDownView())
                setMouseDownView(modal);
            return true;
        }
        return false;
    }
    // A view that holds the mouse gets the wheel wherever the pointer is, and no other child is
    // tried.
    if (CView* down = getMouseDownView()) {
        down->onWheelAxis(local, axis, distance, buttons);
        return false;
    }
    // Runs from the last child to the first, so of overlapping children the one added later is
    // asked first. A child that does not use the turn lets it pass to the next.
    for (int32_t i = getNbViews(); i-- > 0;) {
        CView* child = getView(i);
        if (!child || !takesEvent(child, local, buttons))
            continue;
        if (child->onWheel(local, distance, buttons)) {
            if (!getMouseDownView())
                setMouseDownView(child);
            return true;
        }
    }
    return false;
}

// An answer of -1 means the key was not used and goes on: focus view, modal view, container. Tab
// moves the focus only when none of them wanted it, so a view can use Tab itself; shift reverses
// the direction.
int32_t CFrame::onKeyDown(CKeyCode& key)
{
    if (focusView_) {
        const int32_t answer = focusView_->onKeyDown(key);
        if (answer != -1)
            return answer;
    }
    if (modalView_) {
        const int32_t answer = modalView_->onKeyDown(key);
        if (answer != -1)
            return answer;
    }
    const int32_t answer = CViewContainer::onKeyDown(key);
    if (answer != -1)
        return answer;
    if (key.virtualKey == CKeyCode::kTab)
        return advanceNextFocusView(focusView_, (key.modifiers & CKeyCode::kModShift) != 0) ? 1 : -1;
    return -1;
}

// Offered to the focus view and then the modal view only; the other children do not see key
// releases.
int32_t CFrame::onKeyUp(CKeyCode& key)
{
    if (focusView_) {
        const int32_t answer = focusView_->onKeyUp(key);
        if (answer != -1)
            return answer;
    }
    return modalView_ ? modalView_->onKeyUp(key) : -1;
}

}  // namespace Merra
