/*
 * Shows a dialog as a view over the whole frame, with windowRect_ marking the part that looks and
 * reacts like a window. Construction builds the client container and then hands the view to the
 * frame; content added later is routed into that client. A paint runs through drawRect, which
 * draws decoration, content and children and asks for another paint while an animation runs.
 * Closing sets closed_ and queues the removal, so the object lives on for a while without painting
 * or taking new clicks. The modal class reuses this path with its own hit test, click answer and
 * backdrop.
 */
#include "lib/Merra_CBasicWindow.h"

#include <cstdlib>
#include <cstring>

#include "Controls/Merra_CLookAndFeel.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"

namespace Merra {

namespace {

constexpr int32_t kOpenDurationMs = 500;
constexpr int32_t kAttentionDurationMs = 200;
constexpr uint8_t kBackdropAlpha = 160;

// The origin is zero because the view is placed inside the frame, wherever the frame itself sits.
// Without a frame the rectangle is empty.
CRect wholeFrame(CFrame* frame)
{
    if (!frame)
        return CRect();
    const CRect& size = frame->getViewSize();
    return CRect(0, 0, size.getWidth(), size.getHeight());
}

// Right and bottom edges count as inside: a window from x = 150 to 650 also takes a click at
// exactly 650.
bool edgesIncluded(const CRect& rect, const CPoint& p)
{
    return p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
}

}  // namespace

// CBasicWindow -------------------------------------------------------------------------------

CBasicWindow::CBasicWindow(int32_t width, int32_t height, CFrame* frame)
    : CViewContainer(wholeFrame(frame), frame, nullptr), lookAndFeel_(CLookAndFeel::getDefault())
{
    // Set in the body because centredRect reads viewSize_, which the base constructor has to fill
    // first; construct then uses the result as the client's rectangle.
    windowRect_ = centredRect(width, height);
    construct(frame, false);
}

CBasicWindow::CBasicWindow(const CRect& windowRect, CFrame* frame)
    : CViewContainer(wholeFrame(frame), frame, nullptr), lookAndFeel_(CLookAndFeel::getDefault()),
      windowRect_(windowRect)
{
    construct(frame, true);
    if (frame)
        frame->setDirty(true);
}

// A copy does not go through construct, so it builds no second client and does not enter the frame
// by itself. client_ stays null unless the loop finds the copied child.
CBasicWindow::CBasicWindow(const CBasicWindow& other)
    : CViewContainer(other), windowFlags_(other.windowFlags_), openAnimation_(other.openAnimation_),
      lookAndFeel_(other.lookAndFeel_), title_(other.title_), windowRect_(other.windowRect_),
      closed_(other.closed_)
{
    // The container copy copied the children in order: the client's copy sits at its index.
    for (int32_t i = 0; i < other.getNbViews(); ++i)
        if (other.getView(i) == other.client_ && getView(i) && getView(i)->isTypeOf("CViewContainer"))
            client_ = static_cast<CViewContainer*>(getView(i));
}

void CBasicWindow::construct(CFrame* frame, bool transparentClient)
{
    openAnimation_.duration = kOpenDurationMs;
    openAnimation_.start();
    client_ = new CViewContainer(windowRect_, frame, nullptr);
    client_->setBlendMode(kWindowLayer);
    if (transparentClient)
        client_->setTransparency(true);
    // client_ is assigned before this call, so the window's addView would also recognise the
    // client and not try to put it into itself.
    CViewContainer::addView(client_);
    // Runs before the body of a derived constructor, so virtual calls made from here reach the
    // CBasicWindow versions.
    if (frame)
        frame->addView(this);
}

CRect CBasicWindow::centredRect(int32_t width, int32_t height) const
{
    // A negative size counts as its absolute value. Halves are whole numbers: a width of 301
    // around centre 400 gives left 250 and right 551, so the full width is kept and the odd unit
    // falls on the right.
    const int32_t w = std::abs(width), h = std::abs(height);
    CPoint centre;
    viewSize_.getCenter(centre);
    const double left = centre.x - double(w / 2);
    const double top = centre.y - double(h / 2);
    return CRect(left, top, left + w, top + h);
}

bool CBasicWindow::insideWindow(const CPoint& where) const { return edgesIncluded(windowRect_, where); }

bool CBasicWindow::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CBasicWindow") == 0 || CViewContainer::isTypeOf(className));
}

bool CBasicWindow::addView(CView* view)
{
    if (view == client_ || !client_)
        return CViewContainer::addView(view);
    return client_->addView(view);
}

bool CBasicWindow::removeView(CView* view, bool withForget)
{
    if (view == client_ || !client_) {
        // Cleared before the removal, which may release the client, so no stale pointer is left.
        // From then on views are added to and removed from the window directly.
        if (view == client_)
            client_ = nullptr;
        return CViewContainer::removeView(view, withForget);
    }
    return client_->removeView(view, withForget);
}

void CBasicWindow::setVisible(bool visible)
{
    if (visible)
        if (CFrame* frame = getFrame()) {
            // The lock ends with this block, before the animation restarts and the visibility
            // changes.
            CFrameLock lock(frame);
            frame->bringToFront(this);
        }
    openAnimation_.start();
    setVisibleRecursive(visible, false);
}

void CBasicWindow::close()
{
    CFrame* frame = getFrame();
    CFrameLock lock(frame);
    if (frame)
        frame->removeViewDeferred(this, true);
    closed_ = true;
    // The removal waits for the frame's next drawing pass, so a paint is requested here; otherwise
    // the closed window would stay until something else caused one.
    if (frame)
        frame->setDirty(true);
}

bool CBasicWindow::isAnimating()
{
    openAnimation_.getProgress();
    return !openAnimation_.isFinished();
}

// A closed window waits for its removal at the next paint; until then the views below take
// the mouse.
bool CBasicWindow::hitTest(const CPoint& where, const CButtonState& /*buttons*/)
{
    return !closed_ && edgesIncluded(viewSize_, where);
}

CMouseEventResult CBasicWindow::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (closed_)
        return kMouseEventNotHandled;
    if (insideWindow(where)) {
        // The children's answer is dropped: a click on an empty spot of the window must not fall
        // through to the views below it.
        CViewContainer::onMouseDown(where, buttons);
        return kMouseEventHandled;
    }
    flash(where, buttons);
    return kMouseEventNotHandled;
}

CMouseEventResult CBasicWindow::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    return insideWindow(where) ? CViewContainer::onMouseUp(where, buttons) : kMouseEventNotHandled;
}

CMouseEventResult CBasicWindow::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    return insideWindow(where) ? CViewContainer::onMouseMoved(where, buttons) : kMouseEventNotHandled;
}

void CBasicWindow::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (closed_ || !context)
        return;
    // Set before anything is drawn, so decoration, content and children share the window's layer;
    // the last line of the method sets layer 0 again.
    context->setBlendMode(kWindowLayer);
    CPoint savedOffset;
    pushDrawOffset(context, savedOffset);

    CRect local = updateRect;
    local.offset(CPoint(-viewSize_.left, -viewSize_.top));
    // Read after the draw offset is pushed and put back before it is popped, so the saved clip is
    // in local coordinates both times. The new clip is the update area limited by it, so the
    // window cannot paint past what the caller allowed.
    const CRect savedClip = context->getClipRectLocal();
    CRect clip = local;
    clip.bound(savedClip);
    context->setClipRect(clip);

    drawBackgroundRect(context, local);
    drawContent(context, windowRect_);

    for (int32_t i = 0; i < getNbViews(); ++i) {
        CView* child = getView(i);
        if (child->isVisibleInHierarchy() && child->checkUpdate(local))
            drawChildInClip(context, child, clip);
    }
    dirty_ = false;
    // Children leave only after the loop above, which walks them by index and would skip one if
    // the list shrank meanwhile.
    runDeferredRemovals();

    context->setClipRect(savedClip);
    popDrawOffset(context, savedOffset);
    // The animations run over successive paints: while one runs, the window asks for the next
    // (the frame's own dirty flag would be cleared when the frame's drawing ends).
    if (isAnimating())
        setDirty(true);
    context->setBlendMode(0);
}

// The update rectangle is ignored: the decoration is drawn for the full window rectangle and the
// clip trims it. The two flags act independently, but without a look and feel neither part
// appears.
void CBasicWindow::drawBackgroundRect(CDrawContext* context, const CRect& /*rect*/)
{
    if (!lookAndFeel_)
        return;
    if (windowFlags_ & kDrawBackground)
        lookAndFeel_->drawWindowBackground(context, windowRect_);
    if (windowFlags_ & kDrawTitle)
        lookAndFeel_->drawWindowTitle(context, title_.c_str(), windowRect_);
}

// CBasicModalWindow --------------------------------------------------------------------------

CBasicModalWindow::CBasicModalWindow(int32_t width, int32_t height, CFrame* frame)
    : CBasicWindow(wholeFrame(frame), frame)
{
    // The base was given the whole frame as its window, which made the client that large; only now
    // does the window shrink. In an 800 x 600 frame a 500 x 200 box becomes (150, 200) to (650,
    // 400), while the client keeps the full 800 x 600.
    windowRect_ = centredRect(width, height);
    startAnimations();
}

CBasicModalWindow::CBasicModalWindow(const CRect& windowRect, CFrame* frame) : CBasicWindow(windowRect, frame)
{
    startAnimations();
}

void CBasicModalWindow::startAnimations()
{
    // The attention animation also runs once on opening, so the backdrop fades in the same way as
    // after a click outside.
    attentionAnimation_.duration = kAttentionDurationMs;
    openAnimation_.start();
    attentionAnimation_.start();
}

bool CBasicModalWindow::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CBasicModalWindow") == 0 || CBasicWindow::isTypeOf(className));
}

bool CBasicModalWindow::hitTest(const CPoint& /*where*/, const CButtonState& /*buttons*/) { return !isClosed(); }

CMouseEventResult CBasicModalWindow::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (isClosed())
        return kMouseEventNotHandled;
    // Calls the container directly instead of CBasicWindow::onMouseDown, whose branch for outside
    // clicks would let them through to the views behind.
    if (insideWindow(where))
        CViewContainer::onMouseDown(where, buttons);
    else
        flash(where, buttons);
    return kMouseEventHandled;
}

void CBasicModalWindow::flash(const CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    attentionAnimation_.start();
    setDirty(true);
}

bool CBasicModalWindow::isAnimating()
{
    if (CBasicWindow::isAnimating())
        return true;
    // Reached once the opening has finished. Repainting goes on until both animations are over, so
    // a flash late in the opening still plays to its end.
    attentionAnimation_.getProgress();
    return !attentionAnimation_.isFinished();
}

void CBasicModalWindow::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    const float progress = attentionAnimation_.getProgress();
    // Progress 0 gives 255 (white), 0.5 gives 127 after truncation and 1 gives 0, leaving a black
    // veil at 160/255, about 63 percent.
    const uint8_t g = uint8_t(int32_t(255.0f - progress * 255.0f));
    context->setFillColor(CColor(g, g, g, kBackdropAlpha));
    context->drawRect(CRect(0, 0, viewSize_.getWidth(), viewSize_.getHeight()), kDrawFilled);
    CBasicWindow::drawBackgroundRect(context, rect);
}

}  // namespace Merra
