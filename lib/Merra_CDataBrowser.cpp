/*
 * Shows the rows and columns of an IDataBrowser source in a scroll view, with an optional header
 * and in-place text editing. The row view and the header turn mouse positions into cells or
 * columns and pass the events to the source, which also paints the cells. recalculateLayout copies
 * the row heights and the row count from the source, and painting, hit testing and cell bounds
 * work from that copy, so it has to run again when rows change. Column widths are asked of the
 * source each time. An edit runs from beginTextEditing, which opens a native field over a cell, to
 * endEditing, which hands changed text back.
 */
#include "lib/Merra_CDataBrowser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_IOSTextEdit.h"
#include "platform/ipp/IppMemory.h"

namespace Merra {

namespace {

// Edges that merely touch do not count: 0..10 and 10..20 do not overlap, so a neighbouring cell is
// not repainted.
bool overlaps(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Also turns away the -1 that columnAt returns for a position outside the columns.
bool validColumn(IDataBrowser* source, CDataBrowser* browser, int32_t column)
{
    return source && column >= 0 && column < source->dbGetNumColumns(browser);
}

}  // namespace

// Row view ----------------------------------------------------------------------------------------

CDataBrowserView::CDataBrowserView(const CRect& size, int32_t style, IDataBrowser* source, CDataBrowser* browser)
    : CView(size), source_(source), browser_(browser), style_(style), rowHeights_(&browser->rowHeights_)
{
    setTransparency(true);
    setWantsFocus(true);
}

bool CDataBrowserView::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CDataBrowserView") == 0 || CView::isTypeOf(className));
}

// The right and bottom edges belong to the view here, unlike in hitCell, where a cell ends just
// before its lower edge.
bool CDataBrowserView::hitTest(const CPoint& where, const CButtonState& /*buttons*/)
{
    return where.x >= viewSize_.left && where.x <= viewSize_.right && where.y >= viewSize_.top &&
           where.y <= viewSize_.bottom;
}

// The row view's rectangle is moved by scrolling, so subtracting its corner already takes the
// scroll offset into account.
bool CDataBrowserView::cellAt(const CPoint& where, int32_t& row, int32_t& column) const
{
    return browser_->hitCell(where.x - viewSize_.left, where.y - viewSize_.top, row, column);
}

void CDataBrowserView::draw(CDrawContext* context) { drawRect(context, viewSize_); }

void CDataBrowserView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (!source_ || !context)
        return;
    // Comes before the rows are measured, since rowUnit adds the line width to the height of a row
    // when row lines are on.
    browser_->updateLineStyle();
    const double lw = browser_->getLineWidth();
    const CColor colour = browser_->getLineColor();
    // A source whose rows changed without a relayout shows the rows laid out.
    const int32_t rows = std::min(source_->dbGetNumRows(browser_), browser_->rows_);
    const int32_t columns = source_->dbGetNumColumns(browser_);
    const int32_t selected = browser_->getSelectedRow();

    double left = viewSize_.left;
    for (int32_t c = 0; c < columns; ++c) {
        const double width = source_->dbGetCurrentColumnWidth(c, browser_);
        const CRect strip(left, viewSize_.top, left + width, viewSize_.bottom);
        if (overlaps(strip, updateRect)) {
            source_->dbWillDrawColumn(context, browser_);
            float top = float(viewSize_.top);
            for (int32_t r = 0; r < rows; ++r) {
                // The cell handed to the source includes the row line: a height of 20 and a line
                // of 1 give cells of 21 at 0, 21 and 42. getCellBounds reports the 20 alone.
                const float unit = float(browser_->rowUnit(r));
                const CRect cell(strip.left, top, strip.right, top + unit);
                if (overlaps(cell, updateRect))
                    source_->dbDrawCell(context, cell, r, c, r == selected ? IDataBrowser::kRowSelected : 0,
                                        browser_);
                top += unit;
            }
            // The line lies in the gap that is added to left below. A column 100 wide at 0 with a
            // line of 2 has its line centred on 101, and the next column starts at 102.
            if (style_ & CDataBrowser::kDrawColumnLines) {
                context->setLineWidth(lw);
                context->setFrameColor(colour);
                // A line of its own: the OpenGL context strokes only drawLine's path.
                const double x = strip.right + lw / 2;
                context->drawLine(x, viewSize_.top, x, viewSize_.bottom);
            }
        }
        left += width + ((style_ & CDataBrowser::kDrawColumnLines) ? lw : 0.0);
    }
    // Row lines come after the cells, so that no cell paints over them, and run across the full
    // width at the lower edge of each row.
    if (style_ & CDataBrowser::kDrawRowLines) {
        context->setLineWidth(lw);
        context->setFrameColor(colour);
        float y = float(viewSize_.top);
        for (int32_t r = 0; r < rows; ++r) {
            y += float(browser_->rowUnit(r));
            context->drawLine(viewSize_.left, y, viewSize_.right, y);
        }
    }
    setDirty(false);
}

// A press on a new row selects it first, so the source hears dbSelectionChanged before
// dbOnMouseDown. A press below the last row leaves the selection alone and goes to
// dbOnMouseDownOutside.
CMouseEventResult CDataBrowserView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!source_)
        return kMouseEventNotHandled;
    int32_t row = -1, column = -1;
    if (!cellAt(where, row, column))
        return source_->dbOnMouseDownOutside(relative(where), buttons, browser_);
    if (row != browser_->getSelectedRow())
        browser_->setSelectedRow(row, false);
    // Remembered so that kMouseToPressedCell can send later moves and the release to this cell,
    // wherever the mouse is by then.
    pressedRow_ = row;
    pressedColumn_ = column;
    const CMouseEventResult result = source_->dbOnMouseDown(relative(where), buttons, row, column, browser_);
    // The source wants no more of this press, so the cell is forgotten; otherwise
    // kMouseToPressedCell would keep sending it moves.
    if (result == kMouseDownEventHandledButDontNeedMovedOrUpEvents)
        pressedRow_ = pressedColumn_ = -1;
    return result;
}

CMouseEventResult CDataBrowserView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!source_)
        return kMouseEventNotHandled;
    if ((style_ & CDataBrowser::kMouseToPressedCell) && pressedRow_ != -1)
        return source_->dbOnMouseMoved(relative(where), buttons, pressedRow_, pressedColumn_, browser_);
    int32_t row = -1, column = -1;
    if (!cellAt(where, row, column))
        return kMouseEventNotHandled;
    return source_->dbOnMouseMoved(relative(where), buttons, row, column, browser_);
}

CMouseEventResult CDataBrowserView::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (!source_)
        return kMouseEventNotHandled;
    if ((style_ & CDataBrowser::kMouseToPressedCell) && pressedRow_ != -1) {
        // The pressed cell is still set while the source handles the release and is cleared after
        // it, which ends the redirection.
        const CMouseEventResult result =
            source_->dbOnMouseUp(relative(where), buttons, pressedRow_, pressedColumn_, browser_);
        pressedRow_ = pressedColumn_ = -1;
        return result;
    }
    // Cleared before the hit test, so a release outside the rows ends the press too.
    pressedRow_ = pressedColumn_ = -1;
    int32_t row = -1, column = -1;
    if (!cellAt(where, row, column))
        return kMouseEventNotHandled;
    return source_->dbOnMouseUp(relative(where), buttons, row, column, browser_);
}

CMouseEventResult CDataBrowserView::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    if (source_)
        source_->dbOnMouseExited(relative(where), buttons, browser_);
    return kMouseEventHandled;
}

// A drop outside the rows is refused without asking the source.
bool CDataBrowserView::onDrop(CDragContainer* drag, const CPoint& where)
{
    int32_t row = -1, column = -1;
    if (!source_ || !cellAt(where, row, column))
        return false;
    return source_->dbOnDrop(drag, relative(where), row, column, browser_);
}

void CDataBrowserView::onDragMove(CDragContainer* drag, const CPoint& where)
{
    int32_t row = -1, column = -1;
    if (source_ && cellAt(where, row, column))
        source_->dbOnDragMove(drag, relative(where), row, column, browser_);
}

void CDataBrowserView::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    // Leaving has no cell of its own; the two zeros do not tell which cell the drag was over.
    if (source_)
        source_->dbOnDragLeave(drag, relative(where), 0, 0, browser_);
}

// Header ------------------------------------------------------------------------------------------

CDataBrowserHeader::CDataBrowserHeader(const CRect& size, int32_t style, IDataBrowser* source, CDataBrowser* browser)
    : CView(size), source_(source), browser_(browser), style_(style)
{
    setTransparency(true);
}

double CDataBrowserHeader::firstColumnLeft() const
{
    double left = viewSize_.left;
    if ((style_ & CScrollView::kVerticalScrollbarLeft) && browser_->getVerticalScrollbar())
        left += browser_->getVerticalScrollbar()->getViewSize().right;
    return left;
}

// The vertical position plays no part. The line after a column counts as that column, and a shared
// edge goes to the left one: with a width of 100 and a line of 1, positions 0 to 101 are column 0
// and anything just beyond is column 1.
int32_t CDataBrowserHeader::columnAt(const CPoint& where) const
{
    if (!source_)
        return -1;
    const double lw = (style_ & CDataBrowser::kDrawColumnLines) ? browser_->getLineWidth() : 0.0;
    double left = firstColumnLeft();
    const int32_t columns = source_->dbGetNumColumns(browser_);
    for (int32_t c = 0; c < columns; ++c) {
        const double width = source_->dbGetCurrentColumnWidth(c, browser_);
        if (where.x >= left && where.x <= left + width + lw)
            return c;
        left += width + lw;
    }
    return -1;
}

// A column whose smallest and largest widths are equal is fixed. The -1 of columnAt gives false as
// well.
bool CDataBrowserHeader::resizable(int32_t column) const
{
    double minimum = 0, maximum = 0;
    return validColumn(source_, browser_, column) &&
           source_->dbGetColumnDescription(column, minimum, maximum, browser_) && minimum != maximum;
}

void CDataBrowserHeader::setCursor(int32_t kind) const
{
    if (CFrame* frame = getFrame())
        frame->setCursor(kind);
}

void CDataBrowserHeader::draw(CDrawContext* context) { drawRect(context, viewSize_); }

void CDataBrowserHeader::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (!source_ || !context)
        return;
    const double lw = browser_->getLineWidth();
    const double height =
        source_->dbGetDefaultRowHeight(browser_) + ((style_ & CDataBrowser::kDrawRowLines) ? lw : 0.0);
    double left = firstColumnLeft();
    const int32_t columns = source_->dbGetNumColumns(browser_);
    for (int32_t c = 0; c < columns; ++c) {
        const double width = source_->dbGetCurrentColumnWidth(c, browser_);
        // With kHeaderFullWidth a cell reaches a whole header width from its left edge, and the
        // cells of later columns are painted over the surplus.
        const double right = (style_ & CDataBrowser::kHeaderFullWidth) ? left + viewSize_.getWidth() : left + width;
        const CRect cell(left, viewSize_.top, right, viewSize_.top + height);
        if (overlaps(cell, updateRect))
            source_->dbDrawHeader(context, cell, c, 0, browser_);
        left += width + ((style_ & CDataBrowser::kDrawColumnLines) ? lw : 0.0);
    }
    setDirty(false);
}

CMouseEventResult CDataBrowserHeader::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!source_)
        return kMouseEventNotHandled;
    activeColumn_ = columnAt(where);
    // The source is asked first, even with column -1. Resizing starts only if it does not want the
    // press or returns kMouseEventNotHandled.
    if (source_->dbWantsHeaderMouseEvents(activeColumn_)) {
        const CMouseEventResult result =
            source_->dbOnHeaderMouseDown(relative(where), buttons, activeColumn_, browser_);
        if (result != kMouseEventNotHandled)
            return result;
    }
    if (!resizable(activeColumn_))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // The width and position at the press are the base for the whole drag; onMouseMoved measures
    // from them and not from the previous move.
    startWidth_ = source_->dbGetCurrentColumnWidth(activeColumn_, browser_);
    startX_ = where.x;
    startY_ = where.y;
    setCursor(2);
    return onMouseMoved(where, buttons);
}

CMouseEventResult CDataBrowserHeader::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!source_)
        return kMouseEventNotHandled;
    if (buttons & kLButton) {
        const double dx = where.x - startX_;
        if (dx != 0 && validColumn(source_, browser_, activeColumn_)) {
            double minimum = 0, maximum = 0;
            if (!source_->dbGetColumnDescription(activeColumn_, minimum, maximum, browser_))
                return kMouseEventNotHandled;
            // Start width plus total distance, so passing a limit loses nothing: from 100 with a
            // range of 50 to 200, a move of 150 gives 200, and coming back to 60 gives 160. The
            // maximum wins if the two limits cross.
            const double width = std::min(maximum, std::max(minimum, startWidth_ + dx));
            if (width != source_->dbGetCurrentColumnWidth(activeColumn_, browser_)) {
                source_->dbSetCurrentColumnWidth(activeColumn_, width, browser_);
                // The row view and the scroll range depend on the column widths, so a new width
                // needs a full layout. The rows are the same, so the selection is kept.
                browser_->recalculateLayout(true);
            }
        }
        return kMouseEventHandled;
    }
    const int32_t column = columnAt(where);
    if (source_->dbWantsHeaderMouseEvents(column)) {
        const CMouseEventResult result = source_->dbOnHeaderMouseMoved(relative(where), buttons, column, browser_);
        if (result != kMouseEventNotHandled)
            return result;
    }
    setCursor(resizable(column) ? 2 : 0);
    return kMouseEventHandled;
}

CMouseEventResult CDataBrowserHeader::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (!source_)
        return kMouseEventNotHandled;
    if (source_->dbWantsHeaderMouseEvents(activeColumn_) && validColumn(source_, browser_, activeColumn_)) {
        const CMouseEventResult result = source_->dbOnHeaderMouseUp(relative(where), buttons, activeColumn_, browser_);
        if (result != kMouseEventNotHandled)
            return result;
    }
    // -1 fails validColumn, so later moves with the button held change no width until the next
    // press.
    activeColumn_ = -1;
    setCursor(0);
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CDataBrowserHeader::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // The header has no exit event for the source; it learns of the exit as a move in column 0
    // with the position at which the mouse left.
    if (source_ && source_->dbWantsHeaderMouseEvents(0))
        source_->dbOnHeaderMouseMoved(relative(where), buttons, 0, browser_);
    setCursor(0);
    return kMouseEventHandled;
}

// Browser -----------------------------------------------------------------------------------------

CDataBrowser::CDataBrowser(const CRect& size, CFrame* frame, IDataBrowser* source, int32_t style,
                           double scrollbarWidth, CBitmap* background)
    : CScrollView(size, CRect(), frame, style, scrollbarWidth, background)
{
    rowHeights_ = ipp::ippsMalloc_32f(10);
    // recalculateLayout and drawRect take this lock, so it has to exist before the first layout.
    Core::Threads::create_lock(lock_);
    setTransparency(true);
    rowView_ = new CDataBrowserView(CRect(), style, source, this);
    CScrollView::addView(rowView_);
    takeSource(source);
    setFrame(frame);
    // This control is not added as a child. It holds the text, font, colours, rectangle and cell
    // of an edit, and the getEdit methods answer from it. The destructor gives up the reference.
    textEdit_ = new Merra_TextEdit(CRect(), frame, kTextEditTag, "", nullptr, 0, nullptr);
    setWantsFocus(true);
}

// An edit still open is thrown away without telling the source. platformEdit_ is cleared before
// the delete, so a focus loss reported by the dying field finds nothing to end.
CDataBrowser::~CDataBrowser()
{
    if (IOSTextEdit* edit = platformEdit_) {
        platformEdit_ = nullptr;
        delete edit;
    }
    textEdit_->forget();
    ipp::ippsFree(rowHeights_);
    rowHeights_ = nullptr;
    releaseSource();
    Core::Threads::destroy_lock(lock_);
}

// Asking for the current source again returns at once; going on would release it first and might
// destroy it before it is taken back. A source that is not a CBaseObject gets no reference, so it
// has to outlive its use here.
void CDataBrowser::takeSource(IDataBrowser* source)
{
    if (source == source_)
        return;
    releaseSource();
    source_ = source;
    // A browser that is its own source holds no reference on itself, or it could never go.
    auto* object = dynamic_cast<CBaseObject*>(source);
    if (object && object != this) {
        object->remember();
        sourceReference_ = object;
    }
}

// Both members are cleared before forget, which may destroy the source; a call coming back from
// its destructor then finds none.
void CDataBrowser::releaseSource()
{
    source_ = nullptr;
    if (CBaseObject* object = sourceReference_) {
        sourceReference_ = nullptr;
        object->forget();
    }
}

// The views change over first, because takeSource may drop the last reference to the old source
// while they still point to it. The selection is cleared after the change, so the new source is
// the one that hears of it.
void CDataBrowser::setDataBrowser(IDataBrowser* source)
{
    rowView_->setDataSource(source);
    if (header_)
        header_->setDataSource(source);
    takeSource(source);
    setSelectedRow(-1, false);
    recalculateLayout(false);
}

void CDataBrowser::updateLineStyle()
{
    if (source_ && (getStyle() & (kDrawRowLines | kDrawColumnLines)))
        source_->dbGetLineWidthAndColor(lineWidth_, lineColour_, this);
}

void CDataBrowser::loadRowHeights()
{
    // A negative count from the source is treated as no rows.
    const int32_t rows = std::max(0, source_->dbGetNumRows(this));
    if (rows > rowCapacity_) {
        // The array grows but does not shrink: 50 rows allocate 51 entries, and a later count of
        // 30 uses them again. The additional entry makes the write to entry 0 valid without
        // depending on the row count.
        float* grown = ipp::ippsMalloc_32f(rows + 1);
        if (!grown)
            return;  // the old heights stay; a later layout tries again
        ipp::ippsFree(rowHeights_);
        rowHeights_ = grown;
        rowCapacity_ = rows;
    }
    rowHeights_[0] = 0.0f;
    for (int32_t r = 0; r < rows; ++r)
        rowHeights_[r] = float(source_->dbGetRowHeight(this, r));
    // Set last, so that code the source calls from dbGetRowHeight still sees the former count,
    // which fits in the array.
    rows_ = rows;
}

// The distance from one row to the next, row line included; 0 for a row outside the layout.
double CDataBrowser::rowUnit(int32_t row) const
{
    if (row < 0 || row >= rows_)
        return 0.0;
    return double(rowHeights_[row]) + ((getStyle() & kDrawRowLines) ? lineWidth_ : 0.0);
}

// Stops at the rows laid out: a larger row gives the lower end of the last one, and a negative row
// gives 0. With heights of 20 and a line of 1, row 2 starts at 42.
double CDataBrowser::rowTop(int32_t row) const
{
    float top = 0.0f;
    for (int32_t r = 0; r < std::min(row, rows_); ++r)
        top += float(rowUnit(r));
    return top;
}

double CDataBrowser::columnUnit(int32_t column)
{
    if (!source_)
        return 0.0;
    return source_->dbGetCurrentColumnWidth(column, this) + ((getStyle() & kDrawColumnLines) ? lineWidth_ : 0.0);
}

double CDataBrowser::columnLeft(int32_t column)
{
    double left = 0.0;
    for (int32_t c = 0; c < column; ++c)
        left += columnUnit(c);
    return left;
}

// Takes positions relative to the row view. The result depends on y alone: right of the last
// column the row is still hit and column stays 0. A lower edge belongs to the next row, so with
// units of 21 a y of 21 is row 1.
bool CDataBrowser::hitCell(double x, double y, int32_t& row, int32_t& column)
{
    row = -1;
    column = 0;
    if (!source_)
        return false;
    const int32_t columns = source_->dbGetNumColumns(this);
    double right = 0.0;
    for (int32_t c = 0; c < columns; ++c) {
        right += columnUnit(c);
        if (x < right) {
            column = c;
            break;
        }
    }
    float bottom = 0.0f;
    // The smaller of both counts keeps a row the source has already dropped from being reported,
    // and rowHeights_ from being read past the layout.
    const int32_t rows = std::min(source_->dbGetNumRows(this), rows_);
    for (int32_t r = 0; r < rows; ++r) {
        bottom += float(rowUnit(r));
        if (y < bottom) {
            row = r;
            return true;
        }
    }
    return false;
}

bool CDataBrowser::getCell(const CPoint& where, int32_t& row, int32_t& column)
{
    const CRect& view = rowView_->getViewSize();
    return hitCell(where.x - view.left, where.y - view.top, row, column);
}

// The bounds are in the coordinates of the row view's rectangle and move with scrolling. The lines
// are left out of the size, and a row outside the layout has height 0.
CRect CDataBrowser::getCellBounds(int32_t row, int32_t column)
{
    const CRect& view = rowView_->getViewSize();
    const double left = view.left + columnLeft(column);
    const double top = view.top + rowTop(row);
    const double width = source_ ? source_->dbGetCurrentColumnWidth(column, this) : 0.0;
    const double height = (row >= 0 && row < rows_) ? double(rowHeights_[row]) : 0.0;
    return CRect(left, top, left + width, top + height);
}

void CDataBrowser::recalculateLayout(bool rememberSelection)
{
    // drawRect holds the same lock, so the heights are not replaced while another thread paints
    // from them.
    Core::Threads::ScopedLock guard(&lock_);
    if (!source_)
        return;
    // 1, 2: heights, lines and counts.
    loadRowHeights();
    // Asked for without looking at the style, since the line width also goes into the height of
    // the header.
    source_->dbGetLineWidthAndColor(lineWidth_, lineColour_, this);
    const int32_t rows = rows_;
    const int32_t columns = source_->dbGetNumColumns(this);
    const int32_t style = getStyle();
    const double lw = lineWidth_;

    // 3, 4: the content.
    float height = 0.0f;
    // Three rows of 20 with lines of 1 make 60 + 3 = 63, and the container then ends at 62.
    for (int32_t r = 0; r < rows; ++r)
        height += rowHeights_[r];
    if (style & kDrawRowLines)
        height += float(rows * lw);
    double width = 0.0;
    for (int32_t c = 0; c < columns; ++c)
        width += source_->dbGetCurrentColumnWidth(c, this);
    if (style & kDrawColumnLines)
        width += columns * lw;
    if (width < 0)
        width = 100;
    // 5, 6: room for the header above the scroll container and the bars.
    const float headerHeight = float(source_->dbGetHeaderHeight(this));
    const double browserWidth = viewSize_.getWidth(), browserHeight = viewSize_.getHeight();
    if (style & kDrawHeader) {
        for (int32_t i = 0; i < CViewContainer::getNbViews(); ++i) {
            CView* child = CViewContainer::getView(i);
            // The header's holder starts at the top and would otherwise be pushed down to make
            // room for itself.
            if (child == headerContainer_)
                continue;
            CRect rect = child->getViewSize();
            bool changed = false;
            // A child already below the header is left alone, so repeated layouts do not push it
            // further. With a line of 1 and a header of 20, a top of 0 moves to 21 and stays there
            // next time.
            if (rect.top < lw + headerHeight) {
                rect.top += lw + headerHeight;
                changed = true;
            }
            if (rect.bottom >= browserHeight) {
                // Brings the bottom to less than the browser's height while keeping its fraction:
                // with a height of 200, 221 loses 21 + 1 and becomes 199, and 200.5 becomes 199.5.
                rect.bottom -= std::trunc(rect.bottom - browserHeight) + 1;
                changed = true;
            }
            if (changed) {
                child->setViewSize(rect, true);
                child->setMouseableArea(rect);
            }
        }
    }
    // 7, 8: the container and the header.
    const CRect containerSize(0, 0, width, double(height) - 1);
    if (style & kDrawHeader) {
        double headerWidth = (style & kHeaderFullWidth) ? browserWidth : width;
        if ((style & kHorizontalScrollbar) && getHorizontalScrollbar())
            headerWidth += getScrollbarWidth();
        const CRect headerRect(0, 0, headerWidth, lw + headerHeight);
        if (header_) {
            CRect holder = headerContainer_->getViewSize();
            holder.right = holder.left + width;
            holder.bottom = holder.top + headerHeight;
            headerContainer_->setViewSize(holder, true);
            headerContainer_->setMouseableArea(holder);
            // The header is laid out from 0 and then shifted by the horizontal scroll offset, so a
            // layout in a scrolled browser keeps the headings over their columns.
            CRect moved = headerRect;
            moved.offset(CPoint(getScrollContainer()->targetOffset.x, 0));
            header_->setViewSize(moved, true);
            header_->setMouseableArea(moved);
        } else {
            // Made by the first layout that needs a header. Later layouts take the branch above
            // and just resize it, and setDataBrowser gives it a new source.
            headerContainer_ = new CViewContainer(CRect(0, 0, browserWidth + 100, lw + headerHeight), getFrame());
            headerContainer_->setTransparency(true);
            header_ = new CDataBrowserHeader(headerRect, style, source_, this);
            header_->setFrame(getFrame());
            headerContainer_->addView(header_);
            // Added through CViewContainer, so the loop above meets it among the browser's own
            // children and has to skip it.
            CViewContainer::addView(headerContainer_);
        }
    }
    // 9, 10: the scroll range and the row view where the offset shows it.
    setContainerSize(containerSize, true);
    CRect rowRect = containerSize;
    const CPoint& applied = getScrollContainer()->getAppliedOffset();
    // The vertical offset counts the other way: an applied y of 40 puts the top of the rows at
    // -40.
    rowRect.offset(CPoint(applied.x, -applied.y));
    rowView_->setViewSize(rowRect, true);
    rowView_->setMouseableArea(rowRect);
    // 11, 12.
    if (isAttached())
        setDirty(true);
    // The source gets no dbSelectionChanged for a selection lost here, unlike in setSelectedRow.
    if (!rememberSelection || selectedRow_ >= rows)
        selectedRow_ = -1;
}

// Redraws the whole row view, not just the row; -1 stands for no row.
void CDataBrowser::invalidateRow(int32_t row)
{
    if (row != -1)
        rowView_->setDirty(true);
}

void CDataBrowser::invalidateColumn(int32_t column)
{
    if (column != -1)
        rowView_->setDirty(true);
}

void CDataBrowser::makeRowVisible(int32_t row)
{
    if (row < 0 || row >= rows_)
        return;
    const CRect& view = rowView_->getViewSize();
    const double top = view.top + rowTop(row);
    makeRectVisible(CRect(view.left, top, view.right, top + rowUnit(row)));
}

// A row past the end selects the last one: 9 of 5 rows gives 4, and a source without rows gives
// -1. Choosing the current row again does nothing, so the source is told of real changes alone.
void CDataBrowser::setSelectedRow(int32_t row, bool makeVisible)
{
    if (!source_)
        return;
    // Below -1 means none as well.
    const int32_t selected = std::max(-1, std::min(row, source_->dbGetNumRows(this) - 1));
    if (selected == selectedRow_)
        return;
    invalidateRow(selectedRow_);
    invalidateRow(selected);
    // Stored before the scrolling and the call to the source, so getSelectedRow already returns
    // the new row in dbSelectionChanged.
    selectedRow_ = selected;
    if (makeVisible)
        makeRowVisible(selected);
    source_->dbSelectionChanged(this);
}

// View operations ---------------------------------------------------------------------------------

void CDataBrowser::drawRect(CDrawContext* context, const CRect& updateRect)
{
    Core::Threads::ScopedLock guard(&lock_);
    CScrollView::drawRect(context, updateRect);
}

CMouseEventResult CDataBrowser::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    lastMouse_ = where;
    return CScrollView::onMouseDown(where, buttons);
}

CMouseEventResult CDataBrowser::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    lastMouse_ = where;
    return CScrollView::onMouseMoved(where, buttons);
}

CMouseEventResult CDataBrowser::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    lastMouse_ = where;
    return CScrollView::onMouseUp(where, buttons);
}

bool CDataBrowser::onWheelAxis(const CPoint& where, int32_t axis, float distance, const CButtonState& buttons)
{
    // The native field keeps the rectangle it got when the edit began, so scrolling would move the
    // cell away from under it. Returning true uses up the wheel event.
    if (editing_)
        return true;
    return CScrollView::onWheelAxis(where, axis, distance, buttons);
}

void CDataBrowser::setViewSize(const CRect& rect, bool invalidate)
{
    // Holds back the layout in onSizeChanged while the base class resizes, so one layout runs,
    // after the new size is in place. That layout drops the selection.
    resizing_ = true;
    CScrollView::setViewSize(rect, invalidate);
    resizing_ = false;
    recalculateLayout(false);
}

void CDataBrowser::onSizeChanged()
{
    if (!resizing_)
        recalculateLayout(false);
}

bool CDataBrowser::attached(CView* parent)
{
    // Runs before the base class handles the attach, so a header created by this layout is already
    // a child by then.
    recalculateLayout(true);
    return CScrollView::attached(parent);
}

void CDataBrowser::valueChanged(CControl* control)
{
    // The base class moves the content, so the offset is read before and after it; the header
    // needs work only when x changed.
    const double before = getScrollContainer() ? getScrollContainer()->targetOffset.x : 0.0;
    CScrollView::valueChanged(control);
    if (!control || control->getTag() != 0 || !header_ || !getScrollContainer())
        return;
    const double x = getScrollContainer()->targetOffset.x;
    if (x == before)
        return;
    CRect rect = header_->getViewSize();
    // Moves the left edge to the offset itself and not by the last step, so no error builds up:
    // from -30 to an offset of -50 the shift is -20.
    rect.offset(CPoint(x - rect.left, 0));
    header_->setViewSize(rect, true);
    header_->setMouseableArea(rect);
    header_->setDirty(true);
}

// In-place editing --------------------------------------------------------------------------------

void CDataBrowser::beginTextEditing(int32_t row, int32_t column, const char* startText)
{
    CRect rect = getCellBounds(row, column);
    // The origin of the browser in frame coordinates gives the shift that takes the cell's
    // rectangle into the frame, where the field is placed.
    CPoint origin(0, 0);
    localToFrame(origin);
    rect.offset(origin);
    if ((getStyle() & kDrawHeader) && rows_ > 0)
        rect.offset(CPoint(0, rowHeights_[0]));
    textEdit_->setViewSize(rect, true);
    // The source is called after the rectangle is set, so it can still adjust it together with
    // font and colours. The start text is set later and replaces one set there.
    if (source_)
        source_->dbCellSetupTextEdit(row, column, textEdit_, this);
    // The cell is kept with the control as two 4-byte attributes, from which endEditing learns
    // where the text belongs.
    textEdit_->setAttribute(kRowAttribute, 4, &row);
    textEdit_->setAttribute(kColumnAttribute, 4, &column);
    textEdit_->setText(startText);

    // The old field reports its focus loss as it goes; it finds no edit to end by then.
    if (IOSTextEdit* old = platformEdit_) {
        platformEdit_ = nullptr;
        delete old;
    }
    CFrame* frame = getFrame();
    if (!frame)
        return;
    // The focus moves while there is no field yet, so a looseFocus call that this brings has
    // nothing to delete.
    frame->setFocusView(this);
    editing_ = true;
    platformEdit_ = frame->createTextEdit(this);
    // Without a native field on this platform nothing is being edited.
    editing_ = platformEdit_ != nullptr;
}

void CDataBrowser::endEditing(int32_t reason)
{
    editing_ = false;
    IOSTextEdit* edit = platformEdit_;
    if (!edit)
        return;
    // Forgotten first: the field's own focus loss while it goes comes back here, and the source
    // may open the next cell's edit from dbCellTextChanged.
    platformEdit_ = nullptr;
    // Commit and loss of focus deliver the text, and other reasons discard it. The source hears of
    // it only if it differs from the text the edit began with.
    if (reason & (kCommit | kLostFocus)) {
        const std::string typed = edit->getText();
        if (typed != textEdit_->getText()) {
            int32_t row = -1, column = -1, size = 0;
            // A cell attribute that cannot be read, or has another size, is passed to the source
            // as -1.
            if (!textEdit_->getAttribute(kRowAttribute, 4, &row, size) || size != 4)
                row = -1;
            if (!textEdit_->getAttribute(kColumnAttribute, 4, &column, size) || size != 4)
                column = -1;
            if (source_)
                source_->dbCellTextChanged(row, column, typed.c_str(), this);
        }
    }
    // Deletes the field this call started with, through the local pointer; platformEdit_ may
    // already be the next cell's field.
    delete edit;
}

// When the view loses the focus the typed text is dropped, whereas reason kLostFocus in endEditing
// delivers it.
void CDataBrowser::looseFocus()
{
    if (editing_ || platformEdit_)
        endEditing(kCancel);
}

CColor CDataBrowser::getEditBackColor() const { return textEdit_->getBackColor(); }

// The colour is handed out opaque, with its alpha folded into the channels; a fully transparent
// colour becomes black.
CColor CDataBrowser::getEditFontColor() const
{
    CColor opaque;
    CColor::flattenAlpha(opaque, textEdit_->getFontColor());
    return opaque;
}

double CDataBrowser::getEditFontSize() const { return double(textEdit_->editFontSize()); }

int32_t CDataBrowser::getEditAlignment() const { return textEdit_->getHoriAlign(); }

const char* CDataBrowser::getEditText() const { return textEdit_->getText(); }

// The control stands outside the view tree, its rectangle already in frame coordinates.
CRect CDataBrowser::getEditRect() const { return textEdit_->getViewSize(); }

CRect CDataBrowser::getEditVisibleRect() const { return textEdit_->getViewSize(); }

bool CDataBrowser::isPasswordEdit() const { return textEdit_->isPassword(); }

bool CDataBrowser::forwardKeyDown(CKeyCode& key)
{
    CFrame* frame = getFrame();
    // Only a result of exactly 1 from the frame counts as a handled key.
    return frame && frame->onKeyDown(key) == 1;
}

void CDataBrowser::toWindowRect(CRect& rect)
{
    CFrame* frame = getFrame();
    if (!frame || !frame->getEditor())
        return;
    // The result is written into rect, so the input is copied first. Without a frame or an editor
    // rect stays as it was.
    CRect in = rect;
    frame->toPlatformRect(rect, in);
}

}  // namespace Merra
