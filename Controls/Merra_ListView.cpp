/*
 * Feeds a data browser from the list's own vector of items: the browser asks for row count, sizes
 * and cells and hands mouse events back through the same source interface. Drawing runs from
 * drawRect, which holds the item lock and sets the alpha, through dbDrawCell to the virtual
 * drawItem. A press runs from dbOnMouseDown to onItemClicked, which either calls the owner or
 * toggles the row. Adding items changes the vector but not the layout, so the rows on screen can
 * differ from the items until the next relayout.
 */
#include "Controls/Merra_ListView.h"

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CScrollViewScrollbar.h"

namespace Merra {

// The column fills what the scrollbar leaves, less 2: a list 200 wide with a 16 wide bar gets a
// column of 182.
Merra_ListView::Merra_ListView(const CRect& size, CFrame* frame, int32_t style, int32_t scrollbarWidth)
    : CDataBrowser(size, frame, nullptr, style, double(scrollbarWidth), nullptr),
      columnWidth(int32_t(size.getWidth() - scrollbarWidth - 2))
{
    selectedRowStyle.type = 2;
    selectedRowStyle.fillColour = CColor(0, 0, 255, 255);
    selectedRowStyle.cornerRadius = 4.0f;
    // Selected rows show no text until an owner gives them a colour.
    selectedTextStyle.colour = CColor(0, 0, 0, 0);
    selectedTextStyle.font = nullptr;
    selectedTextStyle.size = 0.0f;
    Core::Threads::create_lock(itemLock_);
    // Comes last because the layout asks this object for its row count, column width and row
    // height, so the lock, the items and columnWidth must be ready by then.
    setDataBrowser(this);
}

Merra_ListView::~Merra_ListView() { Core::Threads::destroy_lock(itemLock_); }

Merra_ListView::item_info_t* Merra_ListView::addItem(std::string text)
{
    Core::Threads::ScopedLock guard(&itemLock_);
    items_.push_back(item_info_t{std::move(text), false, 0});
    return &items_.back();
}

void Merra_ListView::removeAllItems(bool relayout)
{
    Core::Threads::ScopedLock guard(&itemLock_);
    items_.clear();
    // The relayout runs with the item lock still held, which keeps the order of item lock first,
    // browser lock second.
    if (relayout)
        recalculateLayout(false);
}

Merra_ListView::item_info_t* Merra_ListView::getItem(int32_t index)
{
    // setItemSelected, isItemSelected, drawItem and the toggle in onItemClicked rely on this range
    // check and do none of their own.
    if (index < 0 || index >= int32_t(items_.size()))
        return nullptr;
    return &items_[size_t(index)];
}

int32_t Merra_ListView::getItemCount() { return int32_t(items_.size()); }

void Merra_ListView::setItemSelected(int32_t index, bool selected)
{
    if (item_info_t* item = getItem(index))
        item->selected = selected;
}

bool Merra_ListView::isItemSelected(int32_t index)
{
    const item_info_t* item = getItem(index);
    return item && item->selected;
}

void Merra_ListView::selectFirstMatching(ItemPredicate predicate)
{
    if (!predicate)
        return;
    bool found = false;
    for (item_info_t& item : items_) {
        // The flag is cleared before the predicate runs, so the predicate sees each item as
        // unselected. With matches at rows 2 and 5, only row 2 ends up selected.
        item.selected = false;
        if (predicate(item) && !found) {
            item.selected = true;
            found = true;
        }
    }
}

void Merra_ListView::selectOnly(int32_t index)
{
    for (size_t i = 0; i < items_.size(); ++i)
        items_[i].selected = int32_t(i) == index;
}

int32_t Merra_ListView::getFirstSelected()
{
    // Clicks toggle rows independently, so several can be selected at once; the lowest index wins,
    // and -1 means none.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].selected)
            return int32_t(i);
    return -1;
}

int32_t Merra_ListView::findByKey(int64_t key)
{
    // Items start with key 0, so searching for 0 finds the first item whose owner set no key. Of
    // equal keys the lowest index is returned.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].key == key)
            return int32_t(i);
    return -1;
}

void Merra_ListView::setScrollbarDrawer(IScrollViewScrollbarDrawer* drawer)
{
    if (CScrollViewScrollbar* bar = getVerticalScrollbar())
        bar->setDrawer(drawer);
}

// Drawing -----------------------------------------------------------------------------------------

void Merra_ListView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    Core::Threads::ScopedLock guard(&itemLock_);
    // Kept so that the context leaves as it came: at an alpha of 0.8 a disabled list draws at 0.4,
    // and 0.8 is put back for whatever is drawn next.
    const float alpha = context->getGlobalAlpha();
    if (!getEnabled())
        context->setGlobalAlpha(0.5f * alpha);
    CDataBrowser::drawRect(context, updateRect);
    context->setGlobalAlpha(alpha);
}

void Merra_ListView::drawItem(CDrawContext* context, const CRect& cell, int32_t row)
{
    // Items removed without a relayout are gone from the rows still laid out.
    const item_info_t* item = getItem(row);
    if (!item)
        return;
    if (item->selected) {
        selectedRowStyle.draw(context, cell);
        selectedTextStyle.draw(context);
    } else {
        rowStyle.draw(context, cell);
        textStyle.draw(context);
    }
    context->drawString(item->text.c_str(), cell, true, kCenterText);
}

// As its own source -------------------------------------------------------------------------------

int32_t Merra_ListView::dbGetNumRows(CDataBrowser* /*browser*/) { return getItemCount(); }

double Merra_ListView::dbGetCurrentColumnWidth(int32_t /*column*/, CDataBrowser* /*browser*/)
{
    return double(columnWidth);
}

double Merra_ListView::dbGetDefaultRowHeight(CDataBrowser* /*browser*/) { return double(rowHeight); }

void Merra_ListView::dbDrawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t /*column*/,
                                int32_t /*flags*/, CDataBrowser* /*browser*/)
{
    drawItem(context, rect, row);
}

CMouseEventResult Merra_ListView::dbOnMouseDown(const CPoint& where, const CButtonState& buttons, int32_t row,
                                                int32_t /*column*/, CDataBrowser* /*browser*/)
{
    // The event brings the row but not its rectangle, so the cell is looked up in column 0, the
    // only column.
    onItemClicked(row, getCellBounds(row, 0), where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult Merra_ListView::dbOnMouseMoved(const CPoint& where, const CButtonState& buttons, int32_t row,
                                                 int32_t /*column*/, CDataBrowser* /*browser*/)
{
    const CRect cell = getCellBounds(row, 0);
    // A move with a button held counts as a drag, and each case has its own hook for subclasses.
    if (buttons & kAnyButton)
        onItemMouseDragged(row, cell, where, buttons);
    else
        onItemMouseMoved(row, cell, where);
    return kMouseEventHandled;
}

CMouseEventResult Merra_ListView::dbOnMouseUp(const CPoint& where, const CButtonState& buttons, int32_t row,
                                              int32_t /*column*/, CDataBrowser* /*browser*/)
{
    onItemMouseUp(row, getCellBounds(row, 0), where, buttons);
    return kMouseEventHandled;
}

void Merra_ListView::onItemClicked(int32_t row, const CRect& cell, const CPoint& where, CButtonState buttons)
{
    // A callback takes over the selection entirely: the flag is toggled only without one. The
    // repaint below follows in both cases, so a callback that changes flags need not ask for it.
    if (clickCallback)
        clickCallback(this, row, cell, where, long(buttons));
    else if (item_info_t* item = getItem(row))
        item->selected = !item->selected;
    setDirty(true);
}

}  // namespace Merra
