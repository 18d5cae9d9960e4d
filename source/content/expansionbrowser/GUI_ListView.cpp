/*
 * Shows rows of text with hover and selection highlights that fade in and out. GUI_ListViewDB
 * supplies the browser with the list's row count, heights and cells, and hands mouse and selection
 * events back to the list's onRow methods. Fades advance by drawing: a pass moves each drawn row
 * one step, and drawRect asks for another pass while a drawn row is still between its ends.
 * drawRect and the copy constructor hold the row lock while they read the rows.
 */
#include "source/content/expansionbrowser/GUI_ListView.h"

#include <algorithm>
#include <cstring>

#include "framework/CKeyCode.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"

namespace Merra {

namespace {

constexpr double kColumnInset = 19;
constexpr float kHighlightRadius = 2.0f;
constexpr float kHoverAlpha = 30.0f;
constexpr float kSelectionAlpha = 40.0f;
constexpr uint8_t kArrowUp = 12;
constexpr uint8_t kArrowDown = 14;
constexpr int32_t kKeyNotHandled = -1;

// One fade step towards on or off, clamped to 0..255.
int32_t stepFade(int32_t fade, bool on)
{
    return std::clamp(fade + (on ? GUI_ListView::kFadeStep : -GUI_ListView::kFadeStep), 0, 255);
}

// 0 and 255 are the resting ends, so a finished fade asks for no further redraw.
bool fading(int32_t fade) { return fade > 0 && fade < 255; }

// Scales the fade to the highlight's full alpha: 128 of 255 with a full alpha of 30 gives 15, cut
// to a whole number.
uint8_t fadeAlpha(int32_t fade, float full) { return uint8_t(float(fade) / 255.0f * full); }

}  // namespace

// Source ------------------------------------------------------------------------------------------

int32_t GUI_ListViewDB::dbGetNumRows(CDataBrowser*) { return int32_t(list_->getRows().size()); }

double GUI_ListViewDB::dbGetCurrentColumnWidth(int32_t, CDataBrowser* browser)
{
    // A view 319 wide gives a column of 300. The width follows the view, so a resize needs a new
    // layout.
    return browser->getViewSize().getWidth() - kColumnInset;
}

double GUI_ListViewDB::dbGetRowHeight(CDataBrowser*, int32_t row)
{
    const std::vector<GUI_ListView::Row>& rows = list_->getRows();
    // A row outside the list has height 0 instead of reading past the vector.
    return row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)].rowHeight : 0;
}

void GUI_ListViewDB::dbDrawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t, int32_t flags,
                                CDataBrowser* browser)
{
    std::vector<GUI_ListView::Row>& rows = list_->getRows();
    if (row < 0 || size_t(row) >= rows.size())
        return;
    GUI_ListView::Row& r = rows[size_t(row)];
    // The step is taken per draw, not per time, so the speed of a fade depends on how often the
    // row is painted. Stepping before the test lets a newly hovered row show its highlight in this
    // same pass.
    r.hoverFade = stepFade(r.hoverFade, row == hoverRow);
    if (r.hoverFade > 0) {
        context->setFillColor(CColor(255, 255, 255, fadeAlpha(r.hoverFade, kHoverAlpha)));
        context->drawRoundRect(rect, kHighlightRadius, kDrawFilled);
    }
    r.selectionFade = stepFade(r.selectionFade, row == browser->getSelectedRow());
    if (r.selectionFade > 0) {
        context->setFillColor(CColor(0, 255, 255, fadeAlpha(r.selectionFade, kSelectionAlpha)));
        context->drawRoundRect(rect, kHighlightRadius, kDrawFilled);
    }
    // Only ever set here; drawRect clears it before the pass, so one moving row is enough to keep
    // the redraws going.
    if (fading(r.selectionFade) || fading(r.hoverFade))
        animating = true;
    list_->drawRowContent(context, rect, row, flags);
}

CMouseEventResult GUI_ListViewDB::dbOnMouseDown(const CPoint& where, const CButtonState& buttons, int32_t row,
                                                int32_t column, CDataBrowser* browser)
{
    return list_->onRowMouseDown(where, buttons, row, column, browser);
}

CMouseEventResult GUI_ListViewDB::dbOnMouseMoved(const CPoint& where, const CButtonState& buttons, int32_t row,
                                                 int32_t column, CDataBrowser* browser)
{
    const int32_t previous = hoverRow;
    hoverRow = row;
    // Moves within one row cause no repaint.
    if (row != previous)
        browser->setDirty(true);
    return list_->onRowMouseMoved(where, buttons, row, column, browser);
}

CMouseEventResult GUI_ListViewDB::dbOnMouseUp(const CPoint& where, const CButtonState& buttons, int32_t row,
                                              int32_t column, CDataBrowser* browser)
{
    return list_->onRowMouseUp(where, buttons, row, column, browser);
}

CMouseEventResult GUI_ListViewDB::dbOnMouseExited(const CPoint&, const CButtonState&, CDataBrowser* browser)
{
    // -1 matches no row, so the highlight of the row last hovered fades out over the next draws.
    hoverRow = -1;
    browser->setDirty(true);
    return kMouseEventHandled;
}

void GUI_ListViewDB::dbSelectionChanged(CDataBrowser* browser) { list_->onRowSelected(browser->getSelectedRow()); }

// List --------------------------------------------------------------------------------------------

GUI_ListView::GUI_ListView(const CRect& size, CFrame* frame, IScrollViewScrollbarDrawer* drawer)
    : CDataBrowser(size, frame, new GUI_ListViewDB(this), kStyle, kScrollbarWidth, nullptr)
{
    // The browser took its own reference; the list keeps the one of the creation.
    source_ = static_cast<GUI_ListViewDB*>(getDataSource());
    Core::Threads::create_lock(listLock_);
    if (CScrollViewScrollbar* bar = getVerticalScrollbar(); bar && drawer)
        bar->setDrawer(drawer);
    if (frame)
        frame->setFocusView(this);
}

// The copy has its own source and lock, takes over the scrollbar drawer and, unlike the other
// constructor, does not claim the frame's focus.
GUI_ListView::GUI_ListView(const GUI_ListView& other)
    : CDataBrowser(other.getViewSize(), other.getFrame(), new GUI_ListViewDB(this), kStyle, kScrollbarWidth, nullptr)
{
    source_ = static_cast<GUI_ListViewDB*>(getDataSource());
    Core::Threads::create_lock(listLock_);
    CScrollViewScrollbar* bar = getVerticalScrollbar();
    CScrollViewScrollbar* otherBar = other.getVerticalScrollbar();
    if (bar && otherBar && otherBar->getDrawer())
        bar->setDrawer(otherBar->getDrawer());
    // The first list's rows as they are, read under its lock.
    auto& source = const_cast<GUI_ListView&>(other);
    source.lockRows();
    rows_ = source.rows_;
    source.unlockRows();
    // The rows arrived after the browser was built, so their heights have to be laid out now.
    recalculateLayout(true);
}

GUI_ListView::~GUI_ListView()
{
    // Gives back the reference kept from the creation, not the browser's own.
    source_->forget();
    Core::Threads::destroy_lock(listLock_);
}

bool GUI_ListView::isTypeOf(const char* className) const
{
    if (className == nullptr)
        return false;
    // Answers from this list alone without asking the base class, so a name not in it gives false.
    for (const char* name : {"GUI_ListView", "CScrollView", "CViewContainer", "CView"})
        if (std::strcmp(className, name) == 0)
            return true;
    return false;
}

void GUI_ListView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    lockRows();
    // Cleared before the cells are drawn, since each of them may set it during the call below.
    source_->animating = false;
    CDataBrowser::drawRect(context, updateRect);
    // Only a running fade asks for the next frame.
    if (source_->animating)
        setDirty(true);
    unlockRows();
}

CMouseEventResult GUI_ListView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    return CDataBrowser::onMouseDown(where, buttons);
}

CMouseEventResult GUI_ListView::onMouseExited(CPoint&, const CButtonState&)
{
    // Goes through the move path with row -1: the hover ends, with a repaint only if a row was
    // hovered, and onRowMouseMoved is also called, so it must accept -1.
    source_->dbOnMouseMoved(CPoint(-1, -1), 0, -1, 0, this);
    return kMouseEventHandled;
}

int32_t GUI_ListView::onKeyDown(CKeyCode& key)
{
    // A hidden list leaves the key to others.
    if (!isVisibleInHierarchy())
        return kKeyNotHandled;
    int32_t step = 0;
    if (key.virtualKey == kArrowUp)
        step = -1;
    else if (key.virtualKey == kArrowDown)
        step = 1;
    else
        return kKeyNotHandled;
    const int32_t count = int32_t(getRows().size());
    // The selection wraps at both ends: with 5 rows, down from 4 gives 5 and then 0, and up from 0
    // gives -1 and then 4. With nothing selected, down starts at row 0 and up at row 4.
    int32_t row = getSelectedRow() + step;
    if (getSelectedRow() < 0)
        row = step > 0 ? 0 : count - 1;
    else if (row < 0)
        row = count - 1;
    else if (row >= count)
        row = 0;
    setSelectedRow(row, true);
    // Reported even if the row stays the same, as when a list of one row wraps onto itself.
    source_->dbSelectionChanged(this);
    return 1;
}

void GUI_ListView::setViewSize(const CRect& rect, bool invalidate)
{
    // The base class goes first because the layout below reads the column width from the view
    // size.
    CDataBrowser::setViewSize(rect, invalidate);
    recalculateLayout(true);
    setMouseableArea(rect);
}

void GUI_ListView::drawRowContent(CDrawContext* context, const CRect& rect, int32_t row, int32_t)
{
    // The index is not checked here; dbDrawCell has done so, and a direct caller must pass an
    // existing row.
    const Row& r = getRows()[size_t(row)];
    context->setFontColor(r.textColour);
    context->setFont(r.font, r.fontSize, r.bold ? 1 : 0);
    context->drawString(r.text, rect, true, kLeftText);
}

CMouseEventResult GUI_ListView::onRowMouseDown(const CPoint&, const CButtonState&, int32_t, int32_t, CDataBrowser*)
{
    return kMouseEventHandled;
}

CMouseEventResult GUI_ListView::onRowMouseMoved(const CPoint&, const CButtonState&, int32_t, int32_t, CDataBrowser*)
{
    return kMouseEventHandled;
}

CMouseEventResult GUI_ListView::onRowMouseUp(const CPoint&, const CButtonState&, int32_t, int32_t, CDataBrowser*)
{
    return kMouseEventHandled;
}

CRect GUI_ListView::getRowRectRelative(int32_t row)
{
    // Subtracting the first cell's corner removes any offset both cells share: with row 0 at top
    // 50 and this row at top 90, the result starts at 40.
    CRect rect = getCellBounds(row, 0);
    CPoint origin;
    getCellBounds(0, 0).getTopLeft(origin);
    rect.offset(CPoint(-origin.x, -origin.y));
    return rect;
}

void GUI_ListView::setRowText(Row& row, const char* text)
{
    // Leaves room for the terminator, so a text exactly as long as the field loses its last byte.
    // Null becomes an empty text.
    const size_t n = text ? std::min(std::strlen(text), sizeof row.text - 1) : 0;
    std::memcpy(row.text, text ? text : "", n);
    // Clears at least one byte, which terminates the text, and leaves nothing of a longer earlier
    // text behind it.
    std::memset(row.text + n, 0, sizeof row.text - n);
}

}  // namespace Merra
