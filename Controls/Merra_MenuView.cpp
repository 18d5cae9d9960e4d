/*
 * Lays out, draws and runs a pop-up menu whose sub-menus are further views of the same class in
 * one container. layout turns the owner's entries into records grouped in columns; drawing and hit
 * testing add a scroll offset to those records, which stay unscrolled. Hovering opens a sub-view
 * at once or through a timer that posts the opening to the GUI thread; the frame lock is taken
 * before lock_. A choice or a press outside sets closing_, which makes close travel up through the
 * parents before the container is released.
 */
#include "Controls/Merra_MenuView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CORE/TickCount.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"

namespace Merra {

// notify compares these by address, not by text, so senders must pass these very constants.
const char* const kMsgSetCloseView = "@setCloseView";
const char* const kMsgForceClose = "forceclose";

namespace {

// Points on the right and bottom edges count as inside, so two rectangles that share an edge would
// both claim it. layout insets each row by 1 at top and bottom, which keeps neighbouring rows
// apart.
bool containsEdgesIncluded(const CRect& r, const CPoint& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

void moveRect(CRect& r, double dx, double dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

}  // namespace

MenuView::MenuView(CMenuContainer* container, CCustomOptionMenu* owner, IMenuItemHandler* handler,
                   CControlListener* listener, MenuView* parentView, const CPoint& where)
    : CView(CRect(0, 0, 400, 400), container ? container->getFrame() : nullptr),
      container_(container),
      owner_(owner),
      handler_(handler ? handler : getDefaultMenuItemHandler()),
      openTick_(getTickCount()),
      hoverTick_(getTickCount()),
      parentView_(parentView),
      listener_(listener)
{
    Core::Threads::create_lock(lock_);
    setTransparency(true);
    // Needs the owner, handler, container and parent already set: it measures entries through the
    // handler and takes the opening side from the parent. It also replaces the 400 by 400
    // placeholder size.
    layout(where);
    animation_.duration = 500;
    animation_.start();
    // Looping keeps the progress running for the scroll arrows that draw moves for as long as the
    // menu is open.
    animation_.loop = true;
}

MenuView::MenuView(const MenuView& other)
    : CView(other),
      CTimerObject(),
      hoverColour_(other.hoverColour_),
      container_(other.container_),
      owner_(other.owner_),
      mousePoint_(other.mousePoint_),
      entryCount_(other.entryCount_),
      handler_(other.handler_),
      openTick_(other.openTick_),
      hoverTick_(other.hoverTick_),
      openSubView_(other.openSubView_),
      parentView_(other.parentView_),
      listener_(other.listener_),
      closing_(other.closing_),
      subMenuDelay_(other.subMenuDelay_),
      scrollPosition_(other.scrollPosition_),
      scrollTarget_(other.scrollTarget_),
      contentHeight_(other.contentHeight_),
      opensLeft_(other.opensLeft_),
      closeView_(other.closeView_),
      animation_(other.animation_)
{
    // Each view deletes its own records, so the copy duplicates them. hovered_ and the cache keys
    // point at records and are therefore carried over to the duplicates, while the cached
    // sub-views and the parent remain the same objects. The copy gets its own lock and no
    // registered timer.
    Core::Threads::create_lock(lock_);
    for (const Column& column : other.columns_) {
        Column copy;
        copy.rect = column.rect;
        for (const ItemRecord* record : column.items) {
            auto* duplicate = new ItemRecord(*record);
            copy.items.push_back(duplicate);
            if (record == other.hovered_)
                hovered_ = duplicate;
            auto cached = other.cache_.find(record);
            if (cached != other.cache_.end())
                cache_[duplicate] = cached->second;
        }
        columns_.push_back(std::move(copy));
    }
}

MenuView::~MenuView()
{
    hovered_ = nullptr;
    // The timer goes before the records and the lock, since onTimer uses both.
    unregisterTimer(this);
    cache_.clear();
    clearColumns();
    Core::Threads::destroy_lock(lock_);
}

void MenuView::clearColumns()
{
    for (Column& column : columns_)
        for (ItemRecord* record : column.items)
            delete record;
    columns_.clear();
}

bool MenuView::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "MenuView") == 0 || std::strcmp(className, "CView") == 0);
}

// Only looks up: the answer is null until openSubView has created a view for this record.
MenuView* MenuView::getCachedSubView(const ItemRecord* record)
{
    Core::Threads::ScopedLock hold(&lock_);
    auto found = cache_.find(record);
    return found == cache_.end() ? nullptr : found->second;
}

// Layout ---------------------------------------------------------------------------------------

void MenuView::layout(const CPoint& p)
{
    // Records are first placed from p in the owner's coordinates, then converted to the frame's.
    // The view's rectangle is then fitted into the container, and the records follow by the same
    // shift.
    CFrame* frame = container_ ? container_->getFrame() : nullptr;
    const CView* top = frame;
    // hovered_ and the cache keys point into the records, so they are dropped before the records
    // are deleted.
    hovered_ = nullptr;
    cache_.clear();
    clearColumns();

    const int32_t n = owner_ ? owner_->getNbEntries() : 0;
    entryCount_ = n;
    // r is the number of rows per column. Values outside 1 to n mean a single column of n rows,
    // and an empty menu takes 255 so that the division below never divides by zero.
    int32_t r = owner_ ? owner_->getOptionInt() : 0;
    if (r < 1 || r > n) {
        r = n;
        if (r < 1)
            r = 255;
    }
    // Rounds up: 10 entries at 4 rows give (10 + 3) / 4 = 3 columns. Each column break can end a
    // column early, so it adds one more; columns that turn out not to be needed stay empty.
    int32_t c = (n + r - 1) / r;
    if (owner_)
        for (CMenuItem* item : *owner_->getItems())
            if (item->isColumnBreak())
                ++c;
    columns_.resize(size_t(c));

    double x = 0;
    int32_t k = 0;
    double overallWidth = 0;
    double overallHeight = 0;
    for (Column& column : columns_) {
        double w = 0;
        double h = 0;
        for (int32_t repeat = 0; repeat < r; ++repeat) {
            if (k >= n)
                break;
            CMenuItem* item = owner_->getEntry(k);
            ++k;
            int32_t itemWidth = 0;
            int32_t itemHeight = 0;
            handler_->measureItem(item, &itemWidth, &itemHeight, owner_);
            w = std::max(w, double(itemWidth));
            auto* record = new ItemRecord;
            // The right edge is provisional, since the column's width is known only after its last
            // entry has been measured.
            record->rect = CRect(p.x + x, p.y + h, p.x + x + itemWidth, p.y + h + itemHeight);
            record->item = item;
            int32_t state = 0;
            if (!item->isEnabled())
                state |= IMenuItemHandler::kDisabled;
            if (item->isChecked())
                state |= IMenuItemHandler::kChecked;
            if (item->getSubmenu())
                state |= IMenuItemHandler::kHasSubMenu;
            if (item->isSeparator())
                state |= IMenuItemHandler::kSeparator;
            if (item->isColumnBreak())
                state |= IMenuItemHandler::kColumnBreak;
            if (item->isTitle())
                state |= IMenuItemHandler::kTitle;
            record->state = state;
            record->index = k - 1;
            record->height = float(itemHeight);
            column.items.push_back(record);
            h += itemHeight;
            // A break entry is the last of its column. It still takes up its measured height,
            // although draw and recordAt skip it.
            if (item->isColumnBreak())
                break;
        }
        // Rows are now stretched to the column's full width and inset by 1: in a column from 0 to
        // 120, an entry 20 high at 40 covers 1 to 119 and 41 to 59. The column's own rectangle is
        // neither converted nor shifted later; only its height is used again.
        column.rect = CRect(p.x + x, p.y, p.x + x + w, p.y + h);
        for (ItemRecord* record : column.items) {
            record->rect.left = column.rect.left + 1;
            record->rect.right = column.rect.right - 1;
            record->rect.top += 1;
            record->rect.bottom -= 1;
            convertRectToAncestor(top, owner_, record->rect);
        }
        // Columns lie 1 apart, and the gap after the last is not counted: widths 100 and 80 give
        // 181 overall.
        x += w + 1;
        overallWidth = x - 1;
        overallHeight = std::max(overallHeight, h);
    }

    contentHeight_ = float(overallHeight);
    // The extra 4 is the margin that draw cuts off at the right and bottom and that scrollOffset
    // adds back; the three places must agree.
    CRect rect(p.x, p.y, p.x + overallWidth + 4, p.y + overallHeight + 4);
    convertRectToAncestor(top, owner_, rect);
    const CRect kept = rect;
    const CRect bounds = container_ ? container_->getViewSize() : rect;

    if (parentView_) {
        // Moving by both widths puts the sub-menu on its parent's other side: with bounds ending
        // at 500, a 120 wide one at 450 beside a parent from 300 to 450 goes to 180 to 300. Once
        // one level opens left, all levels below it do too.
        if (rect.right > bounds.right || parentView_->opensLeft_) {
            moveRect(rect, -double(int32_t(rect.getWidth() + parentView_->getViewSize().getWidth())), 0);
            opensLeft_ = true;
        }
    } else if (rect.right + 120 > bounds.right) {
        opensLeft_ = true;
    }
    // If the menu is wider than the container, the left edge takes precedence and the right one
    // sticks out; top and bottom work the same way until they are cut below.
    if (bounds.left > rect.left)
        moveRect(rect, bounds.left - rect.left, 0);
    else if (bounds.right < rect.right)
        moveRect(rect, bounds.right - rect.right, 0);
    if (bounds.top > rect.top)
        moveRect(rect, 0, bounds.top - rect.top);
    else if (bounds.bottom < rect.bottom)
        moveRect(rect, 0, bounds.bottom - rect.bottom);
    // Cutting the height is what makes a long menu scroll: contentHeight_ keeps the full height,
    // and scrollOffset works from the difference.
    rect.top = std::max(rect.top, bounds.top);
    rect.bottom = std::min(rect.bottom, bounds.bottom);

    const int32_t dx = int32_t(kept.left - rect.left);
    const int32_t dy = int32_t(kept.top - rect.top);
    if (dx != 0 || dy != 0)
        for (Column& column : columns_)
            for (ItemRecord* record : column.items)
                moveRect(record->rect, -dx, -dy);
    setViewSize(rect, true);
}

// Maps the scroll position, 0 to 1, to a shift of zero or less. Content 600 high in a view 304
// high overflows by 300, so position 0.5 moves the rows up by 150; content that fits does not
// move.
float MenuView::scrollOffset() const
{
    const float overflow = contentHeight_ + 4.0f - float(viewSize_.getHeight());
    return overflow < 0.0f ? 0.0f : -overflow * scrollPosition_;
}

bool MenuView::insideView(const CPoint& where) const
{
    return containsEdgesIncluded(viewSize_, where);
}

// Separators, column breaks and titles are never found, but disabled entries are, so callers must
// check for those themselves.
MenuView::ItemRecord* MenuView::recordAt(const CPoint& where)
{
    const float offset = scrollOffset();
    for (Column& column : columns_)
        for (ItemRecord* record : column.items) {
            if (record->state & (IMenuItemHandler::kSeparator | IMenuItemHandler::kColumnBreak |
                                 IMenuItemHandler::kTitle))
                continue;
            CRect r = record->rect;
            r.top += offset;
            r.bottom += offset;
            if (containsEdgesIncluded(r, where))
                return record;
        }
    return nullptr;
}

// Drawing --------------------------------------------------------------------------------------

void MenuView::draw(CDrawContext* context)
{
    // The pop-up lies above everything the editor draws on the OpenGL context's layers.
    context->setBlendMode(10000);
    // Each draw covers half the remaining way, as in 0, 0.5, 0.75, 0.875 towards a target of 1.
    // This relies on draw queueing its own next repaint.
    scrollPosition_ += (scrollTarget_ - scrollPosition_) * 0.5f;
    CRect inner(viewSize_.left, viewSize_.top, viewSize_.right - 4, viewSize_.bottom - 4);
    if (container_) {
        const CRect& c = container_->getViewSize();
        inner.bound(CRect(0, 0, c.getWidth(), c.getHeight()));
    }
    handler_->drawBackground(context, inner, owner_);

    const float offset = scrollOffset();
    for (Column& column : columns_)
        for (ItemRecord* record : column.items) {
            CRect r = record->rect;
            r.top += offset;
            r.bottom += offset;
            if (r.right < inner.left || r.left > inner.right || r.bottom < inner.top || r.top > inner.bottom)
                continue;
            if (record->state & IMenuItemHandler::kColumnBreak)
                continue;
            int32_t state = record->state;
            if (containsEdgesIncluded(r, mousePoint_))
                state |= IMenuItemHandler::kHovered;
            if (opensLeft_)
                state |= IMenuItemHandler::kOpensLeft;
            // hovered_ stays on the last entry pointed at even when the pointer rests on a gap or
            // separator, while kHovered follows mousePoint_ and the scroll offset. The fill comes
            // before drawItem so that the entry is painted over it.
            if (record == hovered_ && !record->item->isTitle() && record->item->isEnabled()) {
                context->setFillColor(hoverColour_);
                context->drawRect(r, kDrawFilled);
            }
            handler_->drawItem(context, r, record->item, state, owner_);
        }

    if (contentHeight_ > float(inner.getHeight()) + 0.5f) {
        const float q = std::sqrt(animation_.getProgress());
        // The thumb takes the visible share of the track: with an inner height of 304 and content
        // of 600, the track is 300 and the thumb 300 * 300 / 600 = 150, leaving 150 to travel.
        const double track = inner.getHeight() - 4;
        const double thumbHeight = track * track / contentHeight_;
        const double thumbTop = inner.top + 2 + (track - thumbHeight) * scrollPosition_;
        context->setFillColor(CColor(0, 0, 0, 200));
        context->drawRoundRect(CRect(inner.right - 7, thumbTop, inner.right - 3, thumbTop + thumbHeight), 1.5f,
                               kDrawFilled);
        context->setFrameColor(CColor(0, 0, 0, 255));
        context->setLineWidth(2.0);
        // Shown only when there is something above to scroll back to. The arrow starts 5 below its
        // resting place and rises to it, quickly at first because q is a square root.
        if (int32_t(scrollTarget_ * 1000.0f) >= 1) {
            const double s = 5.0 - 5.0 * q;
            CRect box(inner.left + 2, inner.top, inner.left + 18, inner.top + 12);
            box.left += 2, box.right -= 2, box.top += s + 2, box.bottom += s - 2;
            static const double kUp[] = {1, 1, 0.5, 0, 0, 1};
            context->drawPolygonInRect(kUp, 3, false, box, kDrawStroked, false);
        }
        // The small addition lets a target just short of 1 through rounding count as the end:
        // 0.99999 gives 1000 and hides the arrow.
        if (int32_t(scrollTarget_ * 1000.0f + 0.02f) < 1000) {
            const double s = 5.0 * q - 5.0;
            CRect box(inner.left + 2, inner.bottom - 12, inner.left + 18, inner.bottom);
            box.left += 2, box.right -= 2, box.top += s + 2, box.bottom += s - 2;
            static const double kDown[] = {0, 0, 0.5, 1, 1, 0};
            context->drawPolygonInRect(kDown, 3, false, box, kDrawStroked, false);
        }
    }
    context->setBlendMode(0);
    // An open pop-up is redrawn continuously (scrolling, arrows), always whole: its own area,
    // not the whole frame, is queued again.
    queueVisibleArea();
    dirty_ = false;
}

// Input ----------------------------------------------------------------------------------------

bool MenuView::hitTest(const CPoint& where, const CButtonState&)
{
    // The innermost open menu claims every point, so a press anywhere reaches it and can close the
    // menu. With a sub-view open, or during the probe in onMouseDown, a view answers only for its
    // own area.
    if (!probing_ && !openSubView_)
        return true;
    return insideView(where);
}

CMouseEventResult MenuView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!insideView(where)) {
        // The innermost view gets the moves first, so one outside it climbs the parents until a
        // view contains the point.
        if (parentView_)
            return parentView_->onMouseMoved(where, buttons);
        setDirty(true);
        return kMouseEventHandled;
    }
    CFrameLock frameLock(this);
    Core::Threads::ScopedLock hold(&lock_);
    ItemRecord* found = recordAt(where);
    // Staying on the same entry does not restart the delay. Moving to an entry without a sub-menu
    // leaves an open sub-view in place, because only openSubView replaces it.
    if (found && found != hovered_) {
        hovered_ = found;
        if (found->item->getSubmenu()) {
            if (subMenuDelay_ < 1) {
                openSubView(found);
            } else {
                hoverTick_ = getTickCount();
                // Read by the timer thread, which must not follow frame_ as the view leaves.
                timerFrame_ = getFrame();
                registerTimer(this, subMenuDelay_, false);
            }
        }
    }
    mousePoint_ = where;
    setDirty(true);
    return kMouseEventHandled;
}

// Views are created on first use and cached per record, so reopening an entry shows the same view
// again. Both callers hold the frame lock and lock_.
void MenuView::openSubView(ItemRecord* record)
{
    auto cached = cache_.find(record);
    MenuView* sub = cached == cache_.end() ? nullptr : cached->second;
    if (sub && openSubView_ == sub && sub->isVisibleInHierarchy())
        return;
    // The old sub-view is not marked as closing, so its close does not go on to this view. It
    // takes this view's lock_ again on the same thread, which therefore has to be re-entrant.
    if (openSubView_)
        openSubView_->close();
    auto* menu = dynamic_cast<CCustomOptionMenu*>(record->item->getSubmenu());
    if (!menu || !container_)
        return;
    if (!sub) {
        sub = new MenuView(container_, menu, handler_, listener_, this, CPoint(record->rect.right, record->rect.top));
        cache_[record] = sub;
        container_->addView(sub);
    }
    openSubView_ = sub;
    // A reused view still carries its last state. The fresh tick restarts the wait that ignores
    // the opening click's release, and jumping to the scroll target avoids a visible slide.
    sub->openTick_ = getTickCount();
    sub->closing_ = false;
    sub->probing_ = false;
    sub->scrollPosition_ = sub->scrollTarget_;
    if (CFrame* frame = getFrame())
        frame->setModalView(sub);  // refused while the container is modal
    sub->setVisible(true);
}

void MenuView::onTimer(int32_t)
{
    // Only tries the frame lock: the GUI thread may hold it while it unregisters this timer.
    CFrame* frame = timerFrame_;
    if (frame && !frame->tryLock())
        return;
    {
        Core::Threads::ScopedLock hold(&lock_);
        // A view hidden since (its parent switched sub-views) opens nothing.
        if (isVisible() && hovered_ && hovered_->item->getSubmenu()) {
            // Unsigned 32-bit subtraction survives the counter wrapping: from 0xFFFFFFF0 to 0x10
            // gives 32. Until the delay has passed, the highlight is kept transparent.
            if (uint32_t(getTickCount() - uint32_t(hoverTick_)) <= uint32_t(subMenuDelay_)) {
                hoverColour_.alpha = 0;
            } else {
                // The sub-menu joins the view tree, which only the GUI thread changes.
                unregisterTimer(this);
                // The record and tick identify this particular hover, so openDelayedSubView can
                // drop the request if the hover has changed by the time it runs.
                subMenuOpening_.post([this, record = hovered_, tick = hoverTick_] { openDelayedSubView(record, tick); });
            }
        }
    }
    if (frame)
        frame->unlock();
}

// Comparing the tick as well as the record catches a pointer that left the entry and came back,
// which starts a new delay for the same record.
void MenuView::openDelayedSubView(const ItemRecord* record, uint64_t hoverTick)
{
    CFrameLock frameLock(this);
    Core::Threads::ScopedLock hold(&lock_);
    // Another entry hovered since waits for its own delay.
    if (!isVisible() || hovered_ != record || hoverTick_ != hoverTick || !hovered_->item->getSubmenu())
        return;
    openSubView(hovered_);
    hoverColour_ = CColor(255, 0, 0, 255);
    setDirty(true);
}

CMouseEventResult MenuView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (closing_)
        return kMouseEventHandled;
    // A press shows that the coming release is meant for the menu, so the short wait after opening
    // no longer applies to it.
    openTick_ = 0;
    if (insideView(where)) {
        ItemRecord* found = recordAt(where);
        if (!found)
            return kMouseEventHandled;
        // When the handler answers true, the menu closes here without a call to choose. Otherwise
        // the entry is chosen on release, in onMouseUp.
        if (!handler_->onItemMouseDown(found->item, found->rect, where, buttons))
            return kMouseEventHandled;
        closing_ = true;
        close();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    CView* under = nullptr;
    if (container_) {
        // While probing, hitTest answers only for this view's own area, so getViewAt can find what
        // really lies under the pointer. If that is another menu view, the press is left to it;
        // anything else closes the whole menu.
        probing_ = true;
        under = container_->getViewAt(where, true);
        probing_ = false;
    }
    if (under && under->isTypeOf("MenuView"))
        return kMouseEventNotHandled;
    closing_ = true;
    close();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult MenuView::onMouseUp(CPoint& where, const CButtonState&)
{
    if (closing_ || !insideView(where))
        return kMouseEventHandled;
    // The release of the click that opened the pop-up chooses nothing.
    if (uint32_t(getTickCount() - uint32_t(openTick_)) < 200u)
        return kMouseEventNotHandled;
    ItemRecord* found = recordAt(where);
    if (!found)
        return kMouseEventHandled;
    CMenuItem* item = found->item;
    if (!item->isEnabled() || item->isSeparator() || item->isTitle() || item->getSubmenu() || found->index < 0)
        return kMouseEventHandled;
    // The close may release this view: keep what the choice needs.
    CCustomOptionMenu* owner = owner_;
    CControlListener* listener = listener_;
    const int32_t index = found->index;
    // Holds the owner until choose has returned. The close comes first, so the listener is called
    // with the menu already hidden, and after it neither found nor a member may be read.
    owner->remember();
    closing_ = true;
    close();
    owner->choose(index, listener);
    owner->forget();
    return kMouseEventHandled;
}

bool MenuView::onWheelAxis(const CPoint& where, int32_t, float distance, const CButtonState&)
{
    if (!insideView(where) || columns_.empty())
        return false;
    const double h = columns_[0].rect.getHeight();
    const size_t m = columns_[0].items.size();
    const double v = viewSize_.getHeight();
    // One unit of distance scrolls by the first column's average entry height as a share of the
    // overflow: 30 entries, 600 high in a view of 300, give 20 / 300, about 0.067. The test h > v
    // also keeps the divisor above zero.
    const double step = h > v ? (m >= 1 ? h / double(m) : 1.0) / (h - v) : 1.0;
    scrollTarget_ = float(std::clamp(double(scrollTarget_) - step * distance, 0.0, 1.0));
    setDirty(true);
    return false;
}

// Closing --------------------------------------------------------------------------------------

namespace {

// Takes an open menu's container out of its frame and lets go of the frame's reference. A frame
// letting go of all its views has taken it out already and releases that reference itself.
void releaseFromFrame(CMenuContainer* container)
{
    // A container that has no frame skips the removal and only loses the reference.
    CFrame* frame = container->getFrame();
    if (frame && !frame->removeView(container, false))
        return;
    container->forget();
}

}  // namespace

CMessageResult MenuView::notify(CBaseObject* sender, const char* message)
{
    if (message == kMsgSetCloseView) {
        // Only the first view to announce its close is kept. When a close climbs from a sub-menu,
        // the parents announce themselves later and change nothing, so closeSteps releases the
        // container once, from the view where the close began.
        if (!closeView_)
            closeView_ = dynamic_cast<MenuView*>(sender);
    } else if (message == kMsgForceClose) {
        // Releasing the container releases this view: it stays alive until the answer.
        remember();
        {
            CFrameLock frameLock(getFrame());
            const bool wasClosing = closing_;
            if (wasClosing)
                notifyFrame(this, kMsgSetCloseView);
            const bool wasTop = parentView_ == nullptr;
            CMenuContainer* container = container_;
            const bool anyCloseView = closeView_ != nullptr;
            // The answer tells whether closeSteps has already released the container, which keeps
            // the code below from releasing it a second time.
            const bool released = closeSteps(wasClosing);
            // A forced close of views that are not closing announces nothing, so no view would
            // release the container: the top view does, once it has closed.
            if (!released && wasTop && !anyCloseView && container)
                releaseFromFrame(container);
        }
        const CMessageResult result = CView::notify(sender, message);
        forget();
        return result;
    }
    return CView::notify(sender, message);
}

void MenuView::close()
{
    CFrame* frame = getFrame();
    CFrameLock frameLock(frame);
    // Only a view marked as closing announces itself and takes its parents along; otherwise just
    // this view and its open sub-view are hidden. After closeSteps this view may be gone, so
    // nothing of it is used.
    const bool wasClosing = closing_;
    if (wasClosing) {
        if (frame)
            notifyFrame(this, kMsgSetCloseView);
        else if (container_)
            container_->notify(this, kMsgSetCloseView);
    }
    closeSteps(wasClosing);
}

bool MenuView::closeSteps(bool wasClosing)
{
    CFrame* frame = getFrame();
    if (!parentView_) {
        if (owner_)
            owner_->setOpenContainer(nullptr);
    } else {
        // The scoped locks here and below end before the container is released, because the
        // destructor of this view destroys lock_.
        Core::Threads::ScopedLock hold(&parentView_->lock_);
        if (MenuView* open = parentView_->openSubView_) {
            open->setVisible(false);
            parentView_->openSubView_ = nullptr;
        }
    }
    {
        Core::Threads::ScopedLock hold(&lock_);
        if (openSubView_) {
            openSubView_->setVisible(false);
            openSubView_ = nullptr;
        }
    }
    if (subMenuDelay_ > 0)
        unregisterTimer(this);
    // Only the top view ends the modal state, and only if its own container still holds it, so
    // another modal view is left alone.
    if (!parentView_ && frame && frame->getModalView() == container_)
        frame->setModalView(nullptr);
    if (frame)
        frame->setDirty(true);
    setVisible(false);
    // The parents finish closing inside this call, before the release below can take the container
    // and its views away.
    if (parentView_ && wasClosing) {
        parentView_->closing_ = true;
        parentView_->close();
    }
    if (closeView_ == this && container_) {
        // Releases this view too: nothing of it is touched afterwards.
        releaseFromFrame(container_);
        return true;
    }
    return false;
}

}  // namespace Merra
