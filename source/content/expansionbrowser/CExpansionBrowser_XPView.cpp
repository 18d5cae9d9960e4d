/*
 * Shows the manager's expansions as a list, a one-row carousel or a grid, opens a clicked one on
 * the page and offers a context menu for managing them. The view is its own data source:
 * updateExpansionList() copies ids, names and icons into tiles, columnsFor() and rowsFor() shape
 * the cells, and the base calls the db methods to draw and to pass on the mouse. A change of mode
 * or tiles must therefore be followed by recalculateLayout(). Mouse calls start timers; painting
 * reads them, asks for the next paint and hides the view once a click has played out.
 */
#include "source/content/expansionbrowser/CExpansionBrowser_XPView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "CORE/CFastFile.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "CORE/Shell.h"
#include "Controls/Merra_CFileSelector.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/content/expansionbrowser/CPublishDLG.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/ViewMessageBox.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"

namespace Merra {

namespace {

constexpr double kListRowHeight = 72;
constexpr double kArrowWidth = 25;
constexpr double kArrowHeight = 50;
constexpr float kNameSizeList = 43.52f;
constexpr int32_t kNameEditFontSize = 20;
constexpr const char* kVerifyTitle = "Verify Expansion";
// Name under which the folder of the last saved report is kept, so the next file selector can
// start there.
constexpr const char* kVerifyPathName = "verify_last_path";

// Mode 0 is the list, 1 the carousel, 2 to 8 a grid with that many columns. Values outside are
// pulled to the nearest end, so -3 counts as the list and 12 as 8 columns.
int32_t clampedMode(int32_t mode) { return std::clamp(mode, 0, 8); }

// Runs from 0 to 1 with nearly all the movement at the start: t = 0.05 already gives 1.05 / 2 =
// 0.525, t = 0.5 gives 10.5 / 11, about 0.95, and t = 1 gives 21 / 21.
float easeTileZoom(float t) { return 21 * t / (20 * t + 1); }

CColor withAlpha(CColor colour, uint8_t alpha)
{
    colour.alpha = alpha;
    return colour;
}

// Clamped before the cast because converting a float outside 0 to 255 to uint8_t is undefined.
// With base 220 and fade 0.5 the result is 110.
uint8_t scaledAlpha(float base, float fade) { return uint8_t(std::clamp(std::trunc(base * fade), 0.0f, 255.0f)); }

void drawArrow(CDrawContext* context, const CRect& r, bool left)
{
    const double x0 = left ? r.right : r.left;
    const double x1 = left ? r.left : r.right;
    // An open chevron: both ends lie on x0 and the tip on x1 at half height, so a left arrow has
    // its tip on the rectangle's left edge.
    const CPoint points[3] = {CPoint(x0, r.top), CPoint(x1, (r.top + r.bottom) / 2), CPoint(x0, r.bottom)};
    // Black at width 6 goes first and white at width 4 on top, which leaves a dark rim of 1 on
    // each side and keeps the arrow readable over light and dark icons. The other order would hide
    // the white line.
    for (const auto& [width, colour] : {std::pair<double, CColor>{6, CColor(0, 0, 0, 255)},
                                        std::pair<double, CColor>{4, CColor(255, 255, 255, 255)}}) {
        context->setLineWidth(width);
        context->setFrameColor(colour);
        context->drawPolyline(points, 3);
    }
}

// The right and bottom edges are outside, so two rectangles that touch never both claim a point.
bool contains(const CRect& r, const CPoint& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

CExpansionBrowser_XPView::CExpansionBrowser_XPView(const CRect& size, CFrame* frame, CExpansionBrowser* page_)
    : CDataBrowser(size, frame, nullptr, kStyle, getSkinFile()->getInt("browser.content.display.scollbar_width")),
      page(page_)
{
    // Read before the tiles are built and the layout is made, since the number of rows and columns
    // and the cell sizes depend on it. Without a page the view stays a list.
    viewMode = page ? page->viewMode : 0;
    updateExpansionList();
    // The base was given no data source in the initialiser list; it gets this object here, when
    // the mode and the tiles it will ask about exist.
    setDataBrowser(this);
    fade = 1.0f;
    fadeTimer.duration = kFadeMs;
    // Started and finished at once, so the timer counts as done and the first paint shows the
    // tiles at full strength. resetAndShow() is where a real fade-in begins.
    fadeTimer.start();
    fadeTimer.finish();
    contextMenu = new CCustomOptionMenu(CRect(), frame, nullptr, nullptr, 0);
    for (CScrollViewScrollbar* bar : {getVerticalScrollbar(), getHorizontalScrollbar()})
        if (bar && page)
            bar->setDrawer(page);
    mouseOverColour = getSkinFile()->getColor("browser.content.display.presets.row_color_mouseover");
    // The carousel is moved with its arrows, so it shows no horizontal scroll bar.
    // updateViewMode() applies the same rule when the mode changes.
    if (CScrollViewScrollbar* bar = getHorizontalScrollbar())
        bar->setVisible(clampedMode(viewMode) != 1);
    recalculateLayout(true);
    setHandler(Notify::EditorWillBeClosed, [this](CBaseObject*, const char*) {
        // The menu is held by this view and not added to the frame's views, so its frame pointer
        // has to be cleared here before the frame goes.
        contextMenu->setFrame(nullptr);
        // The frame is telling its views: the entry stays a child until the frame goes.
        if (nameEdit) {
            nameEdit->setCommitCallback(nullptr);
            nameEdit->cancelCallback = nullptr;
        }
        return CMessageResult(0);
    });
}

CExpansionBrowser_XPView::~CExpansionBrowser_XPView()
{
    // The entry field and the menu both hold callbacks that capture this view. They are cut off
    // before the references are released, so a field or menu still held elsewhere cannot call into
    // a destroyed view.
    closeNameEdit();
    contextMenu->closePopup();
    contextMenu->setSelectCallback(nullptr);
    contextMenu->forget();
}

// ---- Tiles and grid -------------------------------------------------------------------------

void CExpansionBrowser_XPView::updateExpansionList()
{
    // Held for the whole rebuild, because tiles is emptied and refilled here while the draw and
    // mouse methods index into it.
    CFrameLock lock(this);
    std::vector<CExpansion*> expansions;
    CExpansionManager::getInstance().getExpansionList(expansions);
    tiles.clear();
    for (CExpansion* expansion : expansions) {
        expansion_item_t& tile = tiles.emplace_back();
        tile.hoverTimer.duration = kHoverMs;
        tile.clickTimer.duration = kClickMs;
        // A tile keeps the id and not the pointer. Clicks and menu actions look the expansion up
        // again by this id, so one removed in the meantime is found as null.
        tile.id = uint64_t(expansion->getId());
        tile.icon = expansion->loadIcon();
        tile.name = expansion->infoName;
    }
    // Both timers are put into the finished state, so new tiles stand still at zoom 0 until the
    // mouse starts one of them.
    for (expansion_item_t& tile : tiles) {
        for (CAnimationTimer* timer : {&tile.hoverTimer, &tile.clickTimer}) {
            timer->start();
            timer->finish();
        }
        tile.zoom = 0;
    }
    // The old index may lie past the end of a shorter list.
    if (hoveredTile >= int32_t(tiles.size()))
        hoveredTile = -1;
}

// The carousel puts all tiles in one row, so its column count is the tile count. A grid never gets
// more columns than tiles: 2 tiles in mode 4 give 2 columns, 5 tiles in mode 3 give 3. With no
// tiles the carousel gives 0 columns, the other modes 1.
int32_t CExpansionBrowser_XPView::columnsFor(int32_t count, int32_t mode)
{
    const int32_t m = clampedMode(mode);
    const int32_t columns = m == 0 ? 1 : m == 1 ? count : m;
    return std::min(columns, std::max(count, 1));
}

int32_t CExpansionBrowser_XPView::rowsFor(int32_t count, int32_t mode)
{
    // Leaves before the division, as an empty carousel has 0 columns.
    if (count <= 0)
        return 0;
    const int32_t columns = columnsFor(count, mode);
    // Rounds up so that a partly filled last row counts: 5 tiles in 3 columns give (5 + 2) / 3 = 2
    // rows.
    return (count + columns - 1) / columns;
}

// Tiles fill the grid row by row. With 5 tiles in 3 columns, row 1 column 1 is tile 4, while row 1
// column 2 would be 5 and gives -1, the answer for an empty cell that callers must check before
// indexing.
int32_t CExpansionBrowser_XPView::tileAt(int32_t row, int32_t column) const
{
    const int32_t n = int32_t(tiles.size());
    if (row < 0 || column < 0)
        return -1;
    const int32_t index = row * columnsFor(n, viewMode) + column;
    return index < n ? index : -1;
}

int32_t CExpansionBrowser_XPView::dbGetNumRows(CDataBrowser*) { return rowsFor(int32_t(tiles.size()), viewMode); }

int32_t CExpansionBrowser_XPView::dbGetNumColumns(CDataBrowser*) { return columnsFor(int32_t(tiles.size()), viewMode); }

// Sizes follow the mode as set; a mode below 0 (never set by the page) is laid out as the list,
// since its formula would give negative sizes.
double CExpansionBrowser_XPView::dbGetCurrentColumnWidth(int32_t, CDataBrowser*)
{
    const double w = getViewSize().getWidth() - 12;
    // Divides by the mode and not by the actual column count, so a few tiles keep the size they
    // have in a full grid. A view 912 wide gives 900 / 3 = 300 in mode 3, even with a single tile.
    return viewMode <= 1 ? w : w / viewMode;
}

double CExpansionBrowser_XPView::dbGetDefaultRowHeight(CDataBrowser*)
{
    // In modes above 0 the height is divided by the same number as the width, so mode 3 fits three
    // rows into the view and the carousel's one row fills it.
    return viewMode <= 0 ? kListRowHeight : (getViewSize().getHeight() - 16) / viewMode;
}

void CExpansionBrowser_XPView::updateViewMode()
{
    const int32_t old = viewMode;
    viewMode = page ? page->viewMode : 0;
    if (CScrollViewScrollbar* bar = getHorizontalScrollbar())
        bar->setVisible(clampedMode(viewMode) != 1);
    if (viewMode != old) {
        // An offset or page from the old layout would point at other tiles in the new one. When
        // the mode is unchanged the scroll position stays, and the call serves as a plain refresh
        // of the list.
        setScrollOffset(CPoint(0, 0));
        makeRectVisible(CRect(0, 0, 100, 100));
        currentPage = 0;
    }
    updateExpansionList();
    recalculateLayout(true);
    setDirty(true);
}

// Opens an expansion by id and hides this view at once, without the click animation that
// dbOnMouseDown() starts. An id that is still unknown after the rebuild leaves the view as it is.
void CExpansionBrowser_XPView::selectExpansion(uint64_t id)
{
    const auto listed = [this, id] {
        return std::any_of(tiles.begin(), tiles.end(), [id](const expansion_item_t& t) { return t.id == id; });
    };
    // A search result may point into an expansion listed since the last rebuild.
    if (!listed()) {
        updateExpansionList();
        recalculateLayout(true);
    }
    if (!listed() || !page)
        return;
    CExpansion* expansion = CExpansionManager::getInstance().findExpansionById(int64_t(id));
    if (!expansion)
        return;
    selectedExpansionId = id;
    page->showExpansion(expansion);
    setVisible(false);
}

void CExpansionBrowser_XPView::resetAndShow()
{
    // The last click leaves fade near 0, and nothing else brings it back up while the fade timer
    // is idle.
    fade = 1.0f;
    for (expansion_item_t& tile : tiles) {
        tile.hovered = false;
        // A click still marked as running would make animate() hide the view again.
        tile.clicked = false;
        tile.hoverTimer.finish();
        // In the list, animate() takes this back to 0 when the fade-in has ended. In the other
        // modes it stays until a hover changes it.
        tile.zoom = 1.0f;
    }
    fadeTimer.duration = kFadeMs;
    fadeTimer.start();
    setVisible(true);
    setDirty(true);
}

CMessageResult CExpansionBrowser_XPView::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::ExpansionsChanged) {
        updateExpansionList();
        recalculateLayout(false);
        setDirty(true);
    }
    return CDataBrowser::notify(sender, message);
}

// ---- Drawing --------------------------------------------------------------------------------

bool CExpansionBrowser_XPView::animate(expansion_item_t& item)
{
    bool moving = false;
    // A finished timer is not asked again: asking would measure from its start once more.
    if (!item.hoverTimer.isFinished()) {
        const float t = item.hoverTimer.getProgress();
        // Asked again because the timer can finish between the two checks; the zoom then takes its
        // exact end value instead of the last step before it.
        if (!item.hoverTimer.isFinished()) {
            item.zoom = item.hovered ? easeTileZoom(t) : 1 - easeTileZoom(t);
            moving = true;
        } else {
            item.zoom = item.hovered ? 1.0f : 0.0f;
        }
    }
    if (item.clicked) {
        const float t = item.clickTimer.isFinished() ? 1.0f : item.clickTimer.getProgress();
        if (!item.clickTimer.isFinished()) {
            // Grows from 1 at t = 0 over 15 / 2 + 1 = 8.5 at t = 0.5 to 30 / 3 + 1 = 11 at the
            // end, so the clicked icon seems to fly at the user. fade belongs to the whole view,
            // so the other tiles fade out with it.
            item.zoom = 10 * 3 * t / (2 * t + 1) + 1;
            fade = 1 - t;
            moving = true;
        } else {
            item.clicked = false;
            // The view hides itself here, from within painting, once the clicked tile has been
            // drawn to the end of its animation.
            setVisible(false);
        }
    }
    if (!fadeTimer.isFinished()) {
        fade = fadeTimer.getProgress();
        if (fadeTimer.isFinished())
            fade = 1.0f;
        // Also set on the paint in which the fade ends: tiles drawn earlier in that paint may have
        // used a lower value, and one more paint brings them to full strength.
        moving = true;
    }
    if (clampedMode(viewMode) == 0 && !item.hovered && !moving && item.hoverTimer.isFinished())
        item.zoom = 0;
    return moving;
}

void CExpansionBrowser_XPView::dbDrawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t column,
                                          int32_t, CDataBrowser* browser)
{
    const int32_t index = tileAt(row, column);
    // The last grid row can have cells without a tile.
    if (index < 0)
        return;
    const CRect clip = context->getClipRect(rect);
    // Cells outside the clip are not animated either; their timers are read when they are next
    // drawn.
    if (rect.right < clip.left || rect.left > clip.right || rect.bottom < clip.top || rect.top > clip.bottom)
        return;
    expansion_item_t& item = tiles[size_t(index)];
    // Redrawn while something moves; an idle list asks for no paints.
    if (animate(item))
        browser->setDirty(true);
    if (clampedMode(viewMode) == 0)
        drawListCell(context, rect, item);
    else
        drawTileCell(context, rect, item);
}

void CExpansionBrowser_XPView::drawName(CDrawContext* context, const CRect& rect, const std::string& name, double size)
{
    // The shadow is a blurred copy 2 lower, drawn first. The blur has to go back to 0 before the
    // second pass or the name itself would be blurred.
    CRect shadow = rect;
    shadow.offset(CPoint(0, 2));
    context->setFont(&kFontOswald, size, 1);
    context->setFontBlur(2);
    context->setFontColor(CColor(0, 0, 0, scaledAlpha(200, fade)));
    context->drawString(name.c_str(), shadow, true, kCenterText);
    context->setFontBlur(0);
    context->setFontColor(CColor(255, 255, 255, scaledAlpha(220, fade)));
    context->drawString(name.c_str(), rect, true, kCenterText);
}

void CExpansionBrowser_XPView::drawListCell(CDrawContext* context, const CRect& rect, expansion_item_t& item)
{
    const double w = rect.getWidth();
    const double h = rect.getHeight();
    // Scale of the icon's growth. A row 72 high gives s = 144 / 218, about 0.66, so at zoom 1 d is
    // about -9.9 and the icon grows by that much on each side.
    const double s = 2 * std::min(std::trunc(h), std::trunc(w)) / 218;
    const double d = -15 * item.zoom * s;
    if (item.hovered) {
        context->fillRectLinearGradient(rect, withAlpha(mouseOverColour, 60), withAlpha(mouseOverColour, 20), 0);
        context->drawRoundRect(rect, 4, kDrawFilled);
    }
    if (item.icon) {
        const CRect target(rect.left + 10 + d, rect.top + d, rect.left + h + 10 - d, rect.bottom - d);
        item.icon->drawStretched(context, CRect(0, 0, item.icon->getWidth(), item.icon->getHeight()), target,
                                 scaledAlpha(255, fade));
    }
    // The name starts right of the icon, at 72 + 30 = 102 in a normal row, and slides 5 further
    // when hovered. The min and max keep the left edge from passing the right one when the cell is
    // narrower than that.
    const double textLeft = std::min(rect.left + h + 30, rect.right) + 5 * item.zoom;
    const double textRight = std::max(rect.right, rect.left + h + 30) + 5 * item.zoom;
    drawName(context, CRect(textLeft, rect.top, textRight, rect.bottom), item.name, kNameSizeList);
}

void CExpansionBrowser_XPView::drawTileCell(CDrawContext* context, const CRect& rect, expansion_item_t& item)
{
    // Half the side of the largest centred square that fits the cell. With r = 109, s is 1: the
    // icon grows by 15 on each side at zoom 1, and the name gets a strip of 50 at the bottom in
    // size 40. Only the icon follows the zoom.
    const double r = std::trunc(std::min(std::trunc(rect.getHeight()), std::trunc(rect.getWidth())) * 0.5);
    const double cx = rect.left + rect.getWidth() / 2;
    const double cy = rect.top + rect.getHeight() / 2;
    const double s = 2 * r / 218;
    const double d = -15 * item.zoom * s;
    const CRect square(cx - r, cy - r, cx + r, cy + r);
    if (item.icon) {
        const CRect target(square.left + d, square.top + d, square.right - d, square.bottom - d);
        item.icon->drawStretched(context, CRect(0, 0, item.icon->getWidth(), item.icon->getHeight()), target,
                                 scaledAlpha(255, fade));
    }
    drawName(context, CRect(square.left, cy + r - 50 * s, square.right, cy + r), item.name, 40 * s);
}

void CExpansionBrowser_XPView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CDataBrowser::drawRect(context, updateRect);
    // The base has popped its offset: the arrows are placed in the parent's coordinates.
    const CRect view = getViewSize();
    const float middle = float(view.top + view.bottom) / 2.0f;
    // The rectangles and the two shown flags are kept for onMouseDown(), which tests clicks
    // against what was last painted. Both arrows stand 20 in from their edge: the right one runs
    // from right - 45 to right - 20.
    leftArrowRect = CRect(view.left + 20, middle - 25, view.left + 20 + kArrowWidth, middle - 25 + kArrowHeight);
    rightArrowRect = CRect(view.right - 45, middle - 25, view.right - 45 + kArrowWidth, middle - 25 + kArrowHeight);
    const int32_t columns = columnsFor(int32_t(tiles.size()), viewMode);
    const bool carousel = clampedMode(viewMode) == 1;
    leftArrowShown = carousel && currentPage > 0;
    // In the carousel each column is a page, so 4 tiles show the right arrow on pages 0 to 2. With
    // no tiles the limit is -1 and no arrow shows.
    rightArrowShown = carousel && currentPage < columns - 1;
    if (!leftArrowShown && !rightArrowShown)
        return;
    const CRect oldClip = context->getClipRect(view);
    CRect clip = view;
    // The arrows must not paint outside the area being updated; the caller's clip is put back
    // afterwards.
    clip.bound(updateRect);
    context->setClipRect(clip);
    if (leftArrowShown)
        drawArrow(context, leftArrowRect, true);
    if (rightArrowShown)
        drawArrow(context, rightArrowRect, false);
    context->setClipRect(oldClip);
}

// ---- Mouse ----------------------------------------------------------------------------------

CMouseEventResult CExpansionBrowser_XPView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // The arrows lie over the tiles, so they are tested before the base sees the click. Otherwise
    // the tile below would open.
    if (clampedMode(viewMode) == 1) {
        const int32_t columns = columnsFor(int32_t(tiles.size()), viewMode);
        const bool onLeft = leftArrowShown && contains(leftArrowRect, where);
        const bool onRight = rightArrowShown && contains(rightArrowRect, where);
        if (onLeft || onRight) {
            currentPage = std::clamp(currentPage + (onLeft ? -1 : 1), 0, std::max(0, columns - 1));
            makeRectVisible(getCellBounds(0, currentPage));
            setDirty(true);
            return kMouseEventHandled;
        }
    }
    const CMouseEventResult result = CDataBrowser::onMouseDown(where, buttons);
    // Handles a right click that the base left alone. The menu is placed in the frame's
    // coordinates, so the frame's own mouse position is preferred to the point passed in.
    if (result == kMouseEventNotHandled && (buttons & kRButton)) {
        CPoint at = where;
        if (CFrame* frame = getFrame())
            at = frame->getCurrentMouseLocation();
        handleContext(at, nullptr);
    }
    return result;
}

CMouseEventResult CExpansionBrowser_XPView::dbOnMouseDownOutside(const CPoint&, const CButtonState& buttons,
                                                                CDataBrowser*)
{
    if (buttons & kRButton)
        handleContext(getFrame() ? getFrame()->getCurrentMouseLocation() : CPoint(), nullptr);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CExpansionBrowser_XPView::dbOnMouseDown(const CPoint& where, const CButtonState& buttons,
                                                         int32_t row, int32_t column, CDataBrowser* browser)
{
    const int32_t index = tileAt(row, column);
    if ((buttons & kLButton) && index >= 0) {
        expansion_item_t& tile = tiles[size_t(index)];
        if (page) {
            if (CExpansion* expansion = CExpansionManager::getInstance().findExpansionById(int64_t(tile.id))) {
                selectedExpansionId = tile.id;
                page->showExpansion(expansion);
            }
        }
        // The view stays visible here so that animate() can play the click and hide it at the end.
        tile.clickTimer.start();
        tile.clicked = true;
        setDirty(true);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (buttons & kRButton) {
        CExpansion* expansion =
            index >= 0 ? CExpansionManager::getInstance().findExpansionById(int64_t(tiles[size_t(index)].id)) : nullptr;
        handleContext(getFrame() ? getFrame()->getCurrentMouseLocation() : where, expansion);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // Reached by a left click on an empty cell or by another button. It counts as handled but
    // opens no menu, since the right button was dealt with above.
    return dbOnMouseDownOutside(where, buttons, browser);
}

CMouseEventResult CExpansionBrowser_XPView::dbOnMouseMoved(const CPoint&, const CButtonState&, int32_t row,
                                                          int32_t column, CDataBrowser* browser)
{
    const int32_t index = tileAt(row, column);
    // Moves within one tile must not restart its timer, or the zoom would begin again with each
    // move.
    if (index == hoveredTile)
        return kMouseEventNotHandled;
    // The tile left behind runs its timer back to zoom 0. The bounds are checked because the tiles
    // may have been rebuilt since the index was stored.
    if (hoveredTile >= 0 && size_t(hoveredTile) < tiles.size()) {
        tiles[size_t(hoveredTile)].hoverTimer.start();
        tiles[size_t(hoveredTile)].hovered = false;
    }
    if (index >= 0) {
        tiles[size_t(index)].hoverTimer.start();
        tiles[size_t(index)].hovered = true;
    }
    hoveredTile = index;
    browser->setDirty(true);
    return kMouseEventNotHandled;
}

CMouseEventResult CExpansionBrowser_XPView::dbOnMouseExited(const CPoint&, const CButtonState&, CDataBrowser* browser)
{
    for (expansion_item_t& tile : tiles)
        if (tile.hovered) {
            tile.hovered = false;
            tile.hoverTimer.start();
        }
    hoveredTile = -1;
    browser->setDirty(true);
    return kMouseEventHandled;
}

// ---- Context menu and its actions -----------------------------------------------------------

CExpansion* CExpansionBrowser_XPView::contextExpansion() const
{
    // The flag, not an id of 0, says whether the menu was opened on an expansion. The lookup is
    // made anew on each call and gives null if the expansion has gone.
    return hasContextExpansion ? CExpansionManager::getInstance().findExpansionById(contextExpansionId) : nullptr;
}

void CExpansionBrowser_XPView::handleContext(const CPoint& where, CExpansion* expansion)
{
    CFrame* frame = getFrame();
    contextMenu->setViewSize(CRect(where.x, where.y, where.x, where.y), true);
    contextMenu->setFrame(frame);
    contextMenu->removeAllEntries();
    hasContextExpansion = expansion != nullptr;
    contextExpansionId = expansion ? expansion->getId() : 0;
    // Entries that act on an expansion work for the folder kind alone; on empty space or another
    // kind just the create entry is enabled. The actions check that the expansion exists but not
    // its kind, so this is the one place that keeps that rule.
    const int32_t flags = expansion && expansion->kind == CExpansion::kFolder ? 0 : CMenuItem::kDisabled;
    contextMenu->addEntry("Create new Customer Expansion")->setTag(kCreate);
    contextMenu->addSeparator();
    contextMenu->addEntry("Rename Expansion", -1, flags)->setTag(kRename);
    contextMenu->addEntry("Publish Expansion", -1, flags)->setTag(kPublish);
    contextMenu->addEntry("Verify Expansion", -1, flags)->setTag(kVerify);
    contextMenu->addSeparator();
    contextMenu->addEntry("Browser Folder with Explorer", -1, flags)->setTag(kExplorer);
    contextMenu->addSeparator();
    contextMenu->addEntry("Delete Expansion", -1, flags)->setTag(kDelete);
    // The action is chosen by tag, so entries can be reordered or renamed without touching the
    // switch.
    contextMenu->setSelectCallback([this](CMenuItem* item) {
        if (!item)
            return;
        switch (item->getTag()) {
        case kCreate: createCustomerExpansion(); break;
        case kPublish: publishExpansion(); break;
        case kRename: renameExpansion(); break;
        case kDelete: removeExpansion(); break;
        case kVerify: verifyExpansion(); break;
        case kExplorer: browseExpansionFolder(); break;
        default: break;
        }
    });
    contextMenu->popup();
}

void CExpansionBrowser_XPView::openNameEdit(const std::string& text, std::function<void(const std::string&)> confirmed)
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    // Ends an entry still open for an earlier action, and with it that action's callback, so a
    // rename and a create can never share one field.
    closeNameEdit();
    // A strip along the bottom of this view. The field becomes a child of the frame, so the corner
    // is converted from local to frame coordinates.
    CRect rect(0, getViewSize().getHeight() - kNameEditHeight, getViewSize().getWidth(), getViewSize().getHeight());
    CPoint topLeft(rect.left, rect.top);
    localToFrame(topLeft);
    rect.moveTo(topLeft);
    if (!nameEdit) {
        nameEdit = new Merra_TextEdit(rect, 0, "");
        nameEdit->setFont(&standardFont, kNameEditFontSize);
        nameEdit->setEditFontSize(kNameEditFontSize);
    }
    if (!nameEdit->getParentView()) {
        // Two references are held from here on, the frame's and this view's own. closeNameEdit()
        // gives up the first through removeView() and the second through forget().
        nameEdit->remember();
        frame->addView(nameEdit);
    }
    nameEdit->setViewSize(rect);
    nameEdit->setMouseableArea(rect);
    nameEdit->setText(text.c_str());
    nameEdit->setVisible(true);
    nameEdit->setMouseEnabled(true);
    // The field ends inside its own call: it is only hidden there and kept for the next entry.
    nameEdit->setCommitCallback([this, confirmed](const char* typed, Merra_TextEdit* edit) {
        // Copied before the field is touched, as the pointer may refer to the field's own text. A
        // null text reaches the action as an empty name.
        const std::string entered = typed ? typed : "";
        edit->setVisible(false);
        edit->setMouseEnabled(false);
        confirmed(entered);
    });
    nameEdit->cancelCallback = [](Merra_TextEdit* edit) {
        edit->setVisible(false);
        edit->setMouseEnabled(false);
    };
    frame->setFocusView(nameEdit);
    nameEdit->takeFocus();
}

void CExpansionBrowser_XPView::closeNameEdit()
{
    Merra_TextEdit* edit = nameEdit;
    if (!edit)
        return;
    // Cleared first, so a nested call during the removal finds nothing to close. The callbacks go
    // next, so losing the focus while being removed cannot commit a half-typed name.
    nameEdit = nullptr;
    edit->setCommitCallback(nullptr);
    edit->cancelCallback = nullptr;
    if (auto* parent = static_cast<CViewContainer*>(edit->getParentView()))
        parent->removeView(edit, true);
    edit->forget();
}

void CExpansionBrowser_XPView::createCustomerExpansion()
{
    std::string proposed;
    CExpansionManager::getInstance().makeCustomExpansionName(proposed);
    openNameEdit(proposed, [this](const std::string& name) {
        // The manager cleans the name into a folder inside the expansions folder.
        CExpansionManager::getInstance().createCustomerExpansion(name.c_str());
        // Spans both the rebuild and the new layout, so no paint falls between them with new tiles
        // in old cells. updateExpansionList() takes its own lock inside this one.
        CFrameLock lock(this);
        updateExpansionList();
        recalculateLayout(false);
        setDirty(true);
    });
}

void CExpansionBrowser_XPView::renameExpansion()
{
    CExpansion* expansion = contextExpansion();
    if (!expansion)
        return;
    // The name is confirmed much later, when the expansion may be gone, so the callback keeps the
    // id and looks it up again. The tile shows its copied name until updateExpansionList() next
    // runs.
    const int64_t id = expansion->getId();
    openNameEdit(Core::get_file_title_str(expansion->infoName), [id](const std::string& name) {
        CExpansionManager& manager = CExpansionManager::getInstance();
        if (CExpansion* target = manager.findExpansionById(id))
            manager.renameExpansion(target, name.c_str());
    });
}

void CExpansionBrowser_XPView::removeExpansion()
{
    CExpansion* expansion = contextExpansion();
    if (!expansion)
        return;
    const int64_t id = expansion->getId();
    showMessageBox(
        this, "CANCEL|OK",
        [this, id](int32_t button) {
            // Buttons count from 0 in the order of the caption string, so 1 is OK here and Save in
            // verifyExpansion().
            if (button != 1)
                return;
            CExpansionManager& manager = CExpansionManager::getInstance();
            if (CExpansion* target = manager.findExpansionById(id))
                manager.removeExpansion(target);
            // The removed id must not stay behind as the target of a menu action.
            hasContextExpansion = false;
            contextExpansionId = 0;
            updateExpansionList();
            recalculateLayout(false);
            setDirty(true);
        },
        0, nullptr, "Warning!", "This will remove the Expansion called %s", expansion->infoName);
}

void CExpansionBrowser_XPView::browseExpansionFolder()
{
    if (CExpansion* expansion = contextExpansion()) {
        const std::string folder = expansion->rootPath;
        Core::run_process(folder.c_str());
    }
}

void CExpansionBrowser_XPView::verifyExpansion()
{
    CExpansion* expansion = contextExpansion();
    if (!expansion)
        return;
    std::vector<std::string> lines;
    expansion->writeUnusedContentReport(lines);
    // An empty report means that nothing was found, so there is nothing to save and no Save
    // button.
    if (lines.empty()) {
        showMessageBoxWithHandler(this, "OK", nullptr, 0, nullptr, kVerifyTitle, "%s",
                                  "Verification done. No Problems found.");
        return;
    }
    const std::string name = expansion->infoName;
    showMessageBox(
        this, "OK|Save",
        [this, name, lines](int32_t button) {
            if (button == 1)
                writeVerifyReport(name, lines);
        },
        0, nullptr, kVerifyTitle, "%s", "Verification done. Click 'Save' to store a report file");
}

void CExpansionBrowser_XPView::writeVerifyReport(const std::string& name, const std::vector<std::string>& lines)
{
    char desktop[2048] = {};
    Core::get_special_folder(desktop, Core::kFolderDesktop, nullptr, sizeof(desktop));
    CFileSelector selector(getFrame());
    selector.addFileType(CFileSelector::file_type_t::fromExtension("Text File", "txt", nullptr));
    // The desktop is the starting folder until a report has been saved once.
    const std::string last = CQuorvel::readRegistryString(kVerifyPathName, desktop);
    selector.setInitialPath(Core::get_file_directory_str(last.c_str()).c_str(), true);
    selector.setDefaultFileName("Quorvel XP verify result.txt");
    if (!selector.run(0))
        return;
    std::vector<std::string> paths;
    selector.getSelectedPaths(paths);
    if (paths.empty())
        return;
    const std::string& path = paths.front();
    // Stored before the file is written, so the chosen folder is remembered even if writing fails.
    CQuorvel::writeRegistryString(kVerifyPathName, Core::get_file_directory_str(path.c_str()).c_str());

    std::string bytes = name + " - result from expansion verification\r\n";
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    Core::CFastFile file;
    bool written = file.open_path(path.c_str(), Core::CFastFile::kWrite);
    // A short write, as on a full disk, counts as a failure just like a file that did not open.
    if (written)
        written = file.write(bytes.data(), bytes.size()) == bytes.size();
    file.close();
    // A report that silently went nowhere would look saved.
    if (!written)
        showMessageBoxWithHandler(this, "OK", nullptr, 0, nullptr, kVerifyTitle,
                                  "The report file could not be written:\n%s", path.c_str());
}

void CExpansionBrowser_XPView::publishExpansion()
{
    CExpansion* expansion = contextExpansion();
    if (!expansion)
        return;
    CFileSelector selector(getFrame());
    selector.setTitle("Save Expansion To:");
    if (!selector.run(2))
        return;
    std::string target;
    if (!selector.getFirstSelectedPath(target))
        return;
    if (target.empty() || (target.back() != '/' && target.back() != '\\'))
        target += '/';
    // The expansion's name is free text and may hold characters that a file name cannot, so it is
    // converted before it becomes part of the path.
    target += Core::make_valid_file_name(expansion->infoName) + ".quorvelcontent";
    openPublishDialog(target, expansion, getFrame());
}

}  // namespace Merra
