/*
 * Lists the preset folders of one expansion as picture rows and drives the file list beside them.
 * The container builds both views, links them and forwards calls to the folder view. An expansion
 * arrives through setExpansion, which refills the rows, picks the first and passes that folder to
 * the file view; clicks, stepFolder and showFile move the selection and do the same. Rows are
 * matched by index, so refills clear the hover index and run under the frame lock. Drawing also
 * advances the hover animation, with each unfinished frame asking for another.
 */
#include "source/content/expansionbrowser/CExpansionBrowser_FolderView.h"

#include <algorithm>
#include <cmath>

#include "CORE/StringUtils.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/content/expansionbrowser/CExpansionBrowser_FileItemView.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CoreNotifications.h"

namespace Merra {

namespace {

// Vertical bar, placed at the left edge.
constexpr int32_t kFolderViewStyle = 20;
constexpr double kFolderColumnInset = 9;
constexpr int32_t kHoverMs = 800;
constexpr int32_t kClickMs = 200;

// Fast start and slow finish, with 0 and 1 mapped to themselves: t = 0.05 already gives 1.05 / 2 =
// 0.525, and t = 0.5 gives 10.5 / 11, about 0.95.
float easeFolderZoom(float t) { return 21 * t / (20 * t + 1); }

// Averages each channel, alpha included, as the middle stop of the selected row's gradient. The
// halves truncate, so 255 and 100 give 177.
CColor midColour(const CColor& a, const CColor& b)
{
    return CColor(uint8_t((a.red + b.red) / 2), uint8_t((a.green + b.green) / 2), uint8_t((a.blue + b.blue) / 2),
                  uint8_t((a.alpha + b.alpha) / 2));
}

}  // namespace

// Folder view ------------------------------------------------------------------------------------

CExpansionBrowser_FolderView::CExpansionBrowser_FolderView(const CRect& size, CFrame* frame,
                                                           CExpansionManager* manager_, CExpansionBrowser* page)
    : CDataBrowser(size, frame, nullptr, kFolderViewStyle,
                   getSkinFile()->getInt("browser.content.display.scollbar_width")),
      manager(manager_)
{
    CSkinFile* skin = getSkinFile();
    // A skin value below 30, or a missing one that reads as 0, still yields a usable row height.
    rowHeight = std::max(kMinRowHeight, skin->getInt("browser.content.display.folder.row_height"));
    const CSkinFile::font_item_t font = skin->getFont("browser.content.display.folder.row_font");
    // A font without a positive size leaves the default white colour and size 12 in place.
    if (font.size > 0) {
        rowFontColour = font.color;
        rowFontSize = font.size;
    }
    rowFontStyle = font.face;
    iconColour = skin->getColor("browser.content.display.folder.row.icon_color");
    selectedTopColour = skin->getColor("browser.content.display.folder.row.selected.color_top");
    selectedBottomColour = skin->getColor("browser.content.display.folder.row.selected.color_bottom");
    // The view supplies its own cells. It becomes its own data source after the row height is set,
    // because dbGetDefaultRowHeight hands that value out.
    setDataBrowser(this);
    // Either scrollbar may be null, so both are checked before the page becomes their drawer.
    for (CScrollViewScrollbar* bar : {getVerticalScrollbar(), getHorizontalScrollbar()})
        if (bar && page)
            bar->setDrawer(page);
}

int32_t CExpansionBrowser_FolderView::dbGetNumRows(CDataBrowser*) { return int32_t(rows.size()); }

double CExpansionBrowser_FolderView::dbGetCurrentColumnWidth(int32_t, CDataBrowser*)
{
    // The single column gives up 9 units of the view width, so a view 120 wide gets a column of
    // 111.
    return getViewSize().getWidth() - kFolderColumnInset;
}

// Rebuilds every row from the expansion. Pointers from selectedFolder and row indices held
// elsewhere do not survive this, so callers hold the frame lock and lay the view out again
// afterwards.
void CExpansionBrowser_FolderView::fillFolderList(CExpansion* expansion)
{
    rows.clear();
    // The old index would name a different folder, or none, after the refill.
    hoveredRow = -1;
    if (!expansion)
        return;
    std::vector<std::string> folders;
    expansion->getPresetFolderList(folders);
    for (const std::string& folder : folders) {
        CBitmap* icon = expansion->loadBitmap(folder.c_str(), iconColour);
        // Folders without a bitmap get no row, so a row index is not an index into the folder
        // list.
        if (!icon)
            continue;
        folder_item_t& row = rows.emplace_back();
        row.icon = icon;
        row.expansionId = uint64_t(expansion->getId());
        row.name = folder;
        row.hoverTimer.duration = kHoverMs;
        row.clickTimer.duration = kClickMs;
        // Started and finished at once, the timers are at rest: dbDrawCell then skips the
        // animation and a new row keeps zoom 0 until the mouse reaches it.
        for (CAnimationTimer* timer : {&row.hoverTimer, &row.clickTimer}) {
            timer->start();
            timer->finish();
        }
    }
    // Digits compare as numbers, so "Kit 2" comes before "Kit 10". Names that differ only in case
    // compare equal and keep the order in which the expansion listed them.
    std::stable_sort(rows.begin(), rows.end(), [](const folder_item_t& a, const folder_item_t& b) {
        return Core::compare_natural_nocase(a.name.c_str(), b.name.c_str()) < 0;
    });
}

// Returns null when nothing is selected or when the selected index lies past the rows, which can
// happen after a refill with fewer folders. The pointer goes into rows and is good until the next
// refill.
const CExpansionBrowser_FolderView::folder_item_t* CExpansionBrowser_FolderView::selectedFolder() const
{
    const int32_t row = getSelectedRow();
    return row >= 0 && size_t(row) < rows.size() ? &rows[size_t(row)] : nullptr;
}

// Refills the rows for the given expansion, with null standing for none. The selection and the
// file view are reset just when the id changes, so setting the same expansion again refreshes the
// folders without losing the user's place.
void CExpansionBrowser_FolderView::setExpansion(CExpansion* expansion)
{
    const uint64_t oldId = currentExpansionId;
    const uint64_t id = expansion ? uint64_t(expansion->getId()) : 0;
    {
        CFrameLock lock(this);
        currentExpansionId = id;
        // The id is resolved through the manager, and the rows come from the expansion found
        // there. Without a manager, or with id 0, the list becomes empty.
        fillFolderList(manager && id ? manager->findExpansionById(id) : nullptr);
        recalculateLayout(true);
        if (id != oldId) {
            setSelectedRow(0, false);
            selectedRow = getSelectedRow();
        }
    }
    // Follows the refill and the row selection, because selectedFolder reads both. Id 0 is passed
    // on as well, so the file view learns that no expansion is open.
    if (id != oldId && fileItemView) {
        fileItemView->setExpansion(id);
        // The expansion's first folder on disk need not be the first row: the list follows the row.
        if (const folder_item_t* folder = selectedFolder(); folder && folder->name != fileItemView->list->currentFolder)
            fileItemView->showFolder(id, folder->name, true);
    }
    setDirty(true);
}

CMessageResult CExpansionBrowser_FolderView::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetSaved || message == Notify::ExpansionsChanged) {
        CFrameLock lock(this);
        // The expansion is looked up again by its id, as no pointer to it is kept between calls.
        fillFolderList(manager && currentExpansionId ? manager->findExpansionById(currentExpansionId) : nullptr);
        recalculateLayout(true);
        setDirty(true);
    }
    return CDataBrowser::notify(sender, message);
}

// Finds the folder whose contents include the reference, selects its row and opens it in the file
// view before the file itself is selected there.
void CExpansionBrowser_FolderView::showFile(const char* reference)
{
    if (!reference)
        return;
    CExpansion* expansion = manager && currentExpansionId ? manager->findExpansionById(currentExpansionId) : nullptr;
    if (expansion) {
        for (size_t i = 0; i < rows.size(); ++i) {
            std::vector<std::string> names;
            expansion->getFolderContents(rows[i].name.c_str(), names);
            // File names are relative to their folder, so the full reference is rebuilt for
            // comparison: the presets folder, the row name and a slash go through
            // makeContentReference, then each name is appended. Case is ignored.
            const std::string prefix = expansion->makeContentReference(
                (std::string(expansion->presetsFolder) + "/" + rows[i].name + "/").c_str());
            const bool holds = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
                return Core::equals_nocase((prefix + name).c_str(), reference);
            });
            if (!holds)
                continue;
            setSelectedRow(int32_t(i), true);
            selectedRow = getSelectedRow();
            if (fileItemView)
                fileItemView->showFolder(currentExpansionId, rows[i].name, false);
        }
    }
    // Runs even when no row holds the reference, leaving the file view to look for it in the
    // folder it already shows.
    if (fileItemView)
        fileItemView->selectFile(reference);
    setDirty(true);
}

void CExpansionBrowser_FolderView::stepFolder(int32_t direction)
{
    const auto n = int32_t(rows.size());
    int32_t row = getSelectedRow() + direction;
    // Wraps at both ends: with four rows, stepping on from row 3 gives 4 and becomes 0, and
    // stepping back from row 0 gives -1 and becomes 3.
    if (row < 0)
        row = n - 1;
    else if (row >= n)
        row = 0;
    setSelectedRow(row, true);
    selectedRow = getSelectedRow();
    {
        CFrameLock lock(this);
        if (const folder_item_t* folder = selectedFolder(); folder && fileItemView)
            fileItemView->showFolder(currentExpansionId, folder->name, true);
    }
    // The new folder must be shown first, because the row count read here is that of its files.
    // Stepping back lands on the last file, so moving backwards carries on from the folder's end.
    if (fileItemView)
        fileItemView->setSelectedRow(direction >= 0 ? 0 : fileItemView->getNumRows() - 1, true);
    setDirty(true);
}

CMouseEventResult CExpansionBrowser_FolderView::dbOnMouseDownOutside(const CPoint&, const CButtonState&,
                                                                    CDataBrowser*)
{
    return kMouseEventHandled;
}

CMouseEventResult CExpansionBrowser_FolderView::dbOnMouseDown(const CPoint&, const CButtonState&, int32_t, int32_t,
                                                             CDataBrowser* browser)
{
    // The folder comes from the current selection and not from the row argument, so the browser
    // must have updated the selection before this call.
    if (fileItemView) {
        CFrameLock lock(this);
        if (const folder_item_t* folder = selectedFolder())
            fileItemView->showFolder(currentExpansionId, folder->name, true);
    }
    browser->setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CExpansionBrowser_FolderView::dbOnMouseMoved(const CPoint&, const CButtonState&, int32_t row,
                                                              int32_t, CDataBrowser* browser)
{
    // Without this early return every small movement within a row would restart its timer and hold
    // the zoom at its beginning.
    if (row == hoveredRow)
        return kMouseEventHandled;
    // The row being left starts its timer too: with hovered off, the same easing runs backwards
    // and shrinks the picture.
    if (hoveredRow >= 0 && size_t(hoveredRow) < rows.size()) {
        rows[size_t(hoveredRow)].hoverTimer.start();
        rows[size_t(hoveredRow)].hovered = false;
    }
    if (row >= 0 && size_t(row) < rows.size()) {
        rows[size_t(row)].hoverTimer.start();
        rows[size_t(row)].hovered = true;
    }
    hoveredRow = row;
    browser->setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CExpansionBrowser_FolderView::dbOnMouseExited(const CPoint&, const CButtonState&,
                                                               CDataBrowser* browser)
{
    // Goes through the flags of all rows instead of trusting hoveredRow. Rows that were not
    // hovered keep their timers, so they do not animate.
    for (folder_item_t& row : rows)
        if (row.hovered) {
            row.hovered = false;
            row.hoverTimer.start();
        }
    hoveredRow = -1;
    browser->setDirty(true);
    return kMouseEventHandled;
}

void CExpansionBrowser_FolderView::dbSelectionChanged(CDataBrowser* browser) { selectedRow = browser->getSelectedRow(); }

void CExpansionBrowser_FolderView::dbDrawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t,
                                              int32_t, CDataBrowser* browser)
{
    if (row < 0 || size_t(row) >= rows.size())
        return;
    folder_item_t& item = rows[size_t(row)];
    const bool selected = row == browser->getSelectedRow();
    if (selected) {
        context->fillRectLinearGradientVertical(rect, selectedTopColour,
                                                midColour(selectedTopColour, selectedBottomColour),
                                                selectedBottomColour);
        context->drawRoundRect(rect, 6, kDrawFilled);
    }
    const double w = rect.getWidth();
    const double h = rect.getHeight();
    // Half the shorter side in whole units: a cell of 111 by 65 gives 32.
    const double r = std::trunc(std::min(std::trunc(h), std::trunc(w)) * 0.5);
    const double cx = rect.left + w / 2;
    const double cy = rect.top + h / 2;
    const CRect name(rect.left, rect.bottom - 4 - rowFontSize, rect.right, rect.bottom);

    // A finished timer is not asked again: asking would measure from its start once more.
    if (!item.hoverTimer.isFinished()) {
        const float t = item.hoverTimer.getProgress();
        // Growing uses the eased value and shrinking its complement, so halfway through the zoom
        // is about 0.95 on entry and 0.05 on leaving.
        item.zoom = item.hovered ? easeFolderZoom(t) : 1 - easeFolderZoom(t);
        // Requests the next frame while the timer runs; the animation has no other driver here.
        if (!item.hoverTimer.isFinished())
            browser->setDirty(true);
    }
    if (item.icon) {
        // Hovering adds up to 5 units on each side of the picture. A selected row is fixed at 7
        // with full zoom, so a half side of 32 becomes a square of 78.
        double grow = 5 * item.zoom;
        if (selected) {
            grow = 7;
            item.zoom = 1;
        }
        const CRect square(cx - r - grow, cy - r - grow, cx + r + grow, cy + r + grow);
        item.icon->drawStretched(context, CRect(0, 0, item.icon->getWidth(), item.icon->getHeight()), square, 255);
    }
    CRect shadow = name;
    shadow.offset(CPoint(0, 2));
    // The text grows with the zoom by up to two sizes, from 12 to 14 by default, while its
    // rectangle stays based on the resting size.
    context->setFont(&kFontOswald, rowFontSize + 2 * item.zoom, 1);
    context->setFontBlur(1);
    context->setFontColor(CColor(0, 0, 0, 255));
    context->drawString(item.name.c_str(), shadow, true, kCenterText);
    // Blur stays set on the context, so it must return to 0 after the shadow or the name itself
    // would be smeared.
    context->setFontBlur(0);
    context->setFontColor(rowFontColour);
    context->drawString(item.name.c_str(), name, true, kCenterText);
}

// Container --------------------------------------------------------------------------------------

CExpansionBrowser_FolderViewContainer::CExpansionBrowser_FolderViewContainer(const CRect& size, CFrame* frame,
                                                                             CExpansionManager* manager_,
                                                                             CExpansionBrowser* page_)
    : CViewContainer(size, frame, nullptr), manager(manager_), page(page_)
{
    setTransparency(true);
    const double w = size.getWidth();
    const double h = size.getHeight();
    const CRect folderRect(0, 0, CExpansionBrowser_FolderView::kWidth, h);
    const CRect filesRect(CExpansionBrowser_FolderView::kWidth, 0, w, h);
    folderView = new CExpansionBrowser_FolderView(folderRect, frame, manager, page);
    addView(folderView);
    fileItemView = new CExpansionBrowser_FileItemView(filesRect, frame, manager, page);
    addView(fileItemView);
    // Until this link is made the folder view has no file view to drive, which is why its methods
    // test the pointer.
    folderView->fileItemView = fileItemView;
    // Both rectangles start from the container's own origin: at width 600 the folders take 0 to
    // 120 and the files 120 to 600.
    folderView->setViewSize(folderRect, true);
    folderView->setMouseableArea(folderRect);
    fileItemView->setViewSize(filesRect, false);
    fileItemView->setMouseableArea(filesRect);
    setVisibleRecursive(false, false);
}

void CExpansionBrowser_FolderViewContainer::setExpansion(CExpansion* expansion) { folderView->setExpansion(expansion); }

void CExpansionBrowser_FolderViewContainer::showFile(const char* reference) { folderView->showFile(reference); }

void CExpansionBrowser_FolderViewContainer::stepFolder(int32_t direction) { folderView->stepFolder(direction); }

void CExpansionBrowser_FolderViewContainer::hide() { setVisibleRecursive(false, false); }

}  // namespace Merra
